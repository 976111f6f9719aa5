#include "app/KeyRouter.h"

#include "app/App.h"
#include "app/ModalKeys.h"
#include "platform/KeyEvent.h"
#include "platform/ModifierFlags.h"
#include "platform/desktop/QtKeyEvents.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/KeyPress.h"
#include "ui/MainWindow.h"
#include "ui/Screen.h"
#include "ui/TypingSurface.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cstdio>
#include <cstdlib>

namespace {

using ModifierFlags::command;

bool isSpeechStep(Command c) {
    return c == Command::faster || c == Command::slower || c == Command::pitchUp || c == Command::pitchDown;
}

bool isTextView(const QWidget* w) {
    return qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QLineEdit*>(w);
}

bool isEditable(const QWidget* w) {
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<const QLineEdit*>(w))
        return !t->isReadOnly();
    return false;
}

// Set on a window-modal panel whose keys all stay in it.
constexpr char keepsKeysProperty[] = "tarveloKeepsKeys";
constexpr char panelHelpProperty[] = "tarveloPanelHelp";
constexpr char panelCommandProperty[] = "tarveloPanelCommand";

bool isSheet(const QWidget* modal, const MainWindow* mainWindow) {
    const QWidget* parent = modal->parentWidget();
    return mainWindow && modal->windowModality() == Qt::WindowModal && parent &&
           parent->window() == mainWindow && !modal->property(keepsKeysProperty).toBool();
}

void trace(const KeyPress& press, const KeyRouter::Context& context) {
    std::fprintf(stderr, "monitor %u claim=%s key=%s modal=%s fr=%s\n", press.keyCode(),
                 ModalKeys::current ? "true" : "false",
                 // The key window is the main window, or there is neither.
                 (context.mainWindowKey || (!context.hasMainWindow && !context.keyWindow)) ? "true" : "false",
                 context.modalWindow ? "true" : "false", context.focusType.c_str());
}

} // namespace

KeyRouter::KeyRouter(QObject* parent)
    : QObject(parent) {
    stage_.router = this;
}

KeyRouter::~KeyRouter() {
    for (QObject* w : staged_)
        w->removeEventFilter(&stage_);
}

bool KeyRouter::route(const KeyPress& press, const Context& context) {
    using Type = platform::KeyEvent::Type;
    const Type type = press.event.type;
    if (type == Type::keyUp)
        return false;
    if (type == Type::keyDown && std::getenv("TV_DEBUG_KEYS"))
        trace(press, context);

    // The screen reader stops speaking at every key, in whichever window it is pressed.
    if (type == Type::keyDown)
        Speaker::shared().readerStopped();
    // A copy, so a handler that removes itself finishes safely.
    if (ModalKeys::Handler handler = ModalKeys::current; handler && handler(press))
        return true;
    // While a dialog is up every key is the dialog's: a command would change
    // the screens behind it, which the user cannot reach.
    if (!context.hasMainWindow || context.modalWindow) {
        if (type == Type::keyDown && !context.panelHelp.empty() &&
            KeyMap::aliasCommand(press) == Command::help) {
            Speaker::shared().help(context.panelHelp, true);
            return true;
        }
        // The panel's own command, pressed inside it: it says that the panel is already open.
        if (type == Type::keyDown && context.panelCommand && KeyMap::isKeyOf(*context.panelCommand, press)) {
            App::shared().perform(*context.panelCommand);
            return true;
        }
        return false;
    }

    const auto mods = press.mods();
    if (context.mainWindowKey && !context.sheet) {
        const std::shared_ptr<Screen>& top = context.top;
        if (type == Type::flagsChanged) {
            if (top && top->capturesAllKeys())
                top->rawFlagsChanged(press.event);
            return false;
        }
        Speaker::shared().keyDown();
        if (top && top->capturesAllKeys()) {
            // Control+Q still quits.
            if (mods == command && press.base() == "q")
                return false;
            top->rawKeyDown(press);
            return true;
        }
        if (press.isCancel()) {
            if (top)
                top->cancel();
            return true;
        }
        const auto cmd = KeyMap::aliasCommand(press);
        if (!cmd)
            return false;
        // Page Up and Page Down keep their meaning in a text the user edits.
        if (isSpeechStep(*cmd) && context.editableTextFocus)
            return false;
        App::shared().perform(*cmd);
        return true;
    }

    // Another window of ours has the key (Preferences), or a sheet is up:
    // aliases still run; Escape and every other key stay with that window.
    if (type != Type::keyDown)
        return false;
    const auto cmd = KeyMap::aliasCommand(press);
    if (!cmd || (isSpeechStep(*cmd) && context.textFocus))
        return false;
    App::shared().perform(*cmd);
    return true;
}

KeyRouter::Context KeyRouter::contextFor(const QWidget* receiver, MainWindow* mainWindow) {
    Context c;
    c.hasMainWindow = mainWindow != nullptr;
    if (QApplication::activePopupWidget())
        c.modalWindow = true;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (isSheet(modal, mainWindow))
            c.sheet = true;
        else
            c.modalWindow = true;
        c.panelHelp = modal->property(panelHelpProperty).toString().toStdString();
        if (const QVariant opensIt = modal->property(panelCommandProperty); opensIt.isValid())
            c.panelCommand = static_cast<Command>(opensIt.toInt());
    }
    // The menu bar taken by the keyboard (Alt) and open menus keep their keys:
    // Escape closes them, as everywhere on the desktop.
    if (qobject_cast<const QMenuBar*>(receiver) || qobject_cast<const QMenu*>(receiver))
        c.modalWindow = true;
    const QWidget* keyWindow = receiver ? receiver->window() : nullptr;
    c.keyWindow = keyWindow != nullptr;
    c.mainWindowKey = mainWindow && keyWindow == mainWindow;
    if (mainWindow) {
        if (Screen* top = mainWindow->top())
            c.top = top->shared_from_this();
        const QWidget* focus = mainWindow->focusWidget();
        c.editableTextFocus = focus && isEditable(focus) && !qobject_cast<const TypingSurface*>(focus);
        c.focusType = focus ? focus->metaObject()->className() : "none";
    }
    const QWidget* keyFocus = keyWindow ? keyWindow->focusWidget() : nullptr;
    c.textFocus = keyFocus && isTextView(keyFocus);
    return c;
}

bool KeyRouter::decide(QWidget* receiver, const QKeyEvent& press) {
    return route(KeyPress::from(press), contextFor(receiver, App::shared().window));
}

void KeyRouter::keepKeysIn(QWidget* panel, const std::string& help, std::optional<Command> opensIt) {
    panel->setProperty(keepsKeysProperty, true);
    panel->setProperty(panelHelpProperty, QString::fromStdString(help));
    if (opensIt)
        panel->setProperty(panelCommandProperty, static_cast<int>(*opensIt));
}

bool KeyRouter::onShortcutOverride(QWidget* receiver, QKeyEvent* event) {
    // Modifiers alone are decided when they are pressed or let go; but a screen
    // that takes every key keeps Alt alone from the menu bar, which would open on its release.
    if (QtKeyEvents::isModifierKey(event->key())) {
        // Only the main window has screens; its keys need no look at the application object.
        auto* mainWindow = qobject_cast<MainWindow*>(receiver ? receiver->window() : nullptr);
        const Context context = contextFor(receiver, mainWindow);
        const bool captured = context.mainWindowKey && !context.sheet && !context.modalWindow &&
                              context.top && context.top->capturesAllKeys();
        if (captured)
            event->accept();
        return captured;
    }
    const bool ours = replay_ && !replayDecided_ && replay_->key() == event->key() &&
                      replay_->modifiers() == event->modifiers();
    if (!ours) {
        // The first check of a press: nothing runs yet, so a key the screen
        // reader keeps never reaches a menu shortcut either.
        event->accept();
        return true;
    }
    // The check of our own copy: the routing decides, and what it passes on
    // may still be a menu shortcut. It decides on the press itself, since the
    // check Qt makes for a press it is handed leaves out the key's place on
    // the keyboard (a dead key, or a letter of another layout, is known by it).
    replayDecided_ = true;
    replaySwallowed_ = decide(receiver, *replay_);
    if (replaySwallowed_)
        event->accept();
    return replaySwallowed_;
}

bool KeyRouter::isHeldOpener(const QKeyEvent& event) const {
    return heldOpener_ != 0 && event.key() == heldOpener_ && event.isAutoRepeat();
}

KeyRouter::Place KeyRouter::Place::now() {
    Place p;
    if (MainWindow* window = App::shared().window; window && window->top())
        p.top = window->top()->shared_from_this();
    p.modal = QApplication::activeModalWidget();
    p.popup = QApplication::activePopupWidget();
    return p;
}

bool KeyRouter::Place::operator==(const Place& other) const {
    return top == other.top && modal.data() == other.modal.data() && popup.data() == other.popup.data();
}

bool KeyRouter::onKeyPress(QWidget* receiver, QKeyEvent* event) {
    if (QtKeyEvents::isModifierKey(event->key()))
        return decide(receiver, *event);
    if (event == replay_) {
        if (!replayDecided_) {
            // No shortcut check came first (Qt skips it in the middle of a key sequence).
            replayDecided_ = true;
            replaySwallowed_ = decide(receiver, *event);
        }
        return replaySwallowed_;
    }
    // A repeat of a key that changed the screen, also one that comes while the
    // press is still being handled (inside a dialog's own event loop).
    const bool openerRepeat =
        isHeldOpener(*event) || (replay_ && replayFrom_ && event->isAutoRepeat() &&
                                 event->key() == replay_->key() && !(Place::now() == *replayFrom_));
    if (openerRepeat) {
        heldOpener_ = event->key();
        event->accept();
        return true;
    }
    // Any other press ends the hold: the window system repeats only the last key pressed.
    heldOpener_ = 0;
    // The press itself, straight from the window system or handed back by the
    // screen reader: delivered once more as a copy of ours, synchronously, so
    // keys keep their order. A handler may open a dialog with its own event
    // loop, in which further presses come and go: each keeps its own state.
    const Place before = Place::now();
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                   static_cast<quint16>(event->count()));
    copy.setTimestamp(event->timestamp());
    const QKeyEvent* outerReplay = std::exchange(replay_, &copy);
    const Place* outerFrom = std::exchange(replayFrom_, &before);
    const bool outerDecided = std::exchange(replayDecided_, false);
    const bool outerSwallowed = std::exchange(replaySwallowed_, false);
    QCoreApplication::sendEvent(receiver, &copy);
    if (lastEvent_ == &copy)
        lastEvent_ = nullptr; // another event may take its place on the stack
    replay_ = outerReplay;
    replayFrom_ = outerFrom;
    replayDecided_ = outerDecided;
    replaySwallowed_ = outerSwallowed;
    event->setAccepted(copy.isAccepted());
    if (!(Place::now() == before))
        heldOpener_ = event->key();
    return true;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Close) {
        if (onMainWindowClose && watched == App::shared().window.data()) {
            event->ignore();
            onMainWindowClose();
            return true;
        }
        return false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // Key events reach the window object first and then its focus widget; decide once, at the widget.
    if (!watched->isWidgetType())
        return false;
    // Decided in the widget's own filter, which runs after every filter of the
    // application: the accessibility bridge's one may come before or after
    // this, and a key it takes for the screen reader must not be decided here.
    if (staged_.insert(watched).second) {
        watched->installEventFilter(&stage_);
        connect(watched, &QObject::destroyed, this, [this, watched] { staged_.erase(watched); });
    }
    return false;
}

bool KeyRouter::Stage::eventFilter(QObject* watched, QEvent* event) {
    return router->atWidget(static_cast<QWidget*>(watched), event);
}

bool KeyRouter::atWidget(QWidget* widget, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    QObject* watched = widget;
    auto* key = static_cast<QKeyEvent*>(event);

    // The same event passed up to a parent: already decided.
    if (event == lastEvent_ && type == lastType_ && lastReceiver_) {
        for (QObject* below = lastReceiver_; below; below = below->parent())
            if (below == watched && below != lastReceiver_) {
                lastReceiver_ = watched;
                if (lastSwallowed_)
                    event->accept();
                return lastSwallowed_;
            }
    }

    bool swallow = false;
    if (type == QEvent::ShortcutOverride)
        swallow = onShortcutOverride(widget, key);
    else if (type == QEvent::KeyPress)
        swallow = onKeyPress(widget, key);
    else if (QtKeyEvents::isModifierKey(key->key()))
        swallow = decide(widget, *key);
    else if (key->key() == heldOpener_ && !key->isAutoRepeat()) {
        heldOpener_ = 0; // let go at last
        return false;
    } else if (isHeldOpener(*key)) {
        event->accept(); // a repeat's let-go, like its press, is not the new screen's
        return true;
    } else
        return false; // a key let go

    lastEvent_ = event;
    lastType_ = type;
    lastReceiver_ = watched;
    lastSwallowed_ = swallow;
    if (swallow)
        event->accept();
    return swallow;
}
