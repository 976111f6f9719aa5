#pragma once

#include "platform/KeyEvent.h"
#include "ui/Command.h"
#include "ui/MusicChoice.h"
#include "ui/ScreenHost.h"

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MainWindow;
struct KeyPress;

// Everything shown in the main window is a screen: a menu, a passage, a
// prompt, a game. The window reads its texts, music and body, and talks to
// the top screen through the operations below; the base versions do nothing
// or the least thing, so a screen overrides only what it needs.
//
// Screens are shared objects (make them with std::make_shared): the window's
// stack owns them, and callbacks hold them weakly through weak_from_this().
class Screen : public std::enable_shared_from_this<Screen> {
public:
    struct Button {
        std::string title;
        std::function<void()> action;
    };

    explicit Screen(std::string title);
    virtual ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Plain stored values: a change shows the next time the window shows the screen.
    std::string title;
    std::optional<std::string> detail;
    std::string footer; // key hints separated by three spaces
    MusicChoice music = MusicChoice::menu();
    bool isBusy = false; // in the middle of something notices must not interrupt
    // The arrival waits behind what is being said instead of cutting it off:
    // for a screen that follows a spoken answer the user should hear whole.
    bool queueArrival = false;
    QPointer<MainWindow> window;
    std::int64_t appearances = 0;

    // True when the window shows the screen in its list table (it is then a TableModel).
    virtual bool usesTable() const { return false; }
    // The name the screen reader gives the list table as it comes into it: the title.
    virtual std::string listName() const { return title; }
    virtual std::vector<Button> buttons() { return {}; }
    // The body, made on first use and kept for the screen's life.
    QWidget* body();
    void setBody(QWidget* view);
    // The view that gets keyboard focus; none gives it to the scroll view around the body.
    virtual QWidget* firstResponder() { return nullptr; }

    // Escape, Control+period, Back: pops the screen from its window.
    virtual void cancel();
    // A command offered to the top screen first; true when it was used up.
    virtual bool handle(Command command);
    virtual bool canHandle(Command command);
    virtual void didAppear();
    virtual void willDisappear() {}
    virtual void didClose() {}
    virtual void announceArrival(bool first);
    // A global answer is being spoken for this long; a screen that speaks on its own may hold back.
    virtual void globalAnswerSpoken(double seconds) { (void)seconds; }
    // While true the key router hands every raw key to the screen first.
    virtual bool capturesAllKeys() const { return false; }
    virtual void rawKeyDown(const KeyPress& press) { (void)press; }
    virtual void rawFlagsChanged(const platform::KeyEvent& event) { (void)event; }
    virtual void applyTheme() {}
    virtual void appWillQuit() {}

protected:
    virtual QWidget* makeView() { return nullptr; }

    // Wraps work so that it does nothing once this screen is gone.
    template <class S = Screen>
    std::function<void()> weakly(std::function<void(S&)> work) {
        std::weak_ptr<Screen> weak = weak_from_this();
        return [weak, work = std::move(work)] {
            if (auto self = weak.lock())
                work(static_cast<S&>(*self));
        };
    }

private:
    QPointer<QWidget> body_;
    bool bodyMade_ = false;
};
