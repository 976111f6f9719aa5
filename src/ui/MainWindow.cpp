#include "ui/MainWindow.h"

#include "data/C.h"
#include "data/Settings.h"
#include "platform/Dispatch.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/Accessibility.h"
#include "ui/AppStyle.h"
#include "ui/BackgroundView.h"
#include "ui/ClosureButton.h"
#include "ui/FlippedView.h"
#include "ui/KeyPress.h"
#include "ui/ListCell.h"
#include "ui/ListScreen.h"
#include "ui/ListTable.h"
#include "ui/Screen.h"
#include "ui/ScreenHost.h"
#include "ui/StatusLine.h"
#include "ui/TabbedButtons.h"
#include "ui/TableModel.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
const QString frameKey = QStringLiteral("TarveloMain/geometry");
} // namespace

// The frame around the list table; it draws the focus ring while the table has focus.
class RingFrame : public QWidget {
public:
    explicit RingFrame(QWidget* inner, QWidget* parent = nullptr)
        : QWidget(parent) {
        auto* box = new QVBoxLayout(this);
        // Room for the ring, always kept, so the rows do not move when focus does.
        box->setContentsMargins(3, 3, 3, 3);
        box->addWidget(inner);
    }

    int ringWidth = 0;
    QColor ringColor;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (ringWidth <= 0)
            return;
        // The ring lies along the edges: a repaint inside it (the drifting
        // letters behind the list) has nothing of the ring to draw.
        const int reach = ringWidth + 4 + 1;
        if ((event->region() - rect().adjusted(reach, reach, -reach, -reach)).isEmpty())
            return;
        // Stroking the whole ring at every repaint is costly. Its straight
        // sides are plain bands of colour; only the four rounded corners are
        // smoothed, drawn once into a small image and copied.
        const qreal ratio = devicePixelRatioF();
        const int corner = ringWidth + 4 + 1;
        if (corners_.isNull() || corners_.devicePixelRatio() != ratio ||
            cornersDrawnWith_ != std::make_pair(ringColor, ringWidth)) {
            corners_ = QPixmap(QSize(2 * corner + 1, 2 * corner + 1) * ratio);
            corners_.setDevicePixelRatio(ratio);
            corners_.fill(Qt::transparent);
            QPainter onImage(&corners_);
            onImage.setRenderHint(QPainter::Antialiasing);
            QPen pen(ringColor);
            pen.setWidthF(ringWidth);
            onImage.setPen(pen);
            const qreal half = ringWidth / 2.0;
            onImage.drawRoundedRect(
                QRectF(0, 0, 2 * corner + 1, 2 * corner + 1).adjusted(half, half, -half, -half), 4, 4);
            cornersDrawnWith_ = {ringColor, ringWidth};
        }
        QPainter painter(this);
        const int w = width();
        const int h = height();
        painter.fillRect(corner, 0, w - 2 * corner, ringWidth, ringColor);
        painter.fillRect(corner, h - ringWidth, w - 2 * corner, ringWidth, ringColor);
        painter.fillRect(0, corner, ringWidth, h - 2 * corner, ringColor);
        painter.fillRect(w - ringWidth, corner, ringWidth, h - 2 * corner, ringColor);
        // The image's far corners start one pixel past its middle column.
        const int far = corner + 1;
        auto part = [&](int x, int y) {
            return QRectF(x * ratio, y * ratio, corner * ratio, corner * ratio);
        };
        painter.drawPixmap(QRect(0, 0, corner, corner), corners_, part(0, 0));
        painter.drawPixmap(QRect(w - corner, 0, corner, corner), corners_, part(far, 0));
        painter.drawPixmap(QRect(0, h - corner, corner, corner), corners_, part(0, far));
        painter.drawPixmap(QRect(w - corner, h - corner, corner, corner), corners_, part(far, far));
    }

private:
    QPixmap corners_;
    std::pair<QColor, int> cornersDrawnWith_;
};

MainWindow::MainWindow() {
    Accessibility::install();

    background = new BackgroundView;
    titleLabel = new ThemedLabel(ThemedLabel::Role::title);
    detailLabel = new ThemedLabel(ThemedLabel::Role::dim);
    footerLabel = new ThemedLabel(ThemedLabel::Role::footer);
    statusLabel = new StatusLine;
    noticeLabel = new ThemedLabel(ThemedLabel::Role::error);
    noticeLabel->hide();
    moreLabel = new ThemedLabel(ThemedLabel::Role::footer);
    Accessibility::hide(moreLabel);
    moreLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    moreLabel->setWordWrap(false);

    table = new ListTable;
    table->owner = this;
    table->rows()->owner = this;
    tableScroll = new RingFrame(table);

    bodyDocument = new FlippedView;
    bodyDocument->setAutoFillBackground(false);
    bodyScroll = new QScrollArea;
    bodyScroll->setWidget(bodyDocument);
    bodyScroll->setWidgetResizable(true);
    bodyScroll->setFrameShape(QFrame::NoFrame);
    bodyScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bodyScroll->setAutoFillBackground(false);
    bodyScroll->viewport()->setAutoFillBackground(false);
    bodyScroll->setFocusPolicy(Qt::StrongFocus);
    emptyBody_ = new QWidget(this);
    emptyBody_->hide();

    bodyHost = new QWidget;
    bodyStack_ = new QStackedLayout(bodyHost);
    bodyStack_->setContentsMargins(0, 0, 0, 0);
    bodyStack_->addWidget(tableScroll);
    bodyStack_->addWidget(bodyScroll);
    bodyHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    bodyHost->setMinimumHeight(40);

    tabbed_ = new TabbedButtons(this);
    tabbed_->watch(table, [this]() -> std::string {
        TableModel* m = model();
        const std::int64_t row = table->selectedRow();
        return m && row >= 0 ? m->focusText(row) : table->accessibleName().toStdString();
    });
    buttonBar = new QWidget;
    buttonRow_ = new QHBoxLayout(buttonBar);
    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->setSpacing(12);

    // The column, with the gaps between its parts.
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(30, 16, 30, 10);
    column->setSpacing(0);
    column->addWidget(titleLabel);
    column->addSpacing(6);
    column->addWidget(detailLabel);
    column->addSpacing(12);
    column->addWidget(bodyHost, 1);
    column->addSpacing(2);
    column->addWidget(moreLabel);
    column->addSpacing(6);
    column->addWidget(buttonBar);
    column->addSpacing(10);
    column->addWidget(footerLabel);
    column->addSpacing(4);
    column->addWidget(noticeLabel);
    column->addWidget(statusLabel);
    setCentralWidget(background);

    setWindowTitle(QString::fromUtf8(C::appName.data(), static_cast<qsizetype>(C::appName.size())));
    setMinimumSize(baseMinimumWidth, 480);
    resize(900, 680);
    restoreFrame();

    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &MainWindow::updateMore);
    connect(table->verticalScrollBar(), &QScrollBar::rangeChanged, this, &MainWindow::updateMore);

    QPointer<MainWindow> self(this);
    Speaker::shared().status = [self](const std::string& text) {
        if (self)
            self->statusLabel->setStatus(QString::fromStdString(text));
    };
    Speaker::shared().notice = [self](const std::string& text) {
        if (!self)
            return;
        self->noticeLabel->setText(QString::fromStdString(text));
        self->noticeLabel->setVisible(!text.empty());
    };
    speechModeObserver_ =
        Notifications::Observer(tvSpeechModeChanged, [self](const Notifications::Notification&) {
            auto rebuild = [self] {
                if (!self || self->stack.empty())
                    return;
                if (auto* list = dynamic_cast<ListScreen*>(self->stack.back().get()))
                    list->rebuild();
            };
            if (Dispatch::isMainThread())
                rebuild();
            else
                Dispatch::toMain(rebuild);
        });

    applyTheme();
    fitToScreen();
}

MainWindow::~MainWindow() {
    // The screens go first, while the widgets their bodies sit in still exist.
    auto screens = std::move(stack);
    stack.clear();
    screens.clear();
}

Screen* MainWindow::top() const {
    return stack.empty() ? nullptr : stack.back().get();
}

TableModel* MainWindow::model() const {
    return dynamic_cast<TableModel*>(top());
}

// --- The stack -----------------------------------------------------------------

void MainWindow::closeScreen(Screen& screen) {
    screen.willDisappear();
    screen.didClose();
    // A screen off the stack no longer acts on this window.
    screen.window = nullptr;
}

void MainWindow::push(std::shared_ptr<Screen> screen) {
    if (!screen || ScreenHost::current().quitting())
        return;
    if (Screen* current = top())
        current->willDisappear();
    screen->window = this;
    stack.push_back(screen);
    showScreen(*screen);
}

void MainWindow::pop() {
    if (stack.size() < 2 || ScreenHost::current().quitting())
        return;
    auto leaving = stack.back();
    stack.pop_back();
    closeScreen(*leaving);
    auto shown = stack.back();
    showScreen(*shown);
    ScreenHost::current().backAtMenu();
}

void MainWindow::popToRoot() {
    if (ScreenHost::current().quitting())
        return;
    std::vector<std::shared_ptr<Screen>> leaving;
    while (stack.size() >= 2) {
        leaving.push_back(stack.back());
        stack.pop_back();
        closeScreen(*leaving.back());
    }
    if (!stack.empty()) {
        auto root = stack.back();
        showScreen(*root);
    }
    ScreenHost::current().backAtMenu();
}

void MainWindow::replaceTop(std::shared_ptr<Screen> screen) {
    if (ScreenHost::current().quitting())
        return;
    std::shared_ptr<Screen> leaving;
    if (!stack.empty()) {
        leaving = stack.back();
        stack.pop_back();
        closeScreen(*leaving);
    }
    push(std::move(screen));
}

void MainWindow::setRoot(std::shared_ptr<Screen> screen) {
    if (ScreenHost::current().quitting())
        return;
    auto leaving = std::move(stack);
    stack.clear();
    for (auto it = leaving.rbegin(); it != leaving.rend(); ++it)
        closeScreen(**it);
    push(std::move(screen));
}

// --- Showing a screen ----------------------------------------------------------

void MainWindow::showScreen(Screen& screen) {
    auto keep = screen.weak_from_this().lock();
    scrollSkippedByTab_ = false;
    showTexts(screen);

    if (screen.usesTable()) {
        // Switching back from a screen's own view focuses the table, which moves its current row to
        // the first; the reload below puts back the list's own row, so that move must not count.
        reloadingTable = true;
        bodyStack_->setCurrentWidget(tableScroll);
        reloadingTable = false;
        currentBody = tableScroll;
    } else {
        QWidget* body = screen.body();
        bodyDocument->setBody(body ? body : emptyBody_);
        bodyStack_->setCurrentWidget(bodyScroll);
        bodyScroll->verticalScrollBar()->setValue(0);
        currentBody = bodyScroll;
    }

    layoutButtons(screen);
    applyTheme();
    ScreenHost::current().playMusic(screen);

    if (screen.usesTable()) {
        reloadTable();
        makeFirstResponder(table);
    } else {
        QWidget* focus = screen.firstResponder();
        makeFirstResponder(focus ? focus : bodyScroll);
        scrollSkippedByTab_ = focus != nullptr;
        if (focus)
            tabbed_->watch(focus, [focus] {
                const QString name = focus->accessibleName();
                return (name.isEmpty() ? std::string("Text") : name.toStdString()) + ", text";
            });
    }
    updateFocusRing();
    updateMore();
    updateFocusRing();
    screen.didAppear();
}

void MainWindow::showTexts(const Screen& screen) {
    const QString title = QString::fromStdString(screen.title);
    setWindowTitle(title);
    titleLabel->setText(title);
    // The list is named after its screen, also when the screen retitles itself
    // ("Ada's Journal (1 entry)"): the reader says that name as it comes into the list.
    if (screen.usesTable() && &screen == top())
        table->setAccessibleName(QString::fromStdString(screen.listName()));
    setDetail(screen.detail);
    footerLabel->setText(QString::fromStdString(unbreakableHints(screen.footer)));
}

void MainWindow::refreshTexts() {
    if (Screen* s = top())
        showTexts(*s);
}

void MainWindow::layoutButtons(Screen& screen) {
    while (QLayoutItem* item = buttonRow_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // The button may be the one whose click is being handled right now.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    defaultButton_ = nullptr;
    const auto pairs = screen.buttons();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        auto* button = new ClosureButton(pairs[i].title, pairs[i].action);
        button->setAutoDefault(false);
        buttonRow_->addWidget(button);
        // The table answers Return itself on list screens.
        tabbed_->watch(button);
        if (i == 0 && !screen.usesTable())
            defaultButton_ = button;
    }
    buttonRow_->addStretch(1);
    buttonBar->setVisible(!pairs.empty());
}

bool MainWindow::focusNextPrevChild(bool next) {
    // The scroll area stays able to take the keys: when a place that has them goes away
    // Qt hands them on, and they must not land on a button, which Orca would then read
    // instead of what arrives. Only Tab, from a place still shown, passes it by when
    // the screen has a place of its own: it would stop there with nothing to say.
    const QWidget* from = QApplication::focusWidget();
    if (!scrollSkippedByTab_ || !from || !from->isVisible())
        return QMainWindow::focusNextPrevChild(next);
    bodyScroll->setFocusPolicy(Qt::NoFocus);
    const bool moved = QMainWindow::focusNextPrevChild(next);
    bodyScroll->setFocusPolicy(Qt::StrongFocus);
    return moved;
}

std::vector<QPushButton*> MainWindow::buttons() const {
    std::vector<QPushButton*> out;
    for (int i = 0; i < buttonRow_->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(buttonRow_->itemAt(i)->widget()))
            out.push_back(b);
    return out;
}

void MainWindow::setDetail(const std::optional<std::string>& detail) {
    const QString text = detail ? QString::fromStdString(*detail) : QString();
    detailLabel->setText(text);
    detailLabel->setVisible(!text.isEmpty());
}

std::string MainWindow::unbreakableHints(const std::string& footer) {
    static const std::string separator = "   ";
    static const std::string noBreakSpace = "\u00a0";
    std::string out;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = footer.find(separator, start);
        const std::string piece =
            footer.substr(start, at == std::string::npos ? std::string::npos : at - start);
        for (char c : piece) {
            if (c == ' ')
                out += noBreakSpace;
            else
                out += c;
        }
        if (at == std::string::npos)
            break;
        out += separator;
        start = at + separator.size();
    }
    return out;
}

// --- Theme ---------------------------------------------------------------------

void MainWindow::applyTheme() {
    // Every other window, the menus and the dialogs take the same scheme and size from the application.
    AppStyle::apply();
    const Palette p = Theme::current();
    setPalette(AppStyle::palette(p));
    fitMenuBar();

    background->setPalette(p);
    background->setAnimating(Theme::animationsOn());

    for (ThemedLabel* label : {titleLabel, detailLabel, footerLabel, static_cast<ThemedLabel*>(statusLabel),
                               moreLabel, noticeLabel})
        label->restyle();
    const std::string& size = Theme::settings().fontSize;
    if (size == "large" || size == "extra-large")
        titleLabel->setFont(Theme::serifBold(Theme::size().body));
    for (QPushButton* b : buttons())
        if (auto* button = qobject_cast<ClosureButton*>(b))
            button->restyle();

    updateFocusRing();

    reloadingTable = true;
    // The same rows are only measured again for the new font: reloading them
    // would hand a screen reader the selected row anew, and it would say it again.
    if (table->rows()->countChanged())
        table->rows()->reload();
    else
        table->remeasure();
    table->viewport()->update();
    if (TableModel* m = model(); m && m->rowCount() >= 1)
        table->selectQuietly(std::clamp<std::int64_t>(m->selectedRow(), 0, m->rowCount() - 1), false);
    reloadingTable = false;

    // A copy: a screen's theme hook may not change the stack under us.
    const auto screens = stack;
    for (const auto& s : screens)
        s->applyTheme();
}

void MainWindow::fitMenuBar() {
    // The menu bar grows with the text size; a window narrower than it would
    // fold the last menus behind a button that is easy to miss. Never wider than the screen.
    QWidget* bar = menuWidget();
    QScreen* reference = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!bar || !reference)
        return;
    const int decoration = frameGeometry().width() - geometry().width();
    const int room = reference->availableGeometry().width() - decoration;
    const int wanted = std::min(bar->sizeHint().width(), room);
    setMinimumWidth(std::max(baseMinimumWidth, wanted));
}

void MainWindow::fitToScreen() {
    QScreen* reference = screen();
    if (!reference)
        reference = QGuiApplication::primaryScreen();
    if (!reference)
        return;
    const QRect visible = reference->availableGeometry();
    const QRect frame = frameGeometry();
    const int width = std::min(frame.width(), visible.width());
    const int height = std::min(frame.height(), visible.height());
    const int x = std::max(visible.left(), std::min(frame.x(), visible.left() + visible.width() - width));
    const int y = std::max(visible.top(), std::min(frame.y(), visible.top() + visible.height() - height));
    const QRect fitted(x, y, width, height);
    if (fitted == frame)
        return;
    // The frame includes the title bar; resize() takes the inside.
    const QSize decoration = frame.size() - geometry().size();
    resize(fitted.size() - decoration);
    move(fitted.topLeft());
}

void MainWindow::restoreFrame() {
    QSettings settings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
    const QByteArray saved = settings.value(frameKey).toByteArray();
    if (!saved.isEmpty() && restoreGeometry(saved))
        return;
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect visible = s->availableGeometry();
        move(visible.center() - QPoint(width() / 2, height() / 2));
    }
}

void MainWindow::saveFrame() {
    QSettings settings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
    settings.setValue(frameKey, saveGeometry());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    saveFrame();
    QMainWindow::closeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape or Control+period that no widget of the screen took cancels it.
    const KeyPress press = KeyPress::from(*event);
    if (press.isCancel()) {
        event->accept();
        cancelOperation();
        return;
    }
    // Return that no widget took (in a text view, say) presses the screen's
    // first button; never while the focus is on a button, since the focused
    // button is the one Return is meant for.
    if (ClosureButton::isPlainReturn(*event) && defaultButton_ && defaultButton_->isVisible() &&
        !qobject_cast<QAbstractButton*>(focusWidget())) {
        event->accept();
        defaultButton_->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// --- The list ------------------------------------------------------------------

void MainWindow::updateMore() {
    QString text;
    Screen* s = top();
    const int rows = table->rows()->rowCount();
    if (s && s->usesTable() && rows >= 1) {
        // A row cut by the edge is drawn only in part, so it still counts as out of view.
        const QRect visible = table->viewport()->rect();
        auto shown = [&](const QModelIndex& i) {
            const QRect r = table->visualRect(i).adjusted(0, 0, 0, -ListCell::rowSpacing);
            return visible.contains(r) || r.height() > visible.height();
        };
        QModelIndex first = table->indexAt(QPoint(1, visible.top()));
        QModelIndex last = table->indexAt(QPoint(1, visible.bottom()));
        if (first.isValid() && !shown(first) && first.row() + 1 < rows)
            first = table->rows()->index(first.row() + 1);
        if (last.isValid() && !shown(last) && last.row() > 0)
            last = table->rows()->index(last.row() - 1);
        const int above = first.isValid() ? first.row() : 0;
        const int below = last.isValid() ? rows - (last.row() + 1) : 0;
        QStringList parts;
        if (above >= 1)
            parts << QStringLiteral("%1 more above").arg(above);
        if (below >= 1)
            parts << QStringLiteral("%1 more below").arg(below);
        text = parts.join(QStringLiteral(", "));
    }
    moreLabel->setText(text);
}

void MainWindow::reloadTable() {
    reloadingTable = true;
    table->rows()->reload();
    // Named also when empty, so the list never carries the name of the one before.
    if (Screen* s = top(); s && s->usesTable())
        table->setAccessibleName(QString::fromStdString(s->listName()));
    if (TableModel* m = model(); m && m->rowCount() >= 1) {
        const std::int64_t row = std::min(std::max<std::int64_t>(m->selectedRow(), 0), m->rowCount() - 1);
        table->selectQuietly(row, true);
        QPointer<MainWindow> self(this);
        Dispatch::toMain([self] {
            if (self)
                self->updateMore();
        });
    }
    reloadingTable = false;
}

void MainWindow::reloadTableRow(std::int64_t row) {
    if (row < 0 || row >= table->rows()->rowCount())
        return;
    table->rows()->reloadRow(static_cast<int>(row));
    table->remeasure();
}

bool MainWindow::makeFirstResponder(QWidget* view) {
    if (!view)
        return false;
    view->setFocus(Qt::OtherFocusReason);
    updateFocusRing();
    return true;
}

void MainWindow::updateFocusRing() {
    const bool focused = focusWidget() == table;
    tableScroll->ringWidth = focused ? 3 : 0;
    tableScroll->ringColor = Theme::current().highlight;
    tableScroll->update();
    table->viewport()->update();
}

void MainWindow::cancelOperation() {
    if (Screen* s = top())
        s->cancel();
}

void MainWindow::tableSelectionDidChange() {
    if (reloadingTable)
        return;
    TableModel* m = model();
    if (!m)
        return;
    const std::int64_t row = table->selectedRow();
    if (row < 0 || row == m->selectedRow())
        return;
    m->setSelectedRow(row);
    if (table->userMoved) {
        Audio::shared().play("menu_move");
        Speaker::shared().focus(m->focusText(row), true);
    }
}

void MainWindow::tableDoubleClicked(std::int64_t row) {
    if (row < 0)
        return;
    if (TableModel* m = model())
        m->activate(row);
}

void MainWindow::pressRow(std::int64_t row) {
    TableModel* m = model();
    if (!m || row < 0 || row >= m->rowCount())
        return;
    if (row < table->rows()->rowCount())
        table->moveTo(row);
    if (TableModel* now = model()) {
        now->setSelectedRow(row);
        now->activate(row);
    }
}
