/*
 * Starts the program and supplies its first screens. run() sets up settings, speech, sound and
 * theme in turn, then shows a window whose root is the list from menu() and stays in the event
 * loop until the program quits. The list's actions either push another screen on the window or
 * change a setting, which is then saved, applied to the window and spoken. Callbacks hold the
 * window and the spelling screen weakly, since either may be gone when they run, but they hold the
 * settings by plain reference, so the settings must outlive the menu.
 */
#include "ui/DemoStack.h"

#include "data/Paths.h"
#include "data/Settings.h"
#include "data/Unicode.h"
#include "data/WordData.h"
#include "platform/Dispatch.h"
#include "platform/Notifications.h"
#include "platform/desktop/PortalAppearance.h"
#include "platform/desktop/QtDispatch.h"
#include "platform/desktop/SdlAudioBackend.h"
#include "platform/desktop/SpeechSetup.h"
#include "speech/Audio.h"
#include "speech/CharacterNames.h"
#include "speech/Speaker.h"
#include "speech/Spelling.h"
#include "ui/BoardView.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"
#include "ui/TextPromptScreen.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <QApplication>
#include <QPointer>
#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace DemoStack {

namespace {

// A short spelling drill on the word board: hear a word, type it, Return.
class SpellWordScreen : public Screen {
public:
    SpellWordScreen()
        : Screen("Spell a Word") {
        detail = "Type each word you hear, then press Return.";
        footer = "Return: check   Escape: back";
        music = MusicChoice::keep();
    }

    // board_ is null until makeView has run and becomes null again if the widget is deleted, hence
    // the test here and in applyTheme.
    QWidget* firstResponder() override { return board_ ? board_->surface : nullptr; }
    void applyTheme() override {
        if (board_)
            board_->restyle();
    }
    void announceArrival(bool first) override {
        Screen::announceArrival(first);
        // Spoken after the base class has made its own announcement. The word comes from index_,
        // so arriving again later in the drill names the word the user has reached.
        Speaker::shared().announce("The word is " + word() + ".", false);
    }

protected:
    QWidget* makeView() override {
        // The board is made without a parent and returned to the caller; board_ merely watches it
        // and does not own it.
        board_ = new BoardView("Your spelling");
        board_->setLine(board_->heading,
                        "Word " + std::to_string(index_ + 1) + " of " + std::to_string(words.size()));
        board_->setLine(board_->puzzle, word());
        board_->setLine(board_->info, "Listen, type the word, and press Return.");
        board_->surface->maxLength = 30;
        // The handlers are attached here and not in the constructor, because weak_from_this()
        // yields nothing until a shared_ptr owns the screen.
        board_->surface->onKey = weaklyKey();
        board_->surface->onCancel = weakly<SpellWordScreen>([](SpellWordScreen& s) { s.cancel(); });
        // This call also makes the bar visible, which a new BoardView keeps hidden.
        board_->setProgress(0, static_cast<double>(words.size()));
        return board_;
    }

private:
    static constexpr std::array<const char*, 5> words{"garden", "window", "friend", "yellow", "colour"};

    // The remainder keeps the lookup inside the list whatever index_ holds.
    std::string word() const { return words[index_ % words.size()]; }

    // Builds the key handler for the answer field. It holds the screen weakly, so the field's
    // callback does not keep the screen alive; once the screen is gone, or for keys other than
    // Return, it answers insert and check() is not run.
    std::function<KeyVerdict(const KeyPress&)> weaklyKey() {
        std::weak_ptr<Screen> weak = weak_from_this();
        return [weak](const KeyPress& press) {
            // The locked pointer also keeps the screen alive until check() has returned.
            auto self = std::static_pointer_cast<SpellWordScreen>(weak.lock());
            if (!self || !press.isReturn())
                return KeyVerdict::insert;
            self->check();
            return KeyVerdict::handled;
        };
    }

    // Judges the typed text in three steps: blank input only repeats the word, a wrong spelling
    // shows and speaks the right one, and a match moves on. Only a match changes correct_ or
    // index_, so the user can try the same word as often as needed. After "garden" both are 1, the
    // heading reads "Word 2 of 5" and the puzzle is "window".
    void check() {
        const std::string typed = board_->surface->text();
        if (Unicode::trimWhitespace(typed).empty()) {
            Speaker::shared().answer("Type the word first. The word is " + word() + ".");
            return;
        }
        if (!Spelling::matches(typed, word())) {
            Audio::shared().play("wrong");
            // The same sentence is shown and spoken, so the error line and the speech cannot
            // differ. The typed text stays in the field for correction.
            const std::string sentence =
                "Not quite. " + word() + " is spelled " + CharacterNames::spell(word()) + ".";
            board_->setLine(board_->error, sentence);
            Speaker::shared().answer(sentence);
            return;
        }
        Audio::shared().play("correct");
        ++correct_;
        board_->setProgress(correct_, static_cast<double>(words.size()));
        // Passing no text hides the error line left by an earlier wrong try.
        board_->setLine(board_->error, std::nullopt);
        // The return below comes before index_ is raised, so index_ stops at 4 and the heading
        // never goes past "Word 5 of 5".
        if (correct_ >= static_cast<int>(words.size())) {
            board_->setLine(board_->extra, "All five words spelled. Well done!");
            Speaker::shared().answer("Correct! All five words spelled. Well done! Press Escape to go back.");
            board_->surface->setText("");
            return;
        }
        ++index_;
        board_->surface->setText("");
        board_->setLine(board_->heading,
                        "Word " + std::to_string(index_ + 1) + " of " + std::to_string(words.size()));
        board_->setLine(board_->puzzle, word());
        Speaker::shared().answer("Correct! The next word is " + word() + ".");
    }

    QPointer<BoardView> board_;
    std::size_t index_ = 0;
    int correct_ = 0;
};

// Decides whether one typed character may be part of a name. Both the straight and the curly
// apostrophe pass. Otherwise the first code point decides, so a letter followed by a combining
// accent is accepted.
bool nameCharacter(const std::string& c) {
    if (c == " " || c == "-" || c == "'" || c == "\u2019")
        return true;
    int32_t i = 0;
    UChar32 cp = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(c.data()), i, static_cast<int32_t>(c.size()), cp);
    // U8_NEXT gives a negative value for malformed UTF-8, which is refused before the letter test.
    return cp >= 0 && u_isalpha(cp);
}

// Moves by places through a list of setting keys and wraps at both ends. A current value that is
// not in the list counts as the first key, so an unknown setting still leads to a valid one.
template <std::size_t N>
std::string step(const std::array<std::string_view, N>& keys, const std::string& current, std::int64_t by) {
    auto it = std::find(keys.begin(), keys.end(), current);
    const auto at = it == keys.end() ? 0 : static_cast<std::int64_t>(it - keys.begin());
    const auto n = static_cast<std::int64_t>(N);
    // In C++ the remainder of a negative number is negative, so n is added before the second
    // remainder: with three keys, going from 0 by -1 gives -1, then 2, the last key.
    return std::string(keys[static_cast<std::size_t>(((at + by) % n + n) % n)]);
}

} // namespace

std::shared_ptr<ListScreen> menu(Settings& settings, MainWindow& window) {
    // A guarded pointer, because the actions below can outlive the window; it turns null when the
    // window is destroyed.
    QPointer<MainWindow> w(&window);
    // The shared ending of every setting change. Callers alter the setting first, since this saves
    // it, restyles the window and then refreshes the row with the spoken sentence. Saving comes
    // before the window test, so the choice is kept even if the window is gone.
    auto applyAndSay = [w, &settings](std::int64_t row, const std::string& sentence) {
        settings.save();
        if (!w)
            return;
        w->applyTheme();
        Notifications::post(tvThemeChanged);
        // The top screen need not be a list; the cast gives null for another kind and the refresh
        // is left out.
        if (auto* list = dynamic_cast<ListScreen*>(w->top()))
            list->refreshRow(row, sentence);
    };
    auto screen = std::make_shared<ListScreen>(
        "Tarvelo", std::string("Try the screens: a passage, a prompt and a word board."),
        [w, &settings, applyAndSay] {
            // The labels are worked out from the settings each time this function is called, so a
            // list built after a change shows the new values.
            const std::string scheme(Settings::schemeName(settings.colorScheme));
            const std::string size(Settings::fontSizeName(settings.fontSize));
            const bool moving = settings.animations;
            return std::vector<ListItem>{
                {.label = "About Tarvelo",
                 .action =
                     [w] {
                         if (w)
                             w->push(std::make_shared<ReadingScreen>(
                                 "About Tarvelo",
                                 std::vector<std::string>{
                                     "Tarvelo teaches typing, spelling and vocabulary by ear.",
                                     "Everything it shows is spoken, and every spoken text is written on the "
                                     "status line at the foot of the window.",
                                     "",
                                     "Five word games train spelling and vocabulary.",
                                     "Fifty typing lessons guide your fingers key by key.",
                                     "A talking dictionary, a thesaurus and a journal with its own spell "
                                     "checker "
                                     "help you write.",
                                     "",
                                     "Use Up and Down to read line by line, R to hear it all again, and "
                                     "Return to "
                                     "go on.",
                                 }));
                     }},
                {.label = "Your Name",
                 .action =
                     [w] {
                         if (!w)
                             return;
                         w->push(std::make_shared<TextPromptScreen>(
                             "Your Name", "What should Tarvelo call you?", "Name:",
                             [w](const std::string& name) {
                                 // The name is only spoken back; nothing here stores it in the
                                 // settings.
                                 Speaker::shared().answer("Hello, " + name + ".");
                                 if (w)
                                     w->pop();
                             },
                             TextPromptOptions{.emptyMessage = "Please type your name.",
                                               .refusal =
                                                   "Names use letters, spaces, hyphens and apostrophes.",
                                               .allowed = nameCharacter}));
                     }},
                {.label = "Spell a Word",
                 .action =
                     [w] {
                         if (w)
                             w->push(std::make_shared<SpellWordScreen>());
                     }},
                {.label = "Colour scheme: " + scheme,
                 .adjust =
                     [&settings, applyAndSay](std::int64_t by) {
                         settings.colorScheme = step(Settings::schemes, settings.colorScheme, by);
                         settings.schemeChosen = true;
                         // 3 is this item's position in the list, counted from 0, as are 4 and 5
                         // in the items below. Adding, removing or moving an item above them means
                         // changing these numbers, or another row is refreshed.
                         applyAndSay(3, "Colour scheme: " +
                                            std::string(Settings::schemeName(settings.colorScheme)));
                     },
                 .gapBefore = true,
                 .hint = "Left and Right change the colours."},
                {.label = "Text size: " + size,
                 .adjust =
                     [&settings, applyAndSay](std::int64_t by) {
                         settings.fontSize = step(Settings::fontSizes, settings.fontSize, by);
                         applyAndSay(4,
                                     "Text size: " + std::string(Settings::fontSizeName(settings.fontSize)));
                     },
                 .hint = "Left and Right change the size of all text."},
                {.label = std::string("Moving letters: ") + (moving ? "On" : "Off"),
                 .action =
                     [&settings, applyAndSay] {
                         // The value is flipped before the sentence is put together, so the speech
                         // names the new state.
                         settings.animations = !settings.animations;
                         settings.animationsChosen = true;
                         applyAndSay(5,
                                     std::string("Moving letters ") + (settings.animations ? "on." : "off."));
                     },
                 .hint = "The faint letters drifting behind the text."},
                {.label = "Quit", .action = [] { QApplication::quit(); }, .gapBefore = true},
            };
        });
    return screen;
}

// Wires the parts together in an order that matters: a service gets its settings or backend before
// the window that relies on it exists. The calls after the event loop undo the theme's links while
// the window is still there.
int run() {
    // Qt derives application-specific folders from these two names, so they are set before the
    // settings are loaded.
    QCoreApplication::setOrganizationName(QStringLiteral("Tarvelo"));
    QCoreApplication::setApplicationName(QStringLiteral("Tarvelo"));
    Dispatch::install(std::make_shared<QtDispatch>());

    // Being static, the settings can be used in the lambdas below without a capture, and they
    // remain valid after run() returns for any service that still holds one of those lambdas.
    static Settings settings;
    settings.load();
    WordData::shared().loadSmall();

    SpeechSetup::install();
    Speaker::shared().useSettings([]() -> Settings& { return settings; });
    Speaker::shared().startWatching();
    Audio::shared().use(std::make_shared<platform::desktop::SdlAudioBackend>());
    Audio::shared().useSettings([]() -> const Settings& { return settings; });
    Audio::shared().loadEffects();

    auto appearance = std::make_shared<PortalAppearance>();
    // Set before the window is made, so that a widget which reads the theme while it is being
    // built finds both sources in place.
    Theme::useSettings([]() -> const Settings& { return settings; });
    Theme::useAppearance(appearance);

    MainWindow window;
    QPointer<MainWindow> w(&window);
    // Lets a change in the desktop's appearance restyle the open window.
    appearance->onChange = [w] {
        if (w)
            w->applyTheme();
    };
    window.show();
    window.setRoot(menu(settings, window));
    // An error from loading is kept until now, when there is a window up to go with the
    // announcement.
    if (settings.loadError)
        Speaker::shared().announce(*settings.loadError, false);

    const int code = QApplication::exec();
    // exec() has returned but the window is a local object that still exists, so its frame can be
    // saved here.
    window.saveFrame();
    // The callback is dropped and the theme lets go of the appearance before the window is
    // destroyed at the end of this function.
    appearance->onChange = nullptr;
    Theme::useAppearance(nullptr);
    return code;
}

} // namespace DemoStack
