#include "app/Shell.h"

#include "app/App.h"
#include "app/ModalKeys.h"
#include "platform/Dispatch.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/KeyPress.h"
#include "ui/MainWindow.h"
#include "ui/ThemedLabel.h"

#include <algorithm>
#include <memory>

namespace Shell {

namespace {

constexpr const char* logo = "tv_goodbye_logo";
// The longest a last line can hold the goodbye back.
constexpr double lastLineWait = 8;

struct Goodbye {
    bool begun = false;
    bool done = false;
    std::function<void()> callback;

    void end() {
        if (done)
            return;
        done = true;
        ModalKeys::current = nullptr;
        Audio::shared().stop(logo);
        if (auto run = std::move(callback))
            run();
    }
};

void begin(const std::shared_ptr<Goodbye>& state) {
    if (state->begun || state->done)
        return;
    state->begun = true;
    if (MainWindow* window = App::shared().window) {
        window->titleLabel->setText(QStringLiteral("Goodbye!"));
        window->setWindowTitle(QStringLiteral("Goodbye"));
    }
    Audio::shared().play(logo);
    Speaker::shared().answer("Goodbye!", true);
    Dispatch::after(goodbyeSeconds(), [state] { state->end(); });
}

} // namespace

double goodbyeSeconds() {
    double seconds = 0.25;
    if (Audio::shared().effectsAudible())
        seconds = std::min(Audio::shared().duration(logo) + 0.25, 8.0);
    return std::max(seconds, 1.5);
}

void goodbye(std::function<void()> done) {
    auto state = std::make_shared<Goodbye>();
    state->callback = std::move(done);

    Audio::shared().stopMusic(true);

    // The goodbye holds the keyboard: Return, Space, Escape or Enter end it at
    // once, every other key is used up, a modifier alone passes.
    ModalKeys::current = [state](const KeyPress& press) {
        if (press.event.type != platform::KeyEvent::Type::keyDown)
            return false;
        switch (press.keyCode()) {
        case 36:
        case 49:
        case 53:
        case 76:
            // Before the goodbye is said, the key only stops the wait for it.
            if (state->begun)
                state->end();
            else
                begin(state);
            break;
        default:
            break;
        }
        return true;
    };
    // The last line still being said (a game's result as it ends) is heard to
    // its end: the goodbye neither cuts it nor is heard before it.
    Speaker::shared().whenHeard(lastLineWait, [state] { begin(state); });
}

} // namespace Shell
