/*
 * Describes the program's widgets to assistive technology through Qt's accessibility factory. A
 * public function marks a widget with a dynamic property and calls adopt(), which makes Qt ask the
 * factory for a description; the factory reads the properties and the class name and picks an
 * interface class. These classes read texts and states from the widget at each query, while the
 * list also caches the ids of the row objects it has handed out. So a property has to be set
 * before adopt(), and the row cache has to be emptied when the rows change. saysChoices() stands
 * apart: it speaks through the Speaker instead.
 */
#include "ui/Accessibility.h"

#include "platform/desktop/A11yAnnouncer.h"
#include "speech/Speaker.h"
#include "ui/ListTable.h"
#include "ui/MainWindow.h"
#include "ui/StatusLine.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>
#include <map>

namespace Accessibility {

namespace {

// These dynamic property names join the public functions that set them to the factory that reads
// them. A value lives on the widget itself, so it needs no table of widgets and goes when the
// widget goes.
constexpr const char* hiddenProperty = "tvHiddenFromAccessibility";
constexpr const char* pressableProperty = "tvPressableRows";
constexpr const char* messageProperty = "tvReadAsMessage";
constexpr const char* progressTextProperty = "tvProgressText";

// A missing view or model counts as zero rows, so the row and child checks built on this need no
// null test of their own. Rows are counted under the view's root index, the same parent indexOf()
// uses.
int rowCountOf(const QAbstractItemView* view) {
    return view && view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

// Needs a view with a model; the row methods call it only after isValid() has proved both. Column
// 0 stands for the whole row.
QModelIndex indexOf(const QAbstractItemView* view, int row) {
    return view->model()->index(row, 0, view->rootIndex());
}

// Gives -1 when nothing is current, which equals no row number, so no row then reports itself as
// selected.
int currentRow(const QAbstractItemView* view) {
    const QModelIndex current = view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

class ListTableInterface;

// One row of a list; it has no object of its own.
class RowInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowInterface(QAbstractItemView* table, int row)
        : table_(table)
        , row_(row) {}

    // The view may be destroyed or its model may shrink while a client still holds the row. The
    // guarded pointer turns null in the first case and the count catches the second: row 5 stops
    // being valid once only five rows are left.
    bool isValid() const override { return table_ && row_ < rowCountOf(table_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_ ? table_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(table_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // Name and description are fetched from the model at each query, so a changed label needs no
    // new row object.
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        const QModelIndex i = indexOf(table_, row_);
        switch (t) {
        case QAccessible::Name: {
            // An empty line of a text still has to be heard as one; a row is read
            // as the program speaks, without the ellipses shown on screen.
            const QString name =
                QString::fromStdString(Speaker::spokenForm(i.data(Qt::DisplayRole).toString().toStdString()));
            return name.trimmed().isEmpty() ? QStringLiteral("blank") : name;
        }
        case QAccessible::Description:
        case QAccessible::Help:
            return i.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    // visualRect() answers in viewport coordinates while accessibility wants screen coordinates,
    // so the corner is mapped through the viewport and not through the view, whose frame would
    // shift it.
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = table_->visualRect(indexOf(table_, row_));
        return QRect(table_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State s;
        // With an invalid row the model must not be asked for an index, so the state says invalid
        // and nothing else.
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const bool current = currentRow(table_) == row_;
        // Selected follows the view's current index, not its selection model. Focused also needs
        // the view to hold the keyboard, so a list in the background has a selected row but no
        // focused one.
        s.selected = current;
        s.focused = current && table_->hasFocus();
        const QRect r = table_->visualRect(indexOf(table_, row_));
        s.offscreen = !table_->viewport()->rect().intersects(r);
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    // A ListTable with an owner hands the press to that owner. Any other view, and a ListTable
    // without an owner, takes the general path of a current index and a signal.
    void doAction(const QString& name) override {
        if (!isValid())
            return;
        auto* list = qobject_cast<ListTable*>(table_.data());
        if (name == pressAction()) {
            if (list && list->owner) {
                list->owner->pressRow(row_);
                return;
            }
            const QModelIndex i = indexOf(table_, row_);
            // The row becomes current before activated() is emitted, so a slot that looks at the
            // view's current index finds the pressed row.
            table_->setCurrentIndex(i);
            emit table_->activated(i);
        } else if (name == setFocusAction()) {
            if (list)
                list->moveTo(row_);
            else
                table_->setCurrentIndex(indexOf(table_, row_));
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int row() const { return row_; }

private:
    // A row can outlive its view, since clients reach it by id; a plain pointer would then dangle.
    QPointer<QAbstractItemView> table_;
    int row_;
};

// A list whose children are its rows.
class ListTableInterface : public QAccessibleWidget {
public:
    explicit ListTableInterface(QAbstractItemView* table)
        : QAccessibleWidget(table, QAccessible::List) {}
    // Rows are registered by hand and have no QObject whose end would remove them, so the list
    // takes them out of Qt's registry itself.
    ~ListTableInterface() override { forget(); }

    // The cast holds because the factory makes this class only for a widget it has found to be an
    // item view.
    QAbstractItemView* table() const { return static_cast<QAbstractItemView*>(widget()); }

    int childCount() const override { return rowCountOf(table()); }

    // Row objects are made on first request and then reused, so a client asking twice for row 3
    // gets the same object and indexOfChild() can find it again. Indexes outside the present rows
    // give null.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        auto it = ids_.find(index);
        // The id can outlast its interface in Qt's registry. The lookup then gives null, and a new
        // row is made whose id replaces the old one.
        if (it != ids_.end())
            if (auto* iface = QAccessible::accessibleInterface(it->second))
                return iface;
        auto* row = new RowInterface(table(), index);
        ids_[index] = QAccessible::registerAccessibleInterface(row);
        return row;
    }

    // Only rows already handed out can match. The search compares objects, so it makes no new rows
    // on the way.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [index, id] : ids_)
            if (QAccessible::accessibleInterface(id) == child)
                return index;
        return -1;
    }

    // The point comes in screen coordinates. Empty space below the last row has no index and gives
    // null.
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = table()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex i = table()->indexAt(local);
        return i.isValid() ? child(i.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const int row = currentRow(table());
        return row >= 0 ? child(row) : nullptr;
    }

    // A row knows itself only by its number. After an insertion above it the same object would
    // stand for another item, so all of them are dropped and child() makes new ones under new ids.
    void forget() {
        for (const auto& [index, id] : ids_)
            QAccessible::deleteAccessibleInterface(id);
        ids_.clear();
    }

private:
    // Maps a row number to its registered id. It is mutable because child() is const in Qt's
    // interface yet has to fill the cache.
    mutable std::map<int, QAccessible::Id> ids_;
};

// The status line: a status bar named "Status" whose text is the last text
// spoken, readable by character, word and line for braille; the notifications
// that announcements appear in are its children.
class StatusInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit StatusInterface(QWidget* w)
        : QAccessibleWidget(w, QAccessible::StatusBar) {}

    // Read from the widget at each call, so characterCount() and the text methods follow the line
    // as it changes. The cast relies on the factory's test for the class name StatusLine.
    QString content() const { return static_cast<const StatusLine*>(widget())->text(); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return QStringLiteral("Status");
        case QAccessible::Value:
            return content();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    // Qt finds the text methods only through this cast; inheriting the text interface alone would
    // leave them out of reach.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The children are the announcer's notifications, not the widget's own child widgets, so
    // count, lookup and search all go to the announcer.
    int childCount() const override { return A11yAnnouncer::notificationCount(widget()); }
    QAccessibleInterface* child(int index) const override {
        return A11yAnnouncer::notificationOf(widget(), index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; child && i < childCount(); ++i)
            if (A11yAnnouncer::notificationOf(widget(), i) == child)
                return i;
        return -1;
    }

    // Read-only text without a caret or selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return content().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(content().size()); }
    // Single characters have no place of their own here: each one reports the rectangle of the
    // whole line.
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // The whole text is one run without attributes, so a client walking from run to run finishes
    // after one step.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                         int* end) const override {
        return piece(offset, boundary, start, end);
    }
    // Finds the piece around the offset, then the one that holds the character just before it. In
    // "no new mail", offset 4 lies in "new " (3 to 7), so the word before is the piece at 2, "no "
    // (0 to 3). When the first piece starts at 0 nothing precedes it, and both ends are set to -1.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override {
        int s = 0, e = 0;
        piece(offset, boundary, &s, &e);
        if (s <= 0) {
            *start = *end = -1;
            return {};
        }
        return piece(s - 1, boundary, start, end);
    }
    // The end of one piece is the start of the next: in "no new mail" the piece at offset 4 ends
    // at 7, where "mail" begins. For a line the piece already reaches the end of the text, so
    // there is no line after it.
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override {
        int s = 0, e = 0;
        piece(offset, boundary, &s, &e);
        if (e >= characterCount()) {
            *start = *end = -1;
            return {};
        }
        return piece(e, boundary, start, end);
    }

private:
    // The status is one line: a character, a word (with the spaces after it), or all of it.
    QString piece(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const {
        const QString all = content();
        const int n = static_cast<int>(all.size());
        // An offset equal to the length is allowed and means the place after the last character.
        // As a character it gives an empty piece, and textBeforeOffset() from there gives the last
        // character.
        offset = std::clamp(offset, 0, n);
        if (boundary == QAccessible::CharBoundary) {
            *start = std::min(offset, n);
            *end = std::min(offset + 1, n);
        } else if (boundary == QAccessible::WordBoundary) {
            // Walks back to the start of the word, then forward over its letters and the spaces
            // behind it. As the spaces belong to the word before them, neighbouring words join
            // without gaps.
            int s = offset;
            while (s > 0 && !all.at(s - 1).isSpace())
                --s;
            int e = offset;
            while (e < n && !all.at(e).isSpace())
                ++e;
            while (e < n && all.at(e).isSpace())
                ++e;
            *start = s;
            *end = e;
        } else {
            *start = 0;
            *end = n;
        }
        return all.mid(*start, *end - *start);
    }
};

// A board's progress bar, read as the count the board shows ("3 of 10").
// It offers no value to assistive technology: Orca says every new value of a
// progress bar in the active program as a percentage, which in a game or a
// lesson came between the player's key and its answer ("10 percent.") and
// repeated the count the spoken texts already give.
class ProgressInterface : public QAccessibleWidget {
public:
    explicit ProgressInterface(QWidget* w)
        : QAccessibleWidget(w, QAccessible::ProgressBar) {}

    // The value is the text setProgressText() stored, read at each query, so a later call with a
    // new count shows here without a new interface.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return widget()->property(progressTextProperty).toString();
        return QAccessibleWidget::text(t);
    }
};

// A read-only message (an alert's text, the spell check's prompt), whose lines
// for assistive technology are its paragraphs: Qt gives a plain text view's
// lines as drawn, and Orca, which reads the line at the caret when the view
// takes focus, said only the first drawn line ("Version 9.9.9 is").
class MessageInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit MessageInterface(QWidget* w)
        : QAccessibleWidget(w, QAccessible::EditableText) {}

    QPlainTextEdit* view() const { return static_cast<QPlainTextEdit*>(widget()); }
    // Paragraphs are joined by one line break, which takes one position in the document too, so
    // offsets in this string and cursor positions agree: in "ab", break, "cd" the c is at 3 in
    // both.
    QString content() const { return view()->toPlainText(); }
    // The upper bound is the length itself, not the last character, because the caret may stand
    // behind the text. Offsets from clients pass through here before they reach a cursor.
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return content();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        s.focusable = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    void selection(int index, int* start, int* end) const override {
        const QTextCursor c = view()->textCursor();
        *start = *end = 0;
        if (index == 0 && c.hasSelection()) {
            *start = c.selectionStart();
            *end = c.selectionEnd();
        }
    }
    int selectionCount() const override { return view()->textCursor().hasSelection() ? 1 : 0; }
    // The view has a single selection, so adding one replaces whatever was selected.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        // textCursor() returns a copy. Nothing changes on screen until the copy is put back with
        // setTextCursor(), which also holds for the setters below.
        QTextCursor c = view()->textCursor();
        c.clearSelection();
        view()->setTextCursor(c);
    }
    void setSelection(int, int start, int end) override {
        QTextCursor c = view()->textCursor();
        // The first call places the anchor and the second moves the caret away from it. A start of
        // 5 and an end of 2 leave the caret at 2, while selection() reports 2 to 5, as the cursor
        // orders its ends.
        c.setPosition(clamped(start));
        c.setPosition(clamped(end), QTextCursor::KeepAnchor);
        view()->setTextCursor(c);
    }
    int cursorPosition() const override { return view()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor c = view()->textCursor();
        c.setPosition(clamped(position));
        view()->setTextCursor(c);
    }
    QString text(int start, int end) const override { return content().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(content().size()); }
    // The box is that of a caret standing at the offset, so it gives the place and the line height
    // but not the width of the character.
    QRect characterRect(int offset) const override {
        QTextCursor c(view()->document());
        c.setPosition(clamped(offset));
        const QRect r = view()->cursorRect(c);
        return {view()->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }
    int offsetAtPoint(const QPoint& point) const override {
        return view()->cursorForPosition(view()->viewport()->mapFromGlobal(point)).position();
    }
    // The view scrolls to its own caret, so the caret is moved to the start of the passage first;
    // this also ends any selection. The end of the passage is not used.
    void scrollToSubstring(int start, int) override {
        setCursorPosition(start);
        view()->ensureCursorVisible();
    }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
    // Lines, words and characters come from the base: its lines end at line breaks.
};

// A decoration: present on the bus only as something not showing.
class HiddenInterface : public QAccessibleWidget {
public:
    explicit HiddenInterface(QWidget* w)
        : QAccessibleWidget(w, QAccessible::NoRole) {}
    QString text(QAccessible::Text) const override { return {}; }
    // Without children, whatever the decoration contains cannot be reached through it either.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessible::State state() const override {
        // Starts from an empty state instead of the widget's own, so no flag such as focusable
        // slips through.
        QAccessible::State s;
        s.invisible = true;
        s.offscreen = true;
        return s;
    }
};

// Qt calls this with the class name of the object and then of its base classes until an interface
// comes back, so a subclass of a named class is matched too. Null leaves the widget to Qt's own
// description.
QAccessibleInterface* factory(const QString& key, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // Tested before the others, so hiding wins over any other form the widget could take.
    if (widget->property(hiddenProperty).toBool())
        return new HiddenInterface(widget);
    if (auto* view = qobject_cast<QAbstractItemView*>(widget);
        view && (key == QLatin1String("ListTable") || view->property(pressableProperty).toBool()))
        return new ListTableInterface(view);
    if (key == QLatin1String("StatusLine"))
        return new StatusInterface(widget);
    // The test is for the property being set, not for its text, so an empty count still selects
    // this form. Progress bars without the property keep Qt's description.
    if (key == QLatin1String("QProgressBar") && widget->property(progressTextProperty).isValid())
        return new ProgressInterface(widget);
    if (widget->property(messageProperty).toBool() && qobject_cast<QPlainTextEdit*>(widget))
        return new MessageInterface(widget);
    return nullptr;
}

// Has to name each class the factory can return. One left out would look foreign to adopt(), which
// would then delete and rebuild it at each call.
bool ours(QAccessibleInterface* iface) {
    return dynamic_cast<ListTableInterface*>(iface) || dynamic_cast<StatusInterface*>(iface) ||
           dynamic_cast<ProgressInterface*>(iface) || dynamic_cast<HiddenInterface*>(iface) ||
           dynamic_cast<MessageInterface*>(iface);
}

} // namespace

// Calling it again changes nothing once the description is one of ours. A property set after that
// no longer alters which class was chosen.
void adopt(QWidget* widget) {
    install();
    // With the bridge on, Qt may have described the widget already (while it
    // was being built, before it was ours to describe): that description goes.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget); made && !ours(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        // Asking once more makes Qt go through the factory again, so the new description exists
        // before any client asks.
        QAccessible::queryAccessibleInterface(widget);
    }
}

void install() {
    // A static local is initialised once, so later calls from adopt() and others do not register
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

void hide(QWidget* widget) {
    widget->setProperty(hiddenProperty, true);
    adopt(widget);
}

bool isHidden(const QWidget* widget) {
    return widget && widget->property(hiddenProperty).toBool();
}

void pressableRows(QAbstractItemView* view) {
    view->setProperty(pressableProperty, true);
    adopt(view);
    // The connections go to the model the view has now; without a model none are made. With the
    // view as context they end when it is destroyed.
    if (QAbstractItemModel* model = view->model()) {
        QPointer<QAbstractItemView> weak(view);
        auto reset = [weak] {
            if (weak)
                rowsReset(weak);
        };
        QObject::connect(model, &QAbstractItemModel::modelReset, view, reset);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, view, reset);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, reset);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, view, reset);
    }
}

void rowsReset(QAbstractItemView* table) {
    // A view described by another class has no row cache, and the cast then gives null.
    if (auto* iface = dynamic_cast<ListTableInterface*>(QAccessible::queryAccessibleInterface(table)))
        iface->forget();
}

void setProgressText(QProgressBar* bar, const QString& text) {
    install();
    bar->setProperty(progressTextProperty, text);
    adopt(bar);
}

void readAsMessage(QPlainTextEdit* view) {
    view->setProperty(messageProperty, true);
    adopt(view);
}

void saysChoices(QComboBox* box) {
    // activated() is emitted for a user's choice and not when code sets the index, so filling or
    // restoring the box stays silent. The box is also the context, so the captured pointer is not
    // used after its end.
    QObject::connect(box, &QComboBox::activated, box, [box](int) {
        Speaker& speaker = Speaker::shared();
        if (speaker.isVoiceOver() && box->hasFocus())
            speaker.answer(box->currentText().toStdString(), true);
    });
}

} // namespace Accessibility
