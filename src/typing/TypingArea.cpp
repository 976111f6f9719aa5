/*
 * Builds the menus of the typing area, opens its practice screens and stores what they achieve. A
 * screen is pushed when Back should return to the list that opened it, and replaces the top when
 * that list is no longer wanted. Lessons go from section to lesson list, information, lesson and
 * completion menu; speed tests go from type to duration, test and results. Progress and best speed
 * live in the shared App, which the row builders read whenever they run.
 */
#include "typing/TypingArea.h"

#include "app/App.h"
#include "platform/desktop/XkbKeyboard.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "typing/FreeTypingScreen.h"
#include "typing/KeyboardFeedbackScreen.h"
#include "typing/LessonRun.h"
#include "typing/LessonScreen.h"
#include "typing/SentenceScreen.h"
#include "typing/SpeedResults.h"
#include "typing/SpeedTestScreen.h"
#include "typing/TypingList.h"
#include "typing/TypingPerform.h"
#include "typing/TypingResultsScreen.h"
#include "typing/TypingText.h"
#include "ui/Command.h"
#include "ui/KeyMap.h"
#include "ui/MainWindow.h"

#include <algorithm>
#include <cmath>

namespace TypingArea {

namespace {

// Takes a function that builds the rows, not the rows themselves, so the list can ask for them
// again. Both flags are set before the caller gets the screen and can open it.
std::shared_ptr<TypingList> list(std::string title, MusicChoice music, ListScreen::Build build,
                                 bool rebuildOnAppear = false, bool queueFirstArrival = false) {
    auto screen =
        std::make_shared<TypingList>(std::move(title), std::nullopt, std::move(music), std::move(build));
    screen->rebuildOnAppear = rebuildOnAppear;
    screen->queueFirstArrival = queueFirstArrival;
    return screen;
}

// Without a main window the request is dropped, as it is in pop() and replace().
void push(std::shared_ptr<Screen> screen) {
    if (MainWindow* w = window())
        w->push(std::move(screen));
}

void pop() {
    if (MainWindow* w = window())
        w->pop();
}

void replace(std::shared_ptr<Screen> screen) {
    if (MainWindow* w = window())
        w->replaceTop(std::move(screen));
}

ListItem back(const char* label = "Back") {
    return {.label = label, .action = [] { pop(); }};
}

// Uses find() so that asking about a lesson never practised gives none and adds no empty record.
std::optional<LessonProgress> stored(std::int64_t lessonId) {
    const auto& progress = App::shared().settings.typingProgress;
    if (auto it = progress.find(lessonId); it != progress.end())
        return it->second;
    return std::nullopt;
}

// Not-a-number and infinity become 0, which clamp alone would not do for a not-a-number. 300
// becomes 250 and -5 becomes 0, so a broken value cannot become a lasting record.
double clampedSpeed(double wpm) {
    return std::isfinite(wpm) ? std::clamp(wpm, 0.0, 250.0) : 0.0;
}

// The loop goes by reference, so the returned pointer leads into the table itself and outlives the
// loop. An unknown key gives null, which callers must test.
const TypingText::Section* sectionByKey(const std::string& key) {
    for (const auto& s : TypingText::sections)
        if (s.key == key)
            return &s;
    return nullptr;
}

std::vector<ListItem> typingMenuRows() {
    // The best speed and the lesson count are read on each call, so rebuilt rows show what was
    // achieved since the last time.
    const double best = App::shared().session.bestWPM;
    std::string speed = "Speed Test";
    if (best > 0)
        speed += " (Best: " + fmt0(best) + " WPM)";
    return {
        {.label = speed, .action = [] { push(speedTestTypeMenu()); }},
        {.label = "Keyboard Feedback", .action = [] { push(std::make_shared<KeyboardFeedbackScreen>()); }},
        {.label = "Lessons (" + std::to_string(App::shared().settings.lessonsCompleted()) + "/50)",
         .action = [] { push(sectionsMenu()); }},
        {.label = "Sentence Practice", .action = [] { push(sentenceLevels()); }},
        back(),
    };
}

} // namespace

// Needed once per program run. The flag is set before the work, so a call made during it returns
// at once. The command keys are spelled here so that the key hints in the lessons and tests name
// the keys the user really has to press.
void prepare() {
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    platform::desktop::XkbLiveKeyboard::install();
    TypingText::useCommandKeys(
        {KeyMap::spell(Command::repeatPrompt, false), KeyMap::spell(Command::spellSlowly, false)});
}

// May be null, so callers have to test it before use.
MainWindow* window() {
    return App::shared().window.data();
}

std::shared_ptr<Screen> typingMenu() {
    prepare();
    return list("Typing", MusicChoice::menu(), typingMenuRows, true);
}

// Choosing a type replaces this list, so Back in the duration list leads to the typing menu and
// not here again.
std::shared_ptr<Screen> speedTestTypeMenu() {
    return list("Speed Test Type", MusicChoice::menu(), [] {
        return std::vector<ListItem>{
            {.label = "Word Test - Type random words", .action = [] { replace(durationMenu(false)); }},
            {.label = "Free Typing - Type anything you want", .action = [] { replace(durationMenu(true)); }},
            back(),
        };
    });
}

std::shared_ptr<Screen> durationMenu(bool free) {
    return list("Speed Test Duration", MusicChoice::menu(), [free] {
        std::vector<ListItem> rows;
        // Starting a test replaces the list once more, and the results later replace the test, so
        // the stack stays one screen above the menu the whole way.
        for (const std::int64_t seconds : {30, 60, 120})
            rows.push_back({.label = std::to_string(seconds) + " seconds", .action = [free, seconds] {
                                if (free)
                                    replace(std::make_shared<FreeTypingScreen>(seconds));
                                else
                                    replace(std::make_shared<SpeedTestScreen>(seconds));
                            }});
        rows.push_back(back());
        return rows;
    });
}

std::shared_ptr<Screen> sectionsMenu() {
    return list(
        "Typing Lessons", MusicChoice::menu(),
        [] {
            const auto& progress = App::shared().settings.typingProgress;
            std::vector<ListItem> rows;
            for (const auto& section : TypingText::sections) {
                // Counts the finished lessons by id. Both ends belong to the section, hence the +
                // 1 in its size: 3 to 7 is 5 lessons. A lesson without a record, or with one not
                // yet completed, does not count.
                std::int64_t done = 0;
                for (auto id = section.first; id <= section.last; ++id)
                    if (auto it = progress.find(id); it != progress.end() && it->second.completed)
                        ++done;
                const auto size = section.last - section.first + 1;
                // The action keeps a copy of the key, and the section is looked up again when the
                // row is chosen.
                rows.push_back(
                    {.label = section.label + " [" + std::to_string(done) + "/" + std::to_string(size) + "]",
                     .action = [key = section.key] { push(lessonList(key)); }});
            }
            rows.push_back(back());
            return rows;
        },
        true);
}

std::shared_ptr<Screen> lessonList(const std::string& key) {
    // An unknown key opens the typing menu instead of failing.
    const TypingText::Section* section = sectionByKey(key);
    if (!section)
        return list("Typing", MusicChoice::menu(), typingMenuRows, true);
    return list(
        "Typing Lessons - " + section->label, MusicChoice::menu(),
        [first = section->first, last = section->last] {
            std::vector<ListItem> rows;
            for (const auto& lesson : WordData::shared().lessons)
                if (lesson.id >= first && lesson.id <= last)
                    rows.push_back(
                        {.label = lessonLabel(lesson), .action = [lesson] { push(preLesson(lesson)); }});
            rows.push_back(back());
            return rows;
        },
        true);
}

std::string lessonLabel(const Lesson& lesson) {
    std::string label = "Lesson " + std::to_string(lesson.id) + ": " + lesson.name;
    // The best figures appear just for a completed lesson; a stored but unfinished one is labelled
    // like a new one.
    if (const auto best = stored(lesson.id); best && best->completed)
        label += " (Best: " + fmt0(best->wpm) + " WPM, " + fmt0(best->accuracy) + "%)";
    return label;
}

// Beginning replaces this information list with the lesson, so when the lesson and its completion
// menu are done, Back leads to the lesson list.
std::shared_ptr<Screen> preLesson(const Lesson& lesson) {
    return list("Lesson " + std::to_string(lesson.id) + " - " + lesson.name, MusicChoice::silence(),
                [lesson] {
                    auto rows = preLessonItems(lesson);
                    rows.push_back(
                        {.label = "Begin Lesson", .action = [lesson] { begin(lesson); }, .gapBefore = true});
                    rows.push_back(back("Back to Menu"));
                    return rows;
                });
}

std::vector<ListItem> preLessonItems(const Lesson& lesson) {
    std::vector<ListItem> rows{
        {.label = "Lesson " + std::to_string(lesson.id) + ": " + lesson.name},
        {.label = "Description: " + lesson.description},
        {.label = TypingText::keysLine(lesson)},
        {.label = "Number of exercises: " + std::to_string(lesson.exercises.size())},
    };
    // Tips are optional. A lesson without them goes straight from its number of exercises to the
    // key hints.
    if (const auto tips = WordData::shared().tipSet(lesson.id)) {
        rows.push_back({.label = "Focus: " + tips->focus, .gapBefore = true});
        rows.push_back({.label = "Finger placement: " + tips->fingers});
        rows.push_back({.label = "TIPS AND ADVICE:", .gapBefore = true});
        for (std::size_t i = 0; i < tips->tips.size(); ++i)
            rows.push_back(
                {.label = "Tip " + std::to_string(i + 1) + ": " + TypingText::macTip(tips->tips[i])});
    }
    rows.push_back({.label = "DURING THE LESSON:", .gapBefore = true});
    rows.push_back({.label = TypingText::repeatKeys() + ": Repeat the current exercise"});
    rows.push_back({.label = TypingText::spellKeys() + ": Spell out slowly, one letter at a time"});
    rows.push_back({.label = "Escape: Exit the lesson"});
    return rows;
}

// Replaces the list on top with the lesson and hands over lessonFinished() as the step to take at
// its end.
void begin(const Lesson& lesson) {
    Audio::shared().play("game_start");
    Speaker::shared().answer("Starting lesson. Get ready!", true);
    replace(std::make_shared<LessonScreen>(lesson, [](LessonRun& run) { lessonFinished(run); }));
}

// Turns a finished lesson into speech, a stored record and the completion menu. The earlier record
// is read first because record() overwrites it, and the spoken results as well as the first-time
// test need the old one.
void lessonFinished(LessonRun& run) {
    const auto previous = stored(run.lesson.id);
    const bool firstTime = !previous || !previous->completed;
    TypingPerform::run(run.results(previous).outputs);
    record(run, previous, firstTime);
    // Built, with its own copy of the lesson, before the lesson's screen is replaced.
    auto complete = completionMenu(run.lesson);
    replace(std::move(complete));
}

void record(const LessonRun& run, const std::optional<LessonProgress>& previous, bool firstTime) {
    App& app = App::shared();
    // Stores the new result merged with the earlier one, and saves before the session's lesson
    // count goes up.
    app.settings.typingProgress[run.lesson.id] = run.merged(previous);
    app.saveSettings();
    // A lesson counts once, however often it is repeated.
    if (firstTime)
        app.session.incrementLessons();
    // The lesson keeps its own speed. The lifetime best and the speed
    // achievements come from typing words and sentences: a drill of two keys
    // (F and J, over and over) is far quicker than any text and would set a
    // record that no word test could reach.
    app.queueNewAchievements();
}

// The lesson's results are spoken just before this opens, so the list is asked to queue its first
// announcement and the music is left as it is.
std::shared_ptr<Screen> completionMenu(const Lesson& after) {
    return list(
        "Lesson Complete", MusicChoice::keep(),
        [after] {
            return std::vector<ListItem>{
                {.label = "Next Lesson", .action = [after] { nextLesson(after); }},
                {.label = "Repeat Lesson", .action = [after] { replace(preLesson(after)); }},
                back("Back to Lesson Menu"),
            };
        },
        false, true);
}

// Moves on by id. After the last lesson it says so and pops the completion menu; within a section
// it replaces that menu with the next lesson's information. At a section border the lesson list
// below is exchanged as well, so that Back shows the section the new lesson belongs to.
void nextLesson(const Lesson& after) {
    const auto next = WordData::shared().lesson(after.id + 1);
    if (!next) {
        Speaker::shared().answer("That was the last lesson. Well done!", true);
        pop();
        return;
    }
    const auto oldSection = TypingText::section(after.id);
    const auto newSection = TypingText::section(next->id);
    MainWindow* w = window();
    // Both sides are optional indexes, so an old lesson without a section also counts as a change
    // when the next one has a section.
    if (newSection && newSection != oldSection) {
        const auto& section = TypingText::sections[*newSection];
        Speaker::shared().answer("That was the last lesson in this section. Lesson " +
                                     std::to_string(next->id) + " begins " + section.label + ".",
                                 true);
        // The conditional gives a copy, which the reference keeps alive. Without a window it is
        // empty, the size test fails, and w is not used below.
        const auto& stack = w ? w->stack : std::vector<std::shared_ptr<Screen>>{};
        // The completion menu is on top, so the lesson list is the second from the end. It is
        // recognised by the start of its title, which has to stay the same as the one lessonList()
        // builds.
        if (stack.size() >= 2 && stack[stack.size() - 2]->title.starts_with("Typing Lessons - ")) {
            // The lists swapped below are not announced; only the lesson's information speaks.
            const bool wasMuted = Speaker::muted.exchange(true);
            // A stack ending in old lesson list, completion menu becomes one ending in new lesson
            // list, information. The pop has to come first, or the new list would replace the
            // completion menu and leave the old list below it.
            w->pop();
            w->replaceTop(lessonList(section.key));
            // Puts back the earlier state and does not simply unmute, in case speech was already
            // muted before.
            Speaker::muted = wasMuted;
            auto info = preLesson(*next);
            // The cast holds because preLesson() gets its screen from list(), which makes a
            // TypingList. The flag is set before the push, so the section message and the
            // information follow each other.
            static_cast<TypingList&>(*info).queueFirstArrival = true;
            w->push(std::move(info));
            return;
        }
    }
    replace(preLesson(*next));
}

std::shared_ptr<Screen> sentenceLevels() {
    return list("Sentence Practice", MusicChoice::menu(), [] {
        std::vector<ListItem> rows;
        const auto& levels = WordData::shared().sentenceLevels;
        // The action keeps the level's index, and sentenceIntro() looks the level up when the row
        // is chosen.
        for (std::size_t i = 0; i < levels.size(); ++i)
            rows.push_back({.label = levels[i].name + " - " + levels[i].description,
                            .action = [i] { replace(sentenceIntro(i)); }});
        rows.push_back(back());
        return rows;
    });
}

std::shared_ptr<Screen> sentenceIntro(std::size_t index) {
    const auto& levels = WordData::shared().sentenceLevels;
    // An index outside the data gives an empty level, so a list still opens, with 0 sentences. The
    // level is copied into the row builder and from there into the Begin action.
    const SentenceLevel level = index < levels.size() ? levels[index] : SentenceLevel{};
    return list("Sentence Practice - " + level.name, MusicChoice::silence(), [level] {
        const auto size = WordData::shared().sentenceSessionSize;
        // Shows what the session will really hold, as the run cuts the level to the same size: a
        // size of 10 with 7 sentences in the level shows 7.
        auto rows = sentenceIntroItems(
            level, std::min<std::int64_t>(size, static_cast<std::int64_t>(level.sentences.size())));
        rows.push_back(
            {.label = "Begin",
             .action =
                 [level, size] {
                     Audio::shared().play("game_start");
                     Speaker::shared().answer("Starting sentence practice. Get ready!", true);
                     replace(std::make_shared<SentenceScreen>(std::make_shared<SentenceRun>(level, size)));
                 },
             .gapBefore = true});
        rows.push_back(back());
        return rows;
    });
}

std::vector<ListItem> sentenceIntroItems(const SentenceLevel& level, std::int64_t count) {
    return {
        {.label = "Level: " + level.name},
        {.label = level.description},
        {.label = "Sentences: " + std::to_string(count)},
        {.label = "Type each sentence exactly as it is read to you.", .gapBefore = true},
        {.label = "A wrong key plays a quiet tone and spells out the word you are on."},
        {.label = "You cannot move past a wrong key, so take your time."},
        {.label = TypingText::repeatKeys() + ": read the sentence again", .gapBefore = true},
        {.label = TypingText::spellKeys() + ": spell the word you are on"},
        {.label = "Escape: finish early"},
    };
}

// Shows the results of either test in place of the test screen. With feedsBest the speed may raise
// the lifetime best; without it the record is left alone and a note says why.
void showSpeedResults(const std::string& summary, double wpm, std::int64_t words,
                      std::optional<double> accuracy, std::int64_t duration, bool feedsBest) {
    App& app = App::shared();
    bool newBest = false;
    if (feedsBest) {
        // The record gets the clamped speed, while the results show the measured one. It is
        // updated before the lines are made, so the best speed listed already includes this test.
        newBest = app.session.updateWPM(clampedSpeed(wpm));
        app.queueNewAchievements();
        if (newBest)
            Audio::shared().play("wpm_milestone");
    }
    auto lines = SpeedResults::lines(wpm, words, accuracy, duration, newBest, app.session.bestWPM);
    // The note goes in front of the last line, next to the best speed it explains. The size test
    // keeps end() - 1 from being used on a list too short for it.
    if (!feedsBest)
        lines.insert(lines.size() < 2 ? lines.begin() : lines.end() - 1, SpeedResults::freeTypingNote);
    replace(std::make_shared<TypingResultsScreen>("Speed Test Results", summary, std::move(lines)));
}

bool recordWPM(double wpm, const std::string&) {
    App& app = App::shared();
    // The result tells whether the best speed went up. Achievements are queued after the update,
    // so they can take the new best into account.
    const bool raised = app.session.updateWPM(clampedSpeed(wpm));
    app.queueNewAchievements();
    return raised;
}

} // namespace TypingArea
