/*
 * Shows the program's name while the logo sound plays, then hands control to the closure given at
 * construction. The sound can be started ahead of the screen by sayAtLaunch, which leaves its time
 * in a static for didAppear to subtract from the wait. The timer, the Skip button, cancel and the
 * modal keys all end in finish, where the finished flag lets only the first one through. A quit
 * sets the same flag without running the closure.
 */
#include "app/TitleScreen.h"

#include "app/ModalKeys.h"
#include "platform/Dispatch.h"
#include "platform/KeyEvent.h"
#include "platform/Uptime.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/ClosureButton.h"
#include "ui/KeyPress.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <utility>

std::optional<double> TitleScreen::saidAtLaunch;

void TitleScreen::sayAtLaunch() {
    Audio::shared().play(logo);
    Speaker::shared().answer("Tarvelo", true);
    saidAtLaunch = platform::uptime();
}

TitleScreen::TitleScreen(std::function<void()> done)
    : Screen("Tarvelo")
    , done(std::move(done))
    , label(new ThemedLabel(ThemedLabel::Role::title, QString::fromLatin1(name))) {
    music = MusicChoice::silence();
    footer = "Return, Space or Escape: skip";
}

TitleScreen::~TitleScreen() {
    // The label has no parent until makeView puts it in the view's layout; after that the view
    // deletes it.
    if (label && !label->parent())
        delete label.data();
}

double TitleScreen::seconds(double logoLength) {
    // Keeps the wait between 2 and 8.5 seconds: a length of 0 gives 2, a length of 12 gives 8.5.
    return std::max(2.0, std::min(logoLength, 8.5));
}

QWidget* TitleScreen::makeView() {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setSpacing(30);
    label->setFont(Theme::serifBold(Theme::size().title));
    label->setAlignment(Qt::AlignCenter);
    auto* button = new ClosureButton("Skip", weakly<TitleScreen>([](TitleScreen& s) { s.finish(); }));
    skip_ = button;
    column->addStretch();
    column->addWidget(label);
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    return view;
}

QWidget* TitleScreen::firstResponder() {
    body();
    return skip_;
}

void TitleScreen::didAppear() {
    ++appearances;
    Speaker& speaker = Speaker::shared();
    double since = 0;
    // Taking the time also clears it, so a later appearance plays the logo itself.
    if (const auto said = std::exchange(saidAtLaunch, std::nullopt)) {
        // Heard already, and the logo sounds since: only the status line shows it.
        since = std::max(0.0, platform::uptime() - *said);
        speaker.note("Tarvelo");
    } else {
        Audio::shared().play(logo);
        // The screen reader says the window's name, "Tarvelo", as the window appears:
        // said again it was heard twice in a row.
        if (speaker.isVoiceOver())
            speaker.note("Tarvelo");
        else
            speaker.answer("Tarvelo", true);
    }

    const std::string full = name;
    if (Theme::animationsOn() && label) {
        label->setText(QString());
        // The first k characters appear after k tenths of a second, three of them at 0.3. Timers
        // still pending after finish must not shorten the full name it restored.
        for (std::size_t k = 1; k <= full.size(); ++k)
            Dispatch::after(0.1 * static_cast<double>(k), weakly<TitleScreen>([k, full](TitleScreen& s) {
                                if (!s.finished && s.label)
                                    s.label->setText(QString::fromStdString(full.substr(0, k)));
                            }));
    } else if (label) {
        label->setText(QString::fromStdString(full));
    }

    // With a 5 second logo started 1.5 seconds ago, 3.5 seconds remain.
    Dispatch::after(std::max(0.0, seconds(Audio::shared().duration(logo)) - since),
                    weakly<TitleScreen>([](TitleScreen& s) { s.finish(); }));

    // The handler is global and can outlive the screen, so it must not own it.
    std::weak_ptr<Screen> weak = weak_from_this();
    ModalKeys::current = [weak](const KeyPress& press) {
        if (press.event.type != platform::KeyEvent::Type::keyDown)
            return false;
        switch (press.keyCode()) {
        case platform::KeyCode::returnKey:
        case platform::KeyCode::space:
        case platform::KeyCode::escape:
        case platform::KeyCode::keypadEnter:
            if (auto self = weak.lock())
                static_cast<TitleScreen&>(*self).finish();
            return true;
        default:
            return false;
        }
    };
}

void TitleScreen::cancel() {
    finish();
}

// A quit during the title ends it without going on: the scheduled end would
// otherwise lead to the next screen, and take the keys, under the goodbye.
void TitleScreen::appWillQuit() {
    if (finished)
        return;
    finished = true;
    ModalKeys::current = nullptr;
    Audio::shared().stop(logo);
}

void TitleScreen::finish() {
    if (finished)
        return;
    // Set before the closure runs, so a late timer or a second key press returns above.
    finished = true;
    ModalKeys::current = nullptr;
    Audio::shared().stop(logo);
    if (label)
        label->setText(QString::fromLatin1(name));
    // The closure may replace this screen; the local copy stays valid even if that destroys the
    // member.
    if (auto then = done)
        then();
}
