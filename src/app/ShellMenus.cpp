// The main menu, the Info list and the Options list with its choosers.
#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/Areas.h"
#include "app/HelpText.h"
#include "app/MainMenuScreen.h"
#include "app/PreferencesWindow.h"
#include "app/Shell.h"
#include "app/ShellRows.h"
#include "data/C.h"
#include "data/Settings.h"
#include "data/Unicode.h"
#include "platform/Notifications.h"
#include "platform/PlatformWords.h"
#include "speech/Speaker.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"
#include "ui/TextPromptScreen.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <algorithm>

using ShellRows::backRow;
using ShellRows::row;

namespace Shell {

namespace {

// Without a main window the screen is simply dropped, so callers need no test of their own.
void push(std::shared_ptr<Screen> screen) {
    if (MainWindow* window = App::shared().window)
        window->push(std::move(screen));
}

void pushReading(const std::string& title, std::vector<std::string> lines) {
    push(std::make_shared<ReadingScreen>(title, std::move(lines), true, MusicChoice::keep()));
}

std::string onOff(bool on) {
    return on ? "On" : "Off";
}

// Finds the position of a key in a table of pairs. A key that is not in the table, such as an
// unknown value in the settings, gives the fallback, so the result can be used as an index as long
// as the fallback is a valid one.
template <class Pairs>
std::int64_t pairIndex(const Pairs& table, std::string_view key, std::int64_t fallback) {
    for (std::size_t i = 0; i < std::size(table); ++i)
        if (table[i].first == key)
            return static_cast<std::int64_t>(i);
    return fallback;
}

void answer(const std::string& text) {
    Speaker::shared().answer(text, true);
}

// A list that shows current values. It builds its rows again each time it is
// shown after a screen opened from it closes, before it speaks, and whenever
// a setting changes while it is open (Preferences, a menu item, a global key),
// so a row never reads out a value that is no longer in force.
class ValueList : public ListScreen {
public:
    ValueList(std::string title, std::optional<std::string> detail, MusicChoice music, Build build)
        : ListScreen(std::move(title), std::move(detail), std::move(music), std::move(build)) {
        // The callback holds a bare this, so the observers must not outlive the list. Keeping them
        // in a member ties the two lifetimes together.
        auto follow = [this](const Notifications::Notification&) { refreshValues(); };
        for (std::string_view name : {tvSettingsChanged, tvThemeChanged, tvSpeechModeChanged})
            observers_.emplace_back(name, follow);
    }

    void didAppear() override {
        // The first appearance needs no rebuild, because options() has already filled the rows.
        // Later ones do, and the rebuild comes before the base class call so that what is
        // announced is current.
        if (appearances > 0)
            rebuild();
        ListScreen::didAppear();
    }

private:
    // Only the rows whose text changed are drawn again, and nothing is said:
    // whoever changed the setting has said so already.
    void refreshValues() {
        // options() creates the list without a build function and sets it afterwards. Until then
        // there is nothing to compare.
        if (!build)
            return;
        std::vector<ListItem> fresh = build();
        // The comparison below pairs old and new rows by position, which only makes sense while
        // the number of rows is the same. Otherwise the whole list is built again.
        if (fresh.size() != items.size()) {
            rebuild();
            return;
        }
        // The changed rows are noted before the new items replace the old ones, since afterwards
        // there is nothing left to compare with. When music is switched off, "Music: On" and
        // "Music: Off" differ and only that row is noted.
        std::vector<std::int64_t> changed;
        for (std::size_t i = 0; i < fresh.size(); ++i)
            if (fresh[i].label != items[i].label || fresh[i].hint != items[i].hint)
                changed.push_back(static_cast<std::int64_t>(i));
        // All items are replaced, not just the changed ones, and this happens even when the list
        // is covered, so the stored rows are current whether or not they are drawn now.
        items = std::move(fresh);
        // A list under another screen is drawn again when it comes back.
        if (!window || window->top() != this)
            return;
        for (std::int64_t row : changed)
            window->reloadTableRow(row);
    }

    std::vector<Notifications::Observer> observers_;
};

// The order must match Settings::difficulties: difficultyChooser() uses the row number as an index
// into that table.
const std::vector<std::string> difficultyOptions{"Easy - More time, more hints", "Medium - Balanced",
                                                 "Hard - Less time, fewer hints"};

std::shared_ptr<ListScreen> levelChooser() {
    std::vector<std::string> labels;
    for (const auto& [key, label] : C::speechLevels)
        labels.emplace_back(label);
    // A stored level that is not in the table selects the first row. options() uses the same
    // fallback, so the list and this chooser agree on the level they show.
    const auto current = pairIndex(C::speechLevels, App::shared().settings.speechLevel, 0);
    return choice(std::string(C::speechLevelTitle), labels, current, nullptr, [](std::int64_t i) {
        // The labels were added in table order, so the row number leads straight back to the key
        // that is stored.
        const auto& [key, label] = C::speechLevels[static_cast<std::size_t>(i)];
        App::shared().settings.speechLevel = std::string(key);
        App::shared().saveSettings();
        answer(std::string(C::speechLevelTitle) + ": " + std::string(label) + ".");
    });
}

// Serves both rate and pitch, which are stored as steps counted from 1 while rows count from 0. A
// stored rate of 3 selects row 2, labelled "3 - " and its name, and choosing row 4 stores 5.
std::shared_ptr<ListScreen> stepChooser(bool rate) {
    const auto& names = rate ? Settings::rateNames : Settings::pitchNames;
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < names.size(); ++i)
        labels.push_back(std::to_string(i + 1) + " - " + std::string(names[i]));
    auto& s = App::shared().settings;
    const std::int64_t current = (rate ? s.speechRate : s.speechPitch) - 1;
    return choice(rate ? "Speech Rate" : "Speech Pitch", labels, current, nullptr, [rate](std::int64_t i) {
        auto& app = App::shared();
        if (rate)
            app.settings.speechRate = i + 1;
        else
            app.settings.speechPitch = i + 1;
        app.saveSettings();
        if (!rate) {
            answer("Speech pitch set to " + std::string(app.settings.pitchName()) + ".");
            return;
        }
        std::string text = "Speech rate set to " + std::string(app.settings.rateName()) + ".";
        // With a screen reader speaking, the new rate would seem to have no effect, so the answer
        // says which voice it applies to.
        if (Speaker::shared().isVoiceOver())
            text += " It applies to " + std::string(PlatformWords::theSystemVoice) + "; " +
                    std::string(PlatformWords::screenReader) + " uses its own rate.";
        answer(text);
    });
}

std::shared_ptr<ListScreen> difficultyChooser() {
    const auto current = App::shared().settings.difficultyIndex();
    return choice("Difficulty", difficultyOptions, current, nullptr, [](std::int64_t i) {
        auto& app = App::shared();
        // The stored value comes from Settings::difficulties and not from the row's label, which
        // carries an explanation as well.
        app.settings.difficulty = std::string(Settings::difficulties[static_cast<std::size_t>(i)]);
        app.saveSettings();
        answer("Difficulty set to " + Unicode::lower(app.settings.difficulty) + ".");
    });
}

// The labels come from schemeNames and the stored keys from schemes, so the two tables must keep
// the same order. The font size chooser relies on the same match between its own two tables.
std::shared_ptr<ListScreen> schemeChooser() {
    std::vector<std::string> labels;
    for (const auto& [key, name] : Settings::schemeNames)
        labels.emplace_back(name);
    auto set = [](std::int64_t i) {
        auto& s = App::shared().settings;
        s.colorScheme = std::string(Settings::schemes[static_cast<std::size_t>(i)]);
        // Marks the scheme as the user's own choice. options() mentions the desktop's high
        // contrast in the scheme row only while this is false.
        s.schemeChosen = true;
    };
    return lookChoice("Color Scheme", labels, App::shared().settings.schemeIndex(), set, [](std::int64_t) {
        answer("Color scheme set to " +
               Unicode::lower(Settings::schemeName(App::shared().settings.colorScheme)) + ".");
    });
}

// Runs a toggle, then redraws only the toggled row: the toggle has said its own answer.
std::function<void()> toggleRow(std::weak_ptr<ListScreen> weak, std::function<void()> toggle) {
    // The list owns its rows and a row owns this function, so a shared pointer here would keep the
    // list alive for good. The toggle has to run first, because the row is redrawn from the value
    // it changes.
    return [weak, toggle] {
        toggle();
        if (auto self = weak.lock())
            self->refreshRow(self->selectedRow());
    };
}

} // namespace

// The optional function runs after the answer, once the size has been set and saved. choice()
// calls all of this before it closes the chooser, so the function may push a screen, and the
// chooser then stays beneath it.
std::shared_ptr<ListScreen> fontSizeChooser(std::function<void()> then) {
    std::vector<std::string> labels;
    for (const auto& [key, name] : Settings::fontSizeNames)
        labels.emplace_back(name);
    auto set = [](std::int64_t i) {
        App::shared().settings.fontSize = std::string(Settings::fontSizes[static_cast<std::size_t>(i)]);
    };
    return lookChoice("Font Size", labels, App::shared().settings.fontSizeIndex(), set, [then](std::int64_t) {
        answer("Font size set to " + Unicode::lower(Settings::fontSizeName(App::shared().settings.fontSize)) +
               ".");
        if (then)
            then();
    });
}

void terminate() {
    // The delegate gets the request when there is one, so that it can handle the end of the
    // program itself. Quitting through Qt directly is only the fallback.
    if (AppDelegate* delegate = AppDelegate::shared())
        delegate->applicationShouldTerminate();
    else
        QCoreApplication::quit();
}

// None of these rows refers to the list they stand in, so the build function can go straight to
// the constructor. The lists with a Back row have to be created first and given theirs afterwards.
std::shared_ptr<ListScreen> mainMenu() {
    const std::vector<ListItem> rows{
        row("Learn to Play", [] { pushReading("Learn to Play", HelpText::learnToPlay()); }),
        row("Games", [] { Areas::gamesMenu(); }),
        row("Typing", [] { Areas::typingMenu(); }),
        row("Dictionary", [] { Areas::dictionary(); }),
        row("Journal", [] { Areas::journal(); }),
        row("Practice Mode", [] { Areas::practiceMode(); }),
        row("Quick Play", [] { Areas::quickPlay(); }),
        row("Statistics", [] { Areas::statistics(); }),
        row("Achievements", [] { Areas::achievements(); }),
        row("High Scores", [] { Areas::highScores(); }),
        row("Info", [] { push(info()); }),
        row("Options", [] { push(options()); }),
        row("Quit", [] { quit(); }),
    };
    // The display name is read once, when the menu is made. The rows are copied into the build
    // function, which returns the same set each time.
    auto inner = std::make_shared<ListScreen>(App::shared().profile.displayName() + "'s Menu", std::nullopt,
                                              MusicChoice::menu(), [rows] { return rows; });
    return std::make_shared<MainMenuScreen>(inner);
}

void quit() {
    confirm("Are you sure you want to quit?", [](bool yes) {
        if (yes) {
            terminate();
            return;
        }
        // After a No the screen underneath announces itself again, so the user hears where they
        // are once the question has gone. With no window or no screen on it, nothing is said.
        if (MainWindow* window = App::shared().window)
            if (Screen* top = window->top())
                top->announceArrival(true);
    });
}

std::shared_ptr<ListScreen> info() {
    // The list starts without a build function because its Back row needs a pointer to the list,
    // which exists only after this line.
    auto list = std::make_shared<ListScreen>("Info", std::nullopt, MusicChoice::menu(), nullptr);
    std::weak_ptr<ListScreen> weak = list;
    // A weak pointer, because the list owns this function and would otherwise own itself through
    // it.
    list->build = [weak] {
        return std::vector<ListItem>{
            row("About This App", [] { push(aboutScreen()); }),
            row("How to Play", [] { pushReading("How to Play", HelpText::infoHowToPlay()); }),
            row("Developer's Website", [] { openWebsite(false); }),
            row("Email the Developer", [] { emailDeveloper(); }),
            row("Check Connection", [] { checkConnection(); }),
            row("Check for Updates", [] { Areas::checkUpdates(); }),
            row(std::string(PlatformWords::showDataFolderTitle),
                [] { App::shared().perform(Command::showDataFolder); }),
            row("Acknowledgements", [] { push(acknowledgements()); }),
            backRow(weak),
        };
    };
    // Setting build does not fill the list by itself, so the first set of rows is made here by
    // hand.
    list->items = list->build();
    return list;
}

// Every row reads its value when the build function runs, which is what lets ValueList compare old
// and new labels. The number of rows is fixed, so a changed setting redraws single rows and not
// the whole list.
std::shared_ptr<ListScreen> options() {
    auto list = std::make_shared<ValueList>("Options", std::nullopt, MusicChoice::menu(), nullptr);
    std::weak_ptr<ListScreen> weak = list;
    list->build = [weak] {
        auto& app = App::shared();
        auto& s = app.settings;
        auto& speaker = Speaker::shared();
        const bool screenReader = speaker.isVoiceOver();
        // Added to the rate and pitch rows only while a screen reader is speaking, since it has
        // settings of its own that these two do not change.
        const std::string systemOnly = " (" + std::string(PlatformWords::systemVoice) + " only)";
        // The fallback of 0 also keeps the index into speechLevels valid below when the stored key
        // is unknown.
        const auto level = pairIndex(C::speechLevels, s.speechLevel, 0);

        std::string scheme = "Color Scheme: " + std::string(Settings::schemeName(s.colorScheme));
        // The scheme on screen can differ from the stored one while the desktop asks for high
        // contrast, and the row says so. Once the user has picked a scheme the note is left out.
        if (!s.schemeChosen && Theme::increaseContrast())
            scheme += " (High Contrast while your desktop asks for high contrast)";
        std::string animations = "Animations: " + onOff(s.animations);
        // The row shows the user's own setting. When that is on but the theme still holds
        // animations back, the reason is added, so that "On" does not contradict what happens on
        // screen.
        if (s.animations && !Theme::animationsOn())
            animations += " (held still by your " + std::string(PlatformWords::computer) +
                          "'s settings or High Contrast)";

        // Rows that open a chooser push a screen, and didAppear() renews the list when it comes
        // back. The On and Off rows stay on this screen, so they go through toggleRow(), which
        // redraws them at once.
        return std::vector<ListItem>{
            row("Change Name (Current: " + app.profile.displayName() + ")", [] { push(changeName()); }),
            row("Speech Output: " + speaker.outputLabel(), [] { push(speechChooser(false, nullptr)); }),
            row(std::string(C::speechLevelTitle) + ": " +
                    std::string(C::speechLevels[static_cast<std::size_t>(level)].second),
                [] { push(levelChooser()); }),
            row("Speech Rate: " + std::string(s.rateName()) + (screenReader ? systemOnly : ""),
                [] { push(stepChooser(true)); }),
            row("Speech Pitch: " + std::string(s.pitchName()) + (screenReader ? systemOnly : ""),
                [] { push(stepChooser(false)); }),
            row("Keyboard Echo: " + onOff(speaker.echoOn()),
                toggleRow(weak, [] { App::shared().toggleEcho(); })),
            row("Music: " + onOff(s.musicEnabled), toggleRow(weak, [] { App::shared().toggleMusic(); })),
            row("Music Volume: " + std::to_string(s.musicVolume) + "%", [] { push(volume(true)); }),
            row("Sound Effects: " + onOff(s.soundEnabled),
                toggleRow(weak, [] { App::shared().toggleEffects(); })),
            row("Sound Volume: " + std::to_string(s.soundVolume) + "%", [] { push(volume(false)); }),
            row("Sound Test Menu", [] { push(soundTest()); }),
            row("Difficulty: " + s.difficultyTitle(), [] { push(difficultyChooser()); }),
            row(
                "Font Size: " + std::string(Settings::fontSizeName(s.fontSize)),
                [] { push(fontSizeChooser()); }, true),
            row(scheme, [] { push(schemeChooser()); }),
            row(animations, toggleRow(weak, [] { App::shared().perform(Command::toggleAnimations); })),
            row("Preferences Window\u2026", [] { PreferencesWindow::show(); }),
            row(
                "Clear All Scores", [] { clearAll(); }, true),
            backRow(weak),
        };
    };
    list->items = list->build();
    return list;
}

} // namespace Shell
