/*
 * Joins Qt's list view to the table model of the window's top screen. ListTableRows passes Qt's
 * questions on to that model, while ListTable turns keys and clicks into selection moves and calls
 * on it. Moves by the user run inside asUserMove, so code reached from the selection signal can
 * tell them from the program's own. A new current row is also told to the screen reader, held back
 * while the window changes screens. Painting copies a stored picture of the visible rows and
 * renews it when something it was drawn from differs. Both classes need owner set: without it
 * there are no rows.
 */
#include "ui/ListTable.h"

#include "platform/Dispatch.h"
#include "platform/desktop/A11yAnnouncer.h"
#include "ui/Accessibility.h"
#include "ui/Graphemes.h"
#include "ui/KeyPress.h"
#include "ui/ListCell.h"
#include "ui/MainWindow.h"
#include "ui/RegionPaint.h"
#include "ui/Screen.h"
#include "ui/TableModel.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace platform;

// --- The rows ------------------------------------------------------------------

TableModel* ListTableRows::model() const {
    return owner ? owner->model() : nullptr;
}

int ListTableRows::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows, and a row has none below it.
    if (parent.isValid())
        return 0;
    const TableModel* m = model();
    return m ? static_cast<int>(std::max<std::int64_t>(0, m->rowCount())) : 0;
}

QVariant ListTableRows::data(const QModelIndex& index, int role) const {
    const TableModel* m = model();
    if (!index.isValid() || !m)
        return {};
    const std::int64_t row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(m->rowText(row));
    case ListCell::GapRole:
        return m->rowGap(row);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        if (auto hint = m->rowHint(row))
            return QString::fromStdString(*hint);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags ListTableRows::flags(const QModelIndex& index) const {
    return ListCell::rowFlags(index);
}

void ListTableRows::reload() {
    beginResetModel();
    // Recorded with each reset, so countChanged() compares the screen's present count with the one
    // the view was last told.
    reloadedCount_ = rowCount();
    endResetModel();
}

void ListTableRows::reloadRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    const QModelIndex i = index(row);
    emit dataChanged(i, i);
}

// --- The table -----------------------------------------------------------------

ListTable::ListTable(QWidget* parent)
    : QListView(parent)
    , rows_(new ListTableRows(this)) {
    Accessibility::install();
    // Comes before the connections below, because the view has no selection model until it has a
    // model.
    setModel(rows_);
    ListCell::dress(this);
    // Wrapped labels give rows of different heights; with uniform sizes Qt would use one row's
    // height for them all.
    setUniformItemSizes(false);
    setLayoutMode(QListView::SinglePass);
    setSpacing(0);
    setAccessibleName(QStringLiteral("Menu"));
    Accessibility::adopt(this);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (owner)
            owner->tableSelectionDidChange();
    });
    // Whatever changes how the rows look has them drawn again at the next repaint.
    const auto changed = [this] { ++generation_; };
    // One change may raise the counter several times. That costs nothing extra, as paintEvent only
    // asks whether it differs from the value last drawn.
    connect(rows_, &QAbstractItemModel::dataChanged, this, changed);
    connect(rows_, &QAbstractItemModel::modelReset, this, changed);
    connect(rows_, &QAbstractItemModel::rowsInserted, this, changed);
    connect(rows_, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(rows_, &QAbstractItemModel::layoutChanged, this, changed);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, changed);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, changed);
}

std::int64_t ListTable::selectedRow() const {
    // Without a current row this is -1, which ListScreen::item() answers with null.
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ListTable::select(std::int64_t row, bool scroll) {
    // Callers check the range first. Current and selected row are set together, because the reader
    // is told the current one while the highlight follows the selected one.
    const QModelIndex i = rows_->index(static_cast<int>(row));
    selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    if (scroll)
        scrollTo(i);
}

void ListTable::selectQuietly(std::int64_t row, bool scroll) {
    if (row < 0 || row >= rows_->rowCount())
        return;
    // The old value is put back rather than false, so a quiet selection in the middle of a user's
    // move leaves the rest of that move marked.
    const bool was = userMoved;
    userMoved = false;
    select(row, scroll);
    userMoved = was;
}

void ListTable::asUserMove(const std::function<void()>& work) {
    userMoved = true;
    // Directly connected slots run inside this call and see the flag; work they put off until
    // later does not.
    work();
    userMoved = false;
}

void ListTable::moveTo(std::int64_t row) {
    if (row < 0 || row >= rows_->rowCount())
        return;
    asUserMove([&] { select(row, true); });
}

void ListTable::cancelOperation() {
    if (!owner)
        return;
    if (Screen* top = owner->top())
        top->cancel();
}

void ListTable::remeasure() {
    // Only schedules the layout, so several requests in a row lead to one measuring.
    scheduleDelayedItemsLayout();
}

void ListTable::doItemsLayout() {
    QListView::doItemsLayout();
    // A layout need not come with any of the model signals the constructor listens to, so the
    // counter is raised here as well.
    ++generation_;
    // The rows keep their scroll offset in pixels while their heights change,
    // which would carry the highlight out of sight.
    if (const QModelIndex current = currentIndex(); current.isValid())
        scrollTo(current);
}

void ListTable::reset() {
    QListView::reset();
    // A raised count makes a presentAgainLater() still waiting give up, even if the new list has
    // the same row number selected.
    ++reloads_;
    Accessibility::rowsReset(this);
}

// Keys are tried in a fixed order: combinations with modifiers, the fixed keys, the screen's hot
// keys, the digits, and last Qt's own handling, which brings arrow movement and type-select.
void ListTable::keyPressEvent(QKeyEvent* event) {
    const KeyPress press = KeyPress::from(*event);
    TableModel* model = owner ? owner->model() : nullptr;
    if (std::getenv("TV_DEBUG_KEYS")) {
        std::fprintf(stderr, "ListTable keyDown %u %s model=%s\n", static_cast<unsigned>(press.keyCode()),
                     press.event.charactersIgnoringModifiers.c_str(), model ? "true" : "false");
    }
    const auto inherited = [&] {
        asUserMove([&] {
            if (press.isCancel())
                cancelOperation();
            else
                QListView::keyPressEvent(event);
        });
    };
    if (!owner || !model) {
        QListView::keyPressEvent(event);
        return;
    }
    // Shift is not in this mask, so a shifted letter can still reach the hot keys.
    if (press.mods() & (ModifierFlags::control | ModifierFlags::option | ModifierFlags::command)) {
        inherited();
        return;
    }
    switch (press.keyCode()) {
    case KeyCode::returnKey:
    case KeyCode::space:
    case KeyCode::keypadEnter:
        // The action may replace the screen, so model is not used after this call.
        model->activate(selectedRow());
        return;
    case KeyCode::left:
    case KeyCode::right:
        // A row that cannot be adjusted returns false, and the key goes on below like any other.
        if (model->adjust(selectedRow(), press.keyCode() == KeyCode::left ? -1 : 1))
            return;
        break;
    case KeyCode::home:
        if (rows_->rowCount() >= 1)
            asUserMove([&] { select(0, true); });
        return;
    case KeyCode::end:
        // An empty list gives r = -1 and nothing moves; with 5 rows r is 4.
        if (const std::int64_t r = model->rowCount() - 1; r >= 0 && r < rows_->rowCount())
            asUserMove([&] { select(r, true); });
        return;
    default:
        break;
    }

    const std::string& chars = press.event.charactersIgnoringModifiers;
    // Counts characters as the user sees them, not bytes: an accented letter of two bytes still
    // qualifies as a hot key.
    if (Graphemes::split(chars).size() == 1) {
        // Asked before the digits, so a screen can give a digit a meaning of its own.
        if (model->hotkey(chars))
            return;
        if (chars.size() == 1 && chars[0] >= '1' && chars[0] <= '9') {
            const int d = chars[0] - '0';
            // With 5 rows, 7 does nothing at all, while 3 selects row 2, counted from 0.
            if (model->rowCount() < d)
                return;
            if (rows_->rowCount() >= d)
                asUserMove([&] { select(d - 1, true); });
            // The choice follows a moment later, so the row is heard before it opens.
            std::weak_ptr<Screen> screen;
            // Ties the choice to the screen on top at the key press. If it is gone when the time
            // comes, lock() gives null and nothing is chosen.
            if (!owner->stack.empty())
                screen = owner->stack.back();
            Dispatch::after(0.2, [screen, d] {
                if (auto s = screen.lock())
                    if (auto* m = dynamic_cast<TableModel*>(s.get()))
                        m->activate(d - 1);
            });
            return;
        }
    }
    inherited();
}

void ListTable::mousePressEvent(QMouseEvent* event) {
    asUserMove([&] { QListView::mousePressEvent(event); });
}

void ListTable::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first click of the pair has already selected the row through mousePressEvent. A double
    // click below the last row is passed on as -1.
    const QModelIndex i = indexAt(event->position().toPoint());
    if (owner)
        owner->tableDoubleClicked(i.isValid() ? i.row() : -1);
}

void ListTable::presentFocusedRow() {
    const QModelIndex current = currentIndex();
    if (!QAccessible::isActive() || !current.isValid() || !hasFocus())
        return;
    QAccessibleEvent focused(this, QAccessible::Focus);
    focused.setChild(current.row());
    QAccessible::updateAccessibility(&focused);
    // From now on currentChanged() passes no list to holdFocus, until focusOutEvent clears this.
    readerInList_ = true;
}

void ListTable::presentAgainLater() {
    const int row = currentIndex().row();
    QPointer<ListTable> self(this);
    Dispatch::after(0.8, [self, row, reloads = reloads_] {
        // Speaks only if nothing moved meanwhile: the table still exists, its rows were not reset,
        // the same row is current and the window is active.
        if (self && self->reloads_ == reloads && self->currentIndex().row() == row && self->isActiveWindow())
            self->presentFocusedRow();
    });
}

void ListTable::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // In place of the list view's own focus event: while the window changes
    // screens, the new row's waits for the arrival (heading, row, position).
    if (owner && owner->reloadingTable) {
        QPointer<ListTable> self(this);
        // Coming into the list from elsewhere (a game, a prompt), the reader
        // names the list before the row.
        A11yAnnouncer::holdFocus(
            [self] {
                // Looks up the current row when it runs, so a selection that moved during the hold
                // is told as it then stands.
                if (self)
                    self->presentFocusedRow();
            },
            readerInList_ ? nullptr : this);
        // A screen that says nothing on arrival still moves the reader's focus.
        Dispatch::toMain([] { A11yAnnouncer::releaseFocus(); });
    } else {
        // The selection model has already switched when Qt calls this, so currentIndex() gives the
        // new row.
        presentFocusedRow();
    }
    // Goes past QListView's version, which would send a focus event of its own, yet keeps the base
    // view's scrolling and repainting.
    QAbstractItemView::currentChanged(current, previous);
}

void ListTable::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    // Qt names the list when it gains focus (back from another window, say);
    // the reader should land on the selected row, as a user moving there would.
    // Qt tells of the list's own focus after this handler: the row's comes next.
    if (!(owner && owner->reloadingTable) && !A11yAnnouncer::holdingFocus()) {
        QPointer<ListTable> self(this);
        Dispatch::toMain([self] {
            // Asked a second time, as a hold may have begun between the focus change and this
            // queued call.
            if (self && !A11yAnnouncer::holdingFocus())
                self->presentFocusedRow();
        });
    }
    // A guarded copy of the pointer, so the queued call depends on neither the table nor the
    // window still existing.
    QPointer<MainWindow> window = owner;
    Dispatch::toMain([window] {
        if (window)
            window->updateFocusRing();
    });
}

void ListTable::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    readerInList_ = false;
    QPointer<MainWindow> window = owner;
    Dispatch::toMain([window] {
        if (window)
            window->updateFocusRing();
    });
}

void ListTable::paintEvent(QPaintEvent* event) {
    // Rows laid out late would change what is drawn after it was drawn.
    executeDelayedItemsLayout();
    // Collects what the picture depends on, for comparison with the values of the last drawing.
    Drawn now;
    now.generation = generation_;
    now.size = viewport()->size();
    now.ratio = viewport()->devicePixelRatioF();
    now.scroll = {horizontalOffset(), verticalOffset()};
    // The same test by which ListCell::paint picks a solid or dashed outline. Unlike hasFocus(),
    // it can hold while another window is active.
    now.focused = window()->focusWidget() == this;
    const Palette palette = Theme::current();
    now.colors[0] = palette.text.rgba();
    now.colors[1] = palette.bg.rgba();
    now.colors[2] = palette.highlight.rgba();
    if (now.size.isEmpty())
        return;
    // The comparison leaves out the image itself, which now does not have yet.
    if (drawn_.image.isNull() || !(drawn_ == now)) {
        // Draws the whole view even if only a corner was asked for, because later repaints copy
        // other parts of the same picture.
        now.image = drawnImage(now.size, now.ratio, [this](QPainter& onImage) { drawRows(onImage); });
        drawn_ = std::move(now);
        ++redraws_;
    }
    QPainter painter(viewport());
    copyDrawn(painter, drawn_.image, event->region());
}

void ListTable::drawRows(QPainter& painter) {
    QStyleOptionViewItem option;
    // Also sets option.widget, from which ListCell::paint finds the window's focus.
    initViewItemOption(&option);
    const QRect area = viewport()->rect();
    const QModelIndex current = currentIndex();
    const int count = rows_->rowCount();
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = rows_->index(row);
        // Already in viewport coordinates, with the scroll offset taken off.
        const QRect rect = visualRect(index);
        // Rows run top to bottom: past the view's bottom nothing more shows.
        if (rect.top() > area.bottom())
            break;
        // Rows scrolled off above are skipped, not the end of the loop. One from -40 to -1 is
        // passed over; one from -10 to 20 is drawn, cut by the edge.
        if (!rect.intersects(area))
            continue;
        QStyleOptionViewItem cell = option;
        cell.rect = rect;
        cell.index = index;
        if (selectionModel()->isSelected(index))
            cell.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            cell.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, cell, index);
    }
}

void ListTable::changeEvent(QEvent* event) {
    QListView::changeEvent(event);
    // Font and style changes arrive here without any model signal. Raising the counter for every
    // kind of change costs at most a redraw.
    ++generation_;
}

void ListTable::resizeEvent(QResizeEvent* event) {
    // Labels wrap to the viewport's width, so a new width can change the row heights; the Adjust
    // mode set in ListCell::dress has Qt lay the rows out again.
    QListView::resizeEvent(event);
    if (owner)
        owner->updateMore();
}
