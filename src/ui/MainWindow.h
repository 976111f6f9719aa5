#pragma once

#include "platform/Notifications.h"

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BackgroundView;
class FlippedView;
class ListTable;
class QScrollArea;
class QStackedLayout;
class QHBoxLayout;
class QPushButton;
class Screen;
class StatusLine;
class TabbedButtons;
class TableModel;
class ThemedLabel;
class RingFrame;

// The one window. It holds a stack of screens and always shows the top one
// in a fixed column: title, detail line, the body (the shared list table or
// the screen's own view), a count of list rows out of view, the screen's
// buttons, its key hints and a two-line status line with the last text
// spoken. Behind the column drift faint letters.
//
// It is not shown by itself; screens can be pushed and driven while it is hidden.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();
    ~MainWindow() override;

    std::vector<std::shared_ptr<Screen>> stack; // bottom first
    ThemedLabel* titleLabel = nullptr;
    ThemedLabel* detailLabel = nullptr;
    ThemedLabel* footerLabel = nullptr;
    StatusLine* statusLabel = nullptr;
    // A lasting notice above the status line (that speech is not working); hidden when empty.
    ThemedLabel* noticeLabel = nullptr;
    QWidget* bodyHost = nullptr;
    QWidget* buttonBar = nullptr;
    ListTable* table = nullptr;
    RingFrame* tableScroll = nullptr; // holds the table and draws its focus ring
    BackgroundView* background = nullptr;
    ThemedLabel* moreLabel = nullptr;
    QScrollArea* bodyScroll = nullptr;
    // The screen shown has a place of its own for the keys, so Tab passes the scroll area by.
    bool scrollSkippedByTab_ = false;
    FlippedView* bodyDocument = nullptr;
    QWidget* currentBody = nullptr;
    // True while the window itself reloads or reselects the table.
    bool reloadingTable = false;

    Screen* top() const;
    // The top screen when it is a table model.
    TableModel* model() const;

    void push(std::shared_ptr<Screen> screen);
    void pop();
    void popToRoot();
    void replaceTop(std::shared_ptr<Screen> screen);
    void setRoot(std::shared_ptr<Screen> screen);

    void setDetail(const std::optional<std::string>& detail);
    // Shows the top screen's title, detail and footer again after it changed
    // them while shown; nothing is announced.
    void refreshTexts();
    void applyTheme();
    void fitToScreen();
    // At least as wide as the menu bar needs, as far as the screen allows.
    void fitMenuBar();
    void updateMore();
    void reloadTable();
    void reloadTableRow(std::int64_t row);
    bool makeFirstResponder(QWidget* view);
    void updateFocusRing();
    // Escape reaching the window.
    void cancelOperation();
    // Keeps the window's frame for the next start.
    void saveFrame();

    // Footer hints wrap between hints, never inside one.
    static std::string unbreakableHints(const std::string& footer);

    // From the list table.
    void tableSelectionDidChange();
    void tableDoubleClicked(std::int64_t row);
    void pressRow(std::int64_t row);

    // The window's buttons for the shown screen, in order.
    std::vector<QPushButton*> buttons() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void showScreen(Screen& screen);
    void showTexts(const Screen& screen);
    static void closeScreen(Screen& screen);
    void layoutButtons(Screen& screen);
    void restoreFrame();

    static constexpr int baseMinimumWidth = 640;

    QStackedLayout* bodyStack_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    QWidget* emptyBody_ = nullptr;
    // The first button of a screen with its own view: Return that no widget takes presses it.
    QPointer<QPushButton> defaultButton_;
    // Says, with the system voice, where Tab moves among the body and the buttons.
    TabbedButtons* tabbed_ = nullptr;
    Notifications::Observer speechModeObserver_;
};
