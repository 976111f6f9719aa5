#include "app/Startup.h"

#include "app/App.h"
#include "app/AppDelegate.h"
#include "app/Areas.h"
#include "app/NameFilter.h"
#include "app/NoEscapeList.h"
#include "app/Shell.h"
#include "app/ShellRows.h"
#include "app/TitleScreen.h"
#include "app/WelcomeScreen.h"
#include "data/CrashLog.h"
#include "data/Unicode.h"
#include "platform/Dispatch.h"
#include "platform/PlatformWords.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"
#include "ui/TextPromptScreen.h"

#include <QPointer>
#include <QSettings>

using ShellRows::row;

namespace Startup {

namespace {

std::string str(std::string_view s) {
    return std::string(s);
}

void answer(const std::string& text) {
    Speaker::shared().answer(text, true);
}

MainWindow* window() {
    return App::shared().window;
}

// Steps that come later (after the title, the name, the welcome) do not run under the goodbye.
bool quitting() {
    const AppDelegate* delegate = AppDelegate::shared();
    return delegate && delegate->quitting;
}

void replaceTop(std::shared_ptr<Screen> screen) {
    if (MainWindow* w = window())
        w->replaceTop(std::move(screen));
}

void afterSpeech(MainWindow& w, const std::vector<std::string>& problems, bool crashed) {
    if (App::shared().profile.hasName()) {
        welcome(w, problems, crashed);
        return;
    }
    QPointer<MainWindow> held(&w);
    auto question = firstTimeSetup([held, problems, crashed] {
        if (held)
            welcome(*held, problems, crashed);
    });
    // Behind the sentence about the speech output, not over it.
    question->queueArrival = true;
    replaceTop(question);
}

void afterTitle(MainWindow& w, const std::vector<std::string>& problems, bool crashed) {
    if (quitting())
        return;
    Areas::sendQueuedFeedback();
    auto& app = App::shared();
    auto& speaker = Speaker::shared();
    if (!app.settings.speechModeChosen()) {
        if (speaker.voiceOverRunning) {
            QPointer<MainWindow> held(&w);
            replaceTop(Shell::speechChooser(true, [held, problems, crashed] {
                if (held)
                    afterSpeech(*held, problems, crashed);
            }));
            return;
        }
        speaker.setOutput(Speaker::Output::macVoice);
        app.saveSettings();
        answer("Only one speech output is available: " + str(PlatformWords::systemVoice) + ". If you use " +
               str(PlatformWords::screenReader) + ", turn it on and choose Speech Output in Options.");
    }
    afterSpeech(w, problems, crashed);
}

const char* const schemeOptions[] = {
    "Default. Dark blue background with white text.",
    "Dark. Black background with grey text.",
    "Light. Light grey background with dark text.",
    "High contrast. Black background with bright yellow, white and cyan text.",
    "Match System. Dark or light, following your computer.",
};

std::shared_ptr<ListScreen> schemeChooser(std::function<void()> then) {
    std::vector<std::string> options(std::begin(schemeOptions), std::end(schemeOptions));
    auto set = [](std::int64_t i) {
        auto& s = App::shared().settings;
        s.colorScheme = str(Settings::schemes[static_cast<std::size_t>(i)]);
        s.schemeChosen = true;
    };
    auto chooser = Shell::lookChoice(
        "Color Scheme", options, App::shared().settings.schemeIndex(), set, [then](std::int64_t) {
            answer("Color scheme set to " +
                   Unicode::lower(Settings::schemeName(App::shared().settings.colorScheme)) +
                   ". Visual settings saved! You can change these anytime in the Options menu.");
            // At once: the next screen takes the chooser's place before the question
            // below it could be shown, and said, again.
            then();
        });
    chooser->detail = "Use Up and Down arrows to change scheme. Press Return to confirm.";
    return chooser;
}

} // namespace

void begin(MainWindow& w, std::vector<std::string> problems, bool crashedLastTime) {
    QPointer<MainWindow> held(&w);
    w.setRoot(std::make_shared<TitleScreen>([held, problems, crashedLastTime] {
        // What follows the title plays the other effects, and the user's sound
        // files that do not play are known once they have all been read.
        auto next = [held, problems, crashedLastTime]() mutable {
            if (auto sentence = Audio::shared().brokenOverridesSentence())
                problems.push_back(*sentence);
            if (held)
                afterTitle(*held, problems, crashedLastTime);
        };
        if (AppDelegate* delegate = AppDelegate::shared())
            delegate->whenEffectsRead(std::move(next));
        else
            next();
    }));
}

std::shared_ptr<ListScreen> firstTimeSetup(std::function<void()> then) {
    // Only ever after a spoken answer, which the prompt waits for. The whole
    // stack goes: the question, and the chooser when the visual setup led here.
    auto toName = [then] {
        auto prompt = namePrompt(then);
        prompt->queueArrival = true;
        if (MainWindow* w = window())
            w->setRoot(prompt);
    };
    auto question = std::make_shared<ListScreen>(
        "First Time Setup",
        std::string(
            "Welcome to Tarvelo! Before we begin, would you like to adjust visual settings for low vision? "
            "Press Y for yes, or N to skip."),
        MusicChoice::keep(), [toName] {
            return std::vector<ListItem>{
                row("Yes, adjust visual settings", [toName] { visualSetup(toName); }),
                row("No, skip",
                    [toName] {
                        answer("Skipping visual settings.");
                        toName();
                    }),
            };
        });
    question->hotkeys["y"] = [] {};
    question->hotkeys["n"] = [] {};
    // Escape means No; the wrapped list lives as long as the question does.
    return std::make_shared<NoEscapeList>(question, [question] { question->activate(1); });
}

void visualSetup(std::function<void()> then) {
    auto chooser = Shell::fontSizeChooser([then] {
        // In the chooser's place at once, so the question below is not said again
        // in between; the scheme chooser waits for the answer.
        auto next = schemeChooser(then);
        next->queueArrival = true;
        replaceTop(next);
    });
    chooser->detail = "Use Up and Down arrows to change size. Press Return to confirm.";
    if (MainWindow* w = window())
        w->push(chooser);
}

std::shared_ptr<TextPromptScreen> namePrompt(std::function<void()> then) {
    TextPromptScreen::Options options;
    options.emptyMessage = "Please type your name.";
    options.refusal = "Letters, spaces, apostrophes and hyphens only.";
    options.allowed = isNameCharacter;
    auto prompt = std::make_shared<TextPromptScreen>("What's your name?",
                                                     "Before we begin, please tell me your name. Type your "
                                                     "name and press Return, or press Escape to quit.",
                                                     "Your name:", nullptr, std::move(options));
    std::weak_ptr<TextPromptScreen> weak = prompt;
    auto submitted = std::make_shared<bool>(false);
    prompt->onSubmit = [then, submitted](const std::string& typed) {
        // A second Return while the welcome is being said must not run the next step twice.
        if (*submitted)
            return;
        *submitted = true;
        auto& app = App::shared();
        app.profile.setName(typed);
        Audio::shared().play("correct");
        answer("Welcome, " + app.profile.displayName() + "! Great to meet you!");
        Dispatch::after(0.6, then);
    };
    prompt->onCancel = [weak] {
        Shell::confirm("Quit Tarvelo?", [weak](bool yes) {
            if (yes) {
                Shell::terminate();
                return;
            }
            if (auto self = weak.lock())
                self->didAppear();
        });
    };
    return prompt;
}

std::vector<std::string> welcomeLines(const std::vector<std::string>& problems, bool crashedLastTime) {
    std::vector<std::string> lines;
    if (crashedLastTime)
        lines.push_back(CrashLog::notice());
    lines.insert(lines.end(), problems.begin(), problems.end());
    lines.push_back("Welcome, " + App::shared().profile.displayName() +
                    "! Press Return to continue to the menu.");
    return lines;
}

void welcome(MainWindow& w, const std::vector<std::string>& problems, bool crashedLastTime) {
    if (quitting())
        return;
    QPointer<MainWindow> held(&w);
    auto screen = std::make_shared<WelcomeScreen>("Tarvelo", welcomeLines(problems, crashedLastTime), [held] {
        if (held)
            toMainMenu(*held);
    });
    // The greeting or the note said just before is heard to its end.
    screen->queueArrival = true;
    w.setRoot(screen);
}

void toMainMenu(MainWindow& w) {
    if (quitting())
        return;
    warnAboutFunctionKeys();
    auto& speaker = Speaker::shared();
    if (speaker.voiceOverRunning &&
        App::shared().settings.speechMode == Speaker::modeValue(Speaker::Output::macVoice))
        App::shared().mainMenuNotices.push_back(str(PlatformWords::screenReader) + " is running. " +
                                                KeyMap::say(Command::switchOutput, false) + " switches to " +
                                                str(PlatformWords::screenReader) + ".");
    w.setRoot(Shell::mainMenu());
    Areas::backgroundUpdateCheck();
}

void warnAboutFunctionKeys() {
    // The other editions tell about a system setting that makes F keys need Fn;
    // Linux has no such setting to read, so only the note that the user was
    // considered is kept, and no tip is queued.
    QSettings defaults;
    if (defaults.value(QStringLiteral("toldAboutFnKeys")).toBool())
        return;
    defaults.setValue(QStringLiteral("toldAboutFnKeys"), true);
}

} // namespace Startup
