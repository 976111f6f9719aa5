// The global actions of the commands that no screen took, the switches and
// steppers behind the speech, sound and text-size commands, and the menu
// items' check marks.
#include "app/App.h"
#include "app/Areas.h"
#include "app/PreferencesWindow.h"
#include "app/Shell.h"
#include "data/Durations.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "platform/Notifications.h"
#include "platform/PlatformWords.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"
#include "ui/Screen.h"

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <random>

namespace {

// Operator + does not join a std::string and a string_view here, so views are copied into strings
// before they go into a sentence.
std::string str(std::string_view s) {
    return std::string(s);
}

// A screen shown while another window of ours has the keys (Preferences) brings
// the main window forward, so the keys reach the screen the user just heard.
void bringForward(MainWindow* window) {
    QWidget* active = QApplication::activeWindow();
    // With no active window the user is in another program, and raising ours would take the keys
    // away from it. A window that has a parent, such as a dialog, keeps the keys as well. Only a
    // separate window of our own gives way to the main one.
    if (!window || !active || active == window || active->parentWidget())
        return;
    window->raise();
    window->activateWindow();
}

} // namespace

// Runs one command to its end. Each case returns by itself and the switch has no default, so a
// compiler that warns about unhandled enum values can point out a new command that was forgotten
// here. The screen on top is looked up once, before the command can change the stack.
void App::globalAction(Command command) {
    Screen* top = window ? window->top() : nullptr;
    // The commands that show a screen need the window and something on it.
    auto push = [this, top](std::shared_ptr<Screen> screen) {
        // The caller has already built the screen when this test runs. Without a window or a top
        // screen it is dropped with its shared pointer and nothing is shown.
        if (!window || !top)
            return;
        window->push(std::move(screen));
        bringForward(window);
    };

    switch (command) {
    case Command::about:
        push(Shell::aboutScreen());
        return;
    case Command::preferences:
        PreferencesWindow::show();
        return;
    case Command::checkUpdates:
        Areas::checkUpdates();
        return;
    case Command::quickNote:
        Areas::quickNote();
        return;
    case Command::save:
    case Command::wordCount:
    case Command::checkSpelling:
    case Command::thesaurus:
        plainAnswer("That works in the journal editor.");
        return;
    case Command::exportStats:
        Shell::exportStats();
        return;
    case Command::showDataFolder:
        Shell::showDataFolder();
        return;
    case Command::closeWindow:
        // Another window of ours that has the keys, such as Preferences, is closed first. Only
        // when the main window has them, or no window of ours does, is the command about the
        // screen stack.
        if (QWidget* key = QApplication::activeWindow(); key && key != window.data()) {
            key->close();
            return;
        }
        // A stack of one holds just the main menu, so there is nothing to go back to and the
        // answer names the quit key instead of quitting. The test for a missing window comes
        // first, so the stack is not read through a null pointer.
        if (!window || window->stack.size() < 2)
            plainAnswer("This is the main menu. " + str(PlatformWords::commandKey) + " Q quits Tarvelo.");
        else if (top)
            top->cancel();
        return;
    case Command::biggerText:
        stepTextSize(1);
        return;
    case Command::smallerText:
        stepTextSize(-1);
        return;
    case Command::toggleAnimations:
        settings.animations = !settings.animations;
        // Set on each toggle, whichever way the switch goes, so the settings also hold that a
        // choice was made and not just its result.
        settings.animationsChosen = true;
        saveSettings();
        if (window)
            window->applyTheme();
        // Posted once the setting has its new value, so a listener that reads the settings finds
        // the new state. A change of text size posts the same notification.
        Notifications::post(tvThemeChanged);
        globalAnswer(settings.animations
                         ? "Animations enabled. The title sequence and the moving background are back on."
                         : "Animations disabled. The screen will hold still.");
        return;
    case Command::back:
        if (top)
            top->cancel();
        return;
    case Command::mainMenu:
        // A top screen can only come from a window, so past this test the window may be used
        // without another check.
        if (!top)
            return;
        // A busy screen is not thrown away by one key press. With two or more screens the stack is
        // popped to its root. With one there is nothing to pop, so the main menu is told again
        // that it appeared.
        if (top->isBusy)
            plainAnswer("Finish or leave this first. Escape leaves.");
        else if (window->stack.size() < 2)
            top->didAppear();
        else
            window->popToRoot();
        return;
    case Command::playTime:
        globalAnswer(playTimeText());
        return;
    case Command::quote: {
        const auto& quotes = WordData::shared().quotes;
        // The empty list must leave before the draw below, where size() - 1 would wrap round to a
        // huge index.
        if (quotes.empty()) {
            globalAnswer("Keep going!");
            return;
        }
        // Static, so the generator is seeded once and runs on between calls. The distribution
        // includes both of its ends: with 5 quotes it draws 0 to 4.
        static std::mt19937 random{std::random_device{}()};
        std::uniform_int_distribution<std::size_t> pick(0, quotes.size() - 1);
        globalAnswer(quotes[pick(random)]);
        return;
    }
    case Command::wordOfDay:
        if (const auto word = WordData::shared().wordOfTheDay(std::chrono::system_clock::now()))
            globalAnswer("Word of the Day: " + word->word + ". Definition: " + word->definition +
                         ". Example: " + word->example);
        else // only when the built-in words could not be read; a key must never be met with silence
            globalAnswer("There is no word of the day today.");
        return;
    case Command::definitions:
    case Command::synonyms:
    case Command::antonyms:
        plainAnswer("That works in the Dictionary.");
        return;
    case Command::hint:
    case Command::score:
    case Command::skip:
    case Command::defineLast:
    case Command::giveUp:
    case Command::endGame:
        plainAnswer("That works during a game.");
        return;
    case Command::repeatPrompt:
        if (top)
            top->announceArrival(true);
        return;
    case Command::spellSlowly:
        plainAnswer("That works during a game or a typing lesson.");
        return;
    case Command::switchOutput:
        switchOutput();
        return;
    case Command::keyboardEcho:
        toggleEcho();
        return;
    case Command::faster:
        stepRate(1);
        return;
    case Command::slower:
        stepRate(-1);
        return;
    case Command::pitchUp:
        stepPitch(1);
        return;
    case Command::pitchDown:
        stepPitch(-1);
        return;
    case Command::stopSpeaking:
        speaker().silence();
        return;
    case Command::musicDown:
        stepMusic(-10);
        return;
    case Command::musicUp:
        stepMusic(10);
        return;
    case Command::effectsDown:
        stepEffects(-10);
        return;
    case Command::effectsUp:
        stepEffects(10);
        return;
    case Command::toggleMusic:
        toggleMusic();
        return;
    case Command::toggleEffects:
        toggleEffects();
        return;
    case Command::soundTest:
        push(Shell::soundTest());
        return;
    case Command::showSounds:
        Shell::showSoundsFolder();
        return;
    case Command::help: {
        if (helpOpen) {
            plainAnswer("You are already in Help. Press Escape to leave.");
            return;
        }
        // Help does not use push above, because the flag may only be set when the screen is really
        // shown. If it were set with nothing on the stack, no closing would clear it and Help
        // would be refused from then on.
        if (!window || !top)
            return;
        helpOpen = true;
        // The closing callback may run while the application is being torn down. It holds only a
        // weak handle, and when that has expired it leaves the App object alone.
        std::weak_ptr<int> alive = life_;
        window->push(Shell::helpTopics([alive] {
            if (alive.lock())
                App::shared().helpOpen = false;
        }));
        bringForward(window);
        return;
    }
    case Command::website:
        Shell::openWebsite(true);
        return;
    case Command::emailDeveloper:
        Shell::emailDeveloper();
        return;
    case Command::feedback:
        Areas::feedback();
        return;
    case Command::keyboardCheck:
        Areas::keyboardCheck();
        return;
    case Command::userGuide:
        push(Shell::userGuide());
        return;
    case Command::acknowledgements:
        push(Shell::acknowledgements());
        return;
    }
}

// Adds the running session to the stored total, which does not contain it yet. The session is
// given in seconds up to 59 and in whole minutes after that, so 150 seconds count as 2 minutes.
std::string App::playTimeText() const {
    const std::int64_t sessionSeconds = session.sessionSeconds();
    const std::int64_t total = session.totalSessionTime + sessionSeconds;
    const std::string sessionPart = sessionSeconds > 59 ? Durations::plural(sessionSeconds / 60, "minute")
                                                        : Durations::plural(sessionSeconds, "second");
    // The division and multiplication drop the odd seconds before formatting: 3725 becomes 3720.
    const std::string totalPart = total > 59 ? Durations::format(total / 60 * 60) : "less than a minute";
    return "Total play time: " + totalPart + ". This session: " + sessionPart + ".";
}

void App::switchOutput() {
    auto& s = speaker();
    // With fewer than two outputs there is nothing to switch to, so the answer says which one
    // stays and no setting is touched.
    if (s.availableOutputs().size() < 2) {
        globalAnswer("Cannot switch speech output. Still using " + s.outputLabel() + ".");
        return;
    }
    s.setOutput(s.isVoiceOver() ? Speaker::Output::macVoice : Speaker::Output::voiceOver);
    saveSettings();
    // The label is read after the switch, so it names the output now in use.
    globalAnswer("Speech output: " + s.outputLabel());
}

void App::toggleEcho() {
    // Echo has one switch for each speech output, and the command flips the one that belongs to
    // the current output. It must be a reference: flipping a copy would leave the settings as they
    // were.
    bool& echo = speaker().isVoiceOver() ? settings.keyboardEchoVoiceOver : settings.keyboardEcho;
    echo = !echo;
    saveSettings();
    globalAnswer(speaker().echoOn() ? "Keyboard echo on. Characters are spoken as you type."
                                    : "Keyboard echo off. Characters are not spoken as you type.");
}

void App::toggleMusic() {
    settings.musicEnabled = !settings.musicEnabled;
    saveSettings();
    Screen* top = window ? window->top() : nullptr;
    // Settled before the audio hears of the change, so currentMusic() still tells what was there
    // beforehand. It is true only with a top screen, which makes the dereference below valid.
    const bool startBed = settings.musicEnabled && !audio().currentMusic() && top;
    audio().musicSettingChanged();
    if (startBed)
        playMusic(*top);
    globalAnswer(settings.musicEnabled ? "Music enabled." : "Music disabled.");
}

void App::toggleEffects() {
    settings.soundEnabled = !settings.soundEnabled;
    saveSettings();
    audio().applyEffectsVolume();
    globalAnswer(settings.soundEnabled ? "Sound effects enabled." : "Sound effects disabled.");
}

// Moves one place through the list of sizes. A saved size that is not in the list counts as
// position 1. The arithmetic is signed, so a step down from 0 gives -1 and is clamped to 0 instead
// of wrapping round.
void App::stepTextSize(int step) {
    const auto& sizes = Settings::fontSizes;
    std::int64_t position = 1;
    for (std::size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] == settings.fontSize)
            position = static_cast<std::int64_t>(i);
    const std::int64_t target = std::clamp<std::int64_t>(position + step, 0, sizes.size() - 1);
    // At either end the clamped target equals the position. With four sizes, position 3 and a step
    // of 1 give 4, which is clamped back to 3, so the user hears that the end is reached and
    // nothing is saved.
    if (target == position) {
        globalAnswer(step > 0 ? "Text is already at its largest." : "Text is already at its smallest.");
        return;
    }
    settings.fontSize = str(sizes[static_cast<std::size_t>(target)]);
    saveSettings();
    if (window)
        window->applyTheme();
    Notifications::post(tvThemeChanged);
    globalAnswer("Font size set to " + Unicode::lower(Settings::fontSizeName(settings.fontSize)) + ".");
}

void App::stepRate(int step) {
    // Under the screen reader the setting is left as it is. The answer explains why, since a
    // changed number would make no difference to what is heard.
    if (speaker().isVoiceOver()) {
        globalAnswer("Speech rate applies to " + str(PlatformWords::theSystemVoice) + ". " +
                     str(PlatformWords::screenReader) + " uses its own rate.");
        return;
    }
    // The rate stays within 1 to 10. At 10 a further step gives 11 and is brought back to 10, and
    // the name of the rate is still spoken.
    settings.speechRate = std::clamp<std::int64_t>(settings.speechRate + step, 1, 10);
    saveSettings();
    audio().play("menu_move");
    globalAnswer("Speech rate: " + str(settings.rateName()));
}

void App::stepPitch(int step) {
    if (speaker().isVoiceOver()) {
        globalAnswer("Speech pitch applies to " + str(PlatformWords::theSystemVoice) + ". " +
                     str(PlatformWords::screenReader) + " uses its own voice.");
        return;
    }
    // Same range and same handling of the ends as the rate: 1 with a step down stays 1.
    settings.speechPitch = std::clamp<std::int64_t>(settings.speechPitch + step, 1, 10);
    saveSettings();
    audio().play("menu_move");
    globalAnswer("Speech pitch: " + str(settings.pitchName()));
}

void App::stepMusic(int step) {
    // Held between 0 and 100, so 95 with a step of 10 ends at 100, and the next step down gives
    // 90.
    settings.musicVolume = std::clamp<std::int64_t>(settings.musicVolume + step, 0, 100);
    saveSettings();
    audio().applyMusicVolume();
    globalAnswer("Music volume: " + std::to_string(settings.musicVolume) + " percent");
}

void App::stepEffects(int step) {
    settings.soundVolume = std::clamp<std::int64_t>(settings.soundVolume + step, 0, 100);
    saveSettings();
    // The new volume is applied before the sound is played, so the sound serves as a sample of the
    // level just chosen.
    audio().applyEffectsVolume();
    audio().play("menu_move");
    std::string text = "Sound volume: " + std::to_string(settings.soundVolume) + " percent";
    // The volume can be changed while effects are switched off. The extra sentence explains why no
    // sample was heard.
    if (!settings.soundEnabled)
        text += ". Sound effects are off.";
    globalAnswer(text);
}

// Gives the state behind a menu check mark. Keyboard echo asks the speaker, because which of the
// two echo settings counts depends on the current output. Commands that are not switches are never
// checked.
bool App::isChecked(Command command) const {
    switch (command) {
    case Command::toggleAnimations:
        return settings.animations;
    case Command::keyboardEcho:
        return speaker().echoOn();
    case Command::toggleMusic:
        return settings.musicEnabled;
    case Command::toggleEffects:
        return settings.soundEnabled;
    default:
        return false;
    }
}
