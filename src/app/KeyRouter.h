#pragma once

#include "ui/Command.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

class MainWindow;
class QKeyEvent;
class Screen;
class QWidget;
struct KeyPress;

// The one key monitor: every key-down and every modifier change of the whole
// program passes here before any widget or menu shortcut sees it. In order:
// the modal key handler; while a dialog is up, everything goes on to it; a top
// screen that captures all keys; Escape and Control+period cancel the top
// screen; an alias of a command runs it. Everything else goes on to the menu
// bar, the list table and text fields. A sheet (a window-modal dialog on the
// main window) is no such dialog: aliases still run there, while Escape and
// every other key stay with the sheet.
//
// Each key press is decided once, after the screen reader has had it: with
// Qt's accessibility bridge on, a key press goes to the screen reader first
// and comes back later (unless the screen reader used it) as a second event
// with a shortcut check of its own. So the first shortcut check of a press is
// only held back, and the press itself is delivered once more as our own copy,
// whose shortcut check runs menu shortcuts and whose routing runs everything else.
//
// A press that opens or closes a screen or a dialog belongs to the screen it
// was pressed on: while that key is held, the repeats the window system makes
// of it (more of them when the program is slow to take its keys) are dropped,
// so they never type into, or answer, what the press opened.
class KeyRouter : public QObject {
    Q_OBJECT
public:
    // Where a key went, as far as routing cares.
    struct Context {
        bool hasMainWindow = false;
        // A modal dialog that is no sheet is up, or a menu is open.
        bool modalWindow = false;
        bool keyWindow = false;              // the key went to a window of ours
        bool mainWindowKey = false;          // the key went to the main window
        bool sheet = false;                  // a sheet hangs on the main window
        std::string panelHelp;               // the help of a panel that keeps its keys
        std::optional<Command> panelCommand; // the command that opens that panel
        std::shared_ptr<Screen> top;
        // The main window's focus is a text field the user edits, not a typing surface.
        bool editableTextFocus = false;
        // The focus of the window the key went to is any text field.
        bool textFocus = false;
        std::string focusType; // for the trace
    };

    explicit KeyRouter(QObject* parent = nullptr);
    ~KeyRouter() override;

    // True swallows the event; false lets it go on.
    static bool route(const KeyPress& press, const Context& context);
    // The routing context of an event delivered to a widget.
    static Context contextFor(const QWidget* receiver, MainWindow* mainWindow);
    // A window-modal panel on the main window that is no sheet (the quick
    // note, Send Feedback): every key stays in it, commands included, since
    // the screens they would change cannot be reached until it is put away.
    // The help key says the panel's own help instead, so it is never silent,
    // and the command that opens the panel runs, to say that it is open.
    static void keepKeysIn(QWidget* panel, const std::string& help,
                           std::optional<Command> opensIt = std::nullopt);

    // Asked instead of closing the main window, so closing goes through the quit.
    std::function<void()> onMainWindowClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The filter each widget that gets keys carries, run after the application's filters.
    class Stage : public QObject {
    public:
        KeyRouter* router = nullptr;
        bool eventFilter(QObject* watched, QEvent* event) override;
    };

    bool atWidget(QWidget* widget, QEvent* event);
    // Decides a key press (the one a shortcut check stands for) at the receiver.
    bool decide(QWidget* receiver, const QKeyEvent& press);
    bool onShortcutOverride(QWidget* receiver, QKeyEvent* event);
    bool onKeyPress(QWidget* receiver, QKeyEvent* event);
    // A repeat of the held key whose press changed the screen or a dialog.
    bool isHeldOpener(const QKeyEvent& event) const;

    // What a key press can change: the top screen, and the dialog or menu in front.
    struct Place {
        std::shared_ptr<Screen> top; // held, so a new screen cannot come back at its address
        QPointer<QWidget> modal;
        QPointer<QWidget> popup;
        static Place now();
        bool operator==(const Place& other) const;
    };

    // The event that was last decided and where it was, so its trip up the parents is not decided again.
    const QEvent* lastEvent_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
    QPointer<QObject> lastReceiver_;
    bool lastSwallowed_ = false;
    // While a key press is delivered again as our own copy: the copy, and the
    // verdict on it once its shortcut check has decided it.
    const QKeyEvent* replay_ = nullptr;
    bool replayDecided_ = false;
    bool replaySwallowed_ = false;
    const Place* replayFrom_ = nullptr; // where the press being delivered was pressed
    // The key whose press changed the screen or a dialog, while it is held; 0 for none.
    int heldOpener_ = 0;
    Stage stage_;
    std::unordered_set<QObject*> staged_;
};
