/*
 * Holds the state that lasts for the whole run and connects the saved stores, speech, sound and
 * the window. Loading fills the settings, scores, session and profile at the start, and shutdown
 * closes the session and saves once at the end. Finished games, saved games, menu returns and
 * milestones put newly earned achievements in a queue, which is shown as a chain of notices once
 * the top screen is not busy and speech has ended. Delayed callbacks hold a weak pointer to life_
 * and do nothing when it has expired.
 */
#include "app/App.h"

#include "app/AppDelegate.h"
#include "app/Areas.h"
#include "data/CrashLog.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/WordData.h"
#include "platform/Dispatch.h"
#include "platform/Notifications.h"
#include "speech/Audio.h"
#include "speech/LearnedFilter.h"
#include "speech/Speaker.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"
#include "ui/Screen.h"
#include "ui/ScreenHost.h"
#include "ui/Theme.h"

#include <QTextBoundaryFinder>
#include <QTimer>
#include <algorithm>

namespace {

// User-perceived characters, as the answer's speaking time counts them.
int characterCount(std::string_view text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s);
    int n = 0;
    // toNextBoundary returns -1 at the end, so an empty text counts 0. A letter followed by a
    // combining accent is one step and counts 1.
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

// What the window and its screens need of the application.
class AppScreenHost : public ScreenHost {
public:
    void playMusic(const Screen& screen) override { App::shared().playMusic(screen); }
    void backAtMenu() override { App::shared().backAtMenu(); }
    bool quitting() const override { return App::shared().quitting(); }
};

} // namespace

App& App::shared() {
    static App app;
    return app;
}

// The lambdas look the app up when they are called, not here. None of them may run before this
// constructor returns, because entering shared() again while its static is being built is
// undefined behaviour.
App::App() {
    Speaker::shared().useSettings([]() -> Settings& { return App::shared().settings; });
    Audio::shared().useSettings([]() -> const Settings& { return App::shared().settings; });
    Theme::useSettings([]() -> const Settings& { return App::shared().settings; });
    ScreenHost::install(std::make_shared<AppScreenHost>());
}

App::~App() = default;

Speaker& App::speaker() const {
    return Speaker::shared();
}

Audio& App::audio() const {
    return Audio::shared();
}

// load() passes this list to the removal of leftover copies, so a new user file has to be named
// here or in Areas to be covered by it.
std::vector<std::string> App::userFiles() {
    std::vector<std::string> names;
    for (std::string_view name :
         {Paths::settingsFile, Paths::scoresFile, Paths::sessionFile, Paths::profileFile, Paths::journalFile,
          Paths::draftFile, Paths::personalWordsFile, Paths::dictionaryCacheFile, LearnedFilter::fileName})
        names.emplace_back(name);
    for (auto& name : Areas::userFiles())
        names.push_back(std::move(name));
    return names;
}

std::vector<std::string> App::load() {
    try {
        Paths::ensureDataDir();
    } catch (const std::exception&) {
        // Each store's load reports what it meets.
    }
    // Whole copies of the journal and other files would otherwise gather
    // there, keeping what the user has since deleted. Nothing writes yet.
    SafeJSON::removeLeftovers(Paths::dataDir(), userFiles());
    settings.load();
    scores.load();
    session.load();
    profile.load();

    // Play time carried over from the other edition is copied once: afterwards the session's total is not 0.
    if (profile.totalPlayTime > 0 && session.totalSessionTime == 0) {
        session.totalSessionTime = profile.totalPlayTime;
        session.save();
    }

    std::vector<std::string> messages;
    for (const auto* error : {&settings.loadError, &scores.loadError, &session.loadError, &profile.loadError})
        if (*error)
            messages.push_back(**error);
    // One warning stands for all four stores, however many cannot save, and it follows their own
    // error messages. An empty result means there is nothing to tell the user.
    if (!settings.canSave || !scores.canSave || !session.canSave || !profile.canSave)
        messages.emplace_back("Your progress will not be saved this session.");
    return messages;
}

void App::saveSettings() {
    if (!settings.save() && settings.lastSaveError)
        speaker().announce(*settings.lastSaveError, false);
}

void App::applyTheme() {
    if (window)
        window->applyTheme();
    // Posted after the window has its new theme, and also when there is no window yet.
    Notifications::post(tvThemeChanged);
}

void App::playMusic(const Screen& screen) {
    switch (screen.music.kind) {
    case MusicChoice::Kind::bed:
        audio().playMusic(screen.music.name);
        break;
    case MusicChoice::Kind::menu:
        audio().playMusic("menu_music");
        break;
    case MusicChoice::Kind::silence:
        audio().stopMusic(true);
        break;
    // Whatever is playing goes on. Achievement notices ask for this, so they do not interrupt the
    // music of the screen below.
    case MusicChoice::Kind::keep:
        break;
    }
}

void App::shutdown() {
    if (shutDown_)
        return;
    // Set before the work starts, so a second call, even one made from within the steps below,
    // returns at once.
    shutDown_ = true;
    // Every saved game's writer finishes before the process goes.
    Areas::finishSaving();
    // Adding this session's time twice would inflate the lifetime total.
    session.endSession();
    profile.save();
    if (window)
        window->saveFrame();
    CrashLog::cleanExit();
}

// --- Commands ------------------------------------------------------------------

void App::perform(Command command) {
    // The top screen has first claim on a command. Only when it returns false, or there is no
    // window or screen, does the command fall through to the global action.
    if (window) {
        if (Screen* top = window->top(); top && top->handle(command))
            return;
    }
    globalAction(command);
}

void App::globalAnswer(std::string_view text) {
    speaker().answer(text, true);
    if (window) {
        // The top screen is told how long the answer should take to speak: a fixed 1.8 plus 0.05
        // for each character, so 20 characters give 2.8.
        if (Screen* top = window->top())
            top->globalAnswerSpoken(1.8 + 0.05 * static_cast<double>(characterCount(text)));
    }
}

// Speaks like globalAnswer but does not tell the top screen about it.
void App::plainAnswer(std::string_view text) {
    speaker().answer(text, true);
}

bool App::isEnabled(Command) const {
    // A command that does not apply where the user is says so instead of being dimmed.
    return true;
}

// --- Achievements, milestones and notices ---------------------------------------

void App::gameFinished(std::string_view key, int correct, int wrong) {
    session.recordGamePlayed(key);
    // At least one correct answer is required, so a game left at 0 right and 0 wrong does not
    // count as perfect.
    if (correct >= 1 && wrong == 0)
        hadPerfectGame = true;
    session.updateStreak(scores.bestStreak);
    // Comes last because stats() reads the played game, the perfect flag and the streak that were
    // just updated.
    queueNewAchievements();
}

// Brings the streak and achievements up to date without recording the game as played.
void App::gameSaved() {
    session.updateStreak(scores.bestStreak);
    queueNewAchievements();
}

Achievements::Stats App::stats() const {
    Achievements::Stats s;
    s.totalWords = session.totalWords;
    // Session and scores each keep a best streak, and the larger counts: 12 and 15 give 15.
    s.bestStreak = std::max(session.bestStreak, scores.bestStreak);
    s.lessons = session.lessonsCompleted;
    s.bestChain = session.bestChain;
    s.lookups = session.dictionaryLookups;
    s.bestWPM = session.bestWPM;
    s.perfectGame = hadPerfectGame;
    s.sessionAccuracy = session.sessionAccuracy();
    s.sessionWords = static_cast<std::int64_t>(session.wordsEncountered.size());
    s.allGames = session.allGamesPlayed();
    s.sessionMinutes = session.sessionSeconds() / 60;
    return s;
}

// Can be called as often as progress may have changed: keys already in the session's achievements
// are skipped, and a key is queued only when unlock returns true.
void App::queueNewAchievements() {
    for (const auto& key : Achievements::earned(stats())) {
        if (std::find(session.achievements.begin(), session.achievements.end(), key) !=
            session.achievements.end())
            continue;
        if (session.unlock(key))
            pendingAchievements.push_back(key);
    }
}

void App::showPendingAchievements() {
    // One notice on the stack is enough, since it fetches its own successor. When a check here
    // fails the queue is left as it is, and a later call tries again.
    if (!window || quitting() || pendingAchievements.empty() || noticeOnStack())
        return;
    if (Screen* top = window->top(); top && top->isBusy)
        return;
    // A notice that comes while the screen reader still reads the screen
    // below changes the list under it, and the screen is left half said.
    if (speaker().stillSpeaking()) {
        // Only one callback waits at a time, otherwise each timer tick during a long speech would
        // add another.
        if (noticeWaiting_)
            return;
        noticeWaiting_ = true;
        std::weak_ptr<int> alive = life_;
        speaker().whenHeard(noticeWait, [alive] {
            if (!alive.lock())
                return;
            // Cleared before the retry, so that the retry can register a new wait if something is
            // being spoken again.
            App::shared().noticeWaiting_ = false;
            App::shared().showPendingAchievements();
        });
        return;
    }
    if (auto notice = nextNotice())
        window->push(std::move(notice));
}

std::shared_ptr<Screen> App::nextNotice() {
    if (quitting())
        return nullptr;
    while (!pendingAchievements.empty()) {
        const std::string key = pendingAchievements.front();
        // Removed before the definition is looked up, so a key without one is dropped and the loop
        // still ends.
        pendingAchievements.erase(pendingAchievements.begin());
        const auto def = Achievements::definition(key);
        if (!def)
            continue;
        audio().play("achievement_unlock");
        // Named in the first line: the title says what it is, the row which one.
        auto screen = std::make_shared<ReadingScreen>(
            "Achievement Unlocked!", std::vector<std::string>{def->name, def->desc, "Congratulations!"}, true,
            MusicChoice::keep());
        screen->queueArrival = true;
        std::weak_ptr<int> alive = life_;
        // Each notice asks for the next one through this function. With three keys queued, three
        // notices follow one another and the fourth call returns null, which ends the chain.
        screen->followedBy = [alive]() -> std::shared_ptr<Screen> {
            return alive.lock() ? App::shared().nextNotice() : nullptr;
        };
        notice_ = screen;
        return screen;
    }
    return nullptr;
}

bool App::noticeOnStack() const {
    // The reference is weak, so a notice that has been freed reads as null; one that still exists
    // but has left the window's stack does not count either.
    const auto notice = notice_.lock();
    return notice && window &&
           std::find(window->stack.begin(), window->stack.end(), notice) != window->stack.end();
}

bool App::quitting() const {
    // Without a delegate the app counts as not quitting.
    const AppDelegate* delegate = AppDelegate::shared();
    return delegate && delegate->quitting;
}

void App::backAtMenu() {
    if (quitting())
        return;
    // Achievements are queued at once but shown after the delay. The idle check then looks at
    // whatever screen is on top by that time.
    queueNewAchievements();
    std::weak_ptr<int> alive = life_;
    Dispatch::after(0.3, [alive] {
        if (alive.lock())
            App::shared().checkMilestones(true);
    });
}

void App::startTimers() {
    if (milestoneTimer)
        return;
    milestoneTimer = std::make_unique<QTimer>();
    // Checked every 20 seconds, so on an idle screen a milestone is announced at most about that
    // long after it is reached.
    milestoneTimer->setInterval(20000);
    std::weak_ptr<int> alive = life_;
    QObject::connect(milestoneTimer.get(), &QTimer::timeout, [alive] {
        if (alive.lock())
            App::shared().checkMilestones(true);
    });
    milestoneTimer->start();
}

void App::checkMilestones(bool onlyIfIdle) {
    if (quitting())
        return;
    if (onlyIfIdle) {
        if (!window)
            return;
        Screen* top = window->top();
        if (!top || top->isBusy)
            return;
    }
    const auto minutes = session.sessionSeconds() / 60;
    for (int milestone : milestones) {
        // Compares with "at least", not "exactly", so a milestone passed while a screen was busy
        // is caught by a later check. The set of fired milestones keeps each from being announced
        // twice.
        if (minutes < milestone || milestonesFired.contains(milestone))
            continue;
        milestonesFired.insert(milestone);
        audio().play(milestone == 30 ? "session_30min" : "session_60min");
        speaker().answer("You have been playing for " + std::to_string(milestone) + " minutes.", false);
        queueNewAchievements();
    }
    // Runs even when no milestone was due, which is how the timer and the return to the menu bring
    // up achievements still waiting in the queue.
    showPendingAchievements();
}
