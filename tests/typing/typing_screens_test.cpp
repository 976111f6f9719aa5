// The typing screens and menus on a real main window, driven by key presses
// with a manual clock and a manual main queue.
#include "ShellFixture.h"
#include "app/Areas.h"
#include "data/Paths.h"
#include "platform/KeyEvent.h"
#include "platform/KeyboardLayout.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/RecordingAudioBackend.h"
#include "platform/SpeechRecorder.h"
#include "platform/desktop/XkbKeyboard.h"
#include "selftest/TypingTests.h"
#include "speech/Audio.h"
#include "typing/FreeTypingScreen.h"
#include "typing/KeyGuidance.h"
#include "typing/KeyboardFeedbackScreen.h"
#include "typing/LessonScreen.h"
#include "typing/SentenceScreen.h"
#include "typing/SpeedTestScreen.h"
#include "typing/TypingArea.h"
#include "typing/TypingList.h"
#include "typing/TypingResultsScreen.h"
#include "typing/TypingText.h"
#include "ui/BoardView.h"
#include "ui/ReadingScreen.h"
#include "ui/ThemedLabel.h"
#include "ui/TypingSurface.h"

#include <filesystem>
#include <fstream>

namespace {

namespace K = platform::KeyCode;
using platform::KeyEvent;

// Puts the arguments in the order the tests need them: base comes last here but second in
// TypingTests::event. Leaving it out passes no base at all, which is not the same as the explicit
// empty one that the tests of keys without characters pass.
KeyPress press(const std::string& chars, std::uint16_t code, std::uint32_t mods = 0, bool repeat = false,
               std::optional<std::string> base = std::nullopt) {
    return TypingTests::event(chars, base, mods, code, repeat);
}

// Builds the event for a modifier going down or up. The direction is in modifierPressed, not in
// the type, which is the same both ways; the flags are given separately and default to none.
KeyEvent modifier(std::uint16_t code, bool down, std::uint32_t flags = 0) {
    KeyEvent e;
    e.type = KeyEvent::Type::flagsChanged;
    e.keyCode = code;
    e.modifierPressed = down;
    e.modifierFlags = flags;
    return e;
}

// Adds a recording sound output to the shell fixture, with helpers to read what was played, choose
// list rows by label and type a lesson through. Two kinds of time are in play: dispatch moves the
// delayed steps on the main queue, such as a countdown, while a screen's own clock member measures
// typing. Moving one does not move the other, so tests of timed screens set both.
class TypingScreensTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Stand-in effects the recording output can tell apart.
        std::filesystem::create_directories(Paths::soundsDir());
        // Each file carries its own name as content, which gives the recorded voices the labels
        // that playedSound compares with. The stream is a temporary, so each file is closed, and
        // its text written out, before the next begins.
        for (const char* name : {"letter_type",       "letter_delete", "menu_back",     "menu_select",
                                 "game_start",        "wrong",         "correct",       "lesson_complete",
                                 "lesson_perfect",    "high_score",    "countdown",     "countdown_go",
                                 "game_over",         "wpm_milestone", "time_warning",  "time_critical",
                                 "victory_fanfare",   "lesson_good",   "word_mastered", "streak_3",
                                 "typing_test_music", "lesson_music"})
            std::ofstream(Paths::soundsDir() + "/" + name + ".wav") << "AUDIO 0.1 " << name;
        sound = std::make_shared<platform::RecordingAudioBackend>();
        Audio::silent = false;
        Audio::shared().use(sound);
        // As at launch, the effects (the stand-ins above among them) are read before the first sound.
        Audio::shared().loadEffects();
        // Runs what set-up has queued so far, so that it does not turn up in the middle of a
        // test's own timing.
        dispatch->runPending();
        TypingArea::prepare();
        // The key places are shared by the process and one test below replaces them, so each test
        // starts again from the US table.
        KeyGuidance::setCurrent(KeyGuidance(KeyGuidance::usPlaces(), "xkb:us", false));
    }

    void TearDown() override {
        // The music is stopped while this test's recorder is still in place; then a fresh one
        // takes over, so the shared Audio lets go of this one. The base class is torn down last,
        // the reverse of SetUp.
        Audio::shared().stopMusic(false);
        Audio::shared().use(std::make_shared<platform::RecordingAudioBackend>());
        ShellTest::TearDown();
    }

    // Labels of the effects in the order played. Looping voices are the music and are left out, so
    // a music bed does not change the counts that tests compare.
    std::vector<std::string> played() const {
        std::vector<std::string> out;
        for (const auto& v : sound->voices())
            if (!v.loop)
                out.push_back(v.label);
        return out;
    }
    bool playedSound(const std::string& name) const {
        const auto all = played();
        return std::find(all.begin(), all.end(), name) != all.end();
    }
    // Runs from the bottom of the stack to the screen on top.
    std::vector<std::string> titles() const {
        std::vector<std::string> out;
        for (const auto& s : window->stack)
            out.push_back(s->title);
        return out;
    }
    // The label must match the whole row, so figures in it, as in "Lessons (3/50)", are checked by
    // the choice itself. ASSERT and FAIL return only from this helper; the calling test goes on
    // after them.
    void choose(const std::string& label) {
        auto* list = dynamic_cast<ListScreen*>(top());
        ASSERT_NE(list, nullptr) << topTitle();
        for (std::int64_t i = 0; i < list->rowCount(); ++i)
            if (list->rowText(i) == label) {
                // Activating a row can replace the screen that owns this list, so the loop is left
                // at once and the pointer is not used again.
                list->activate(i);
                return;
            }
        FAIL() << "no row " << label << " in " << topTitle();
    }
    // Follows nextChar to the end, so it works for any exercise and from any position. At 0.2
    // seconds a key this is five characters, or one word, a second: 60 words per minute. The
    // screen keeps a reference to clock, which must therefore outlive its use, and the caller must
    // hold the screen itself, because finishing takes it off the window.
    void typeLesson(LessonScreen& screen, double& clock) {
        screen.clock = [&clock] { return clock; };
        while (auto ch = screen.run->nextChar()) {
            // The cast is needed because isupper is undefined for negative values, which the bytes
            // of longer characters can be. Those characters are longer than one byte anyway and
            // are sent without Shift.
            const bool capital = ch->size() == 1 && std::isupper(static_cast<unsigned char>((*ch)[0]));
            screen.key(press(*ch, K::a, capital ? ModifierFlags::shift : 0));
            clock += 0.2;
            if (screen.run->finished)
                break;
        }
    }

    std::shared_ptr<platform::RecordingAudioBackend> sound;
};

TEST_F(TypingScreensTest, TheMainMenuOpensTheTypingMenuWithCurrentFigures) {
    window->setRoot(
        std::make_shared<ListScreen>("Main", std::nullopt, [] { return std::vector<ListItem>{}; }));
    App::shared().session.bestWPM = 45.4;
    // Lesson 4 has figures but is not completed, so it does not count: 3 of 50 overall and 3 of 15
    // in Home Row. Its own row, at index 3, shows no best either.
    App::shared().settings.typingProgress = {
        {1, {true, 30, 95}}, {2, {true, 20, 90}}, {3, {true, 10, 80}}, {4, {false, 5, 5}}};
    Areas::typingMenu();
    ASSERT_EQ(topTitle(), "Typing");
    auto* menu = dynamic_cast<ListScreen*>(top());
    EXPECT_EQ(menu->rowText(0), "Speed Test (Best: 45 WPM)");
    EXPECT_EQ(menu->rowText(2), "Lessons (3/50)");
    choose("Lessons (3/50)");
    EXPECT_EQ(dynamic_cast<ListScreen*>(top())->rowText(0), "Home Row (1-15) [3/15]");
    choose("Home Row (1-15) [3/15]");
    auto* lessons = dynamic_cast<ListScreen*>(top());
    EXPECT_EQ(lessons->rowText(0), "Lesson 1: Home Row Introduction (Best: 30 WPM, 95%)");
    EXPECT_EQ(lessons->rowText(3).find("Best"), std::string::npos);
    // A section no one has gives the Typing menu's rows.
    EXPECT_EQ(TypingArea::lessonList("nowhere")->title, "Typing");
}

TEST_F(TypingScreensTest, ALessonFromItsListToLessonCompleteAndTheStoredBest) {
    // A best speed the word test set earlier.
    App::shared().session.bestWPM = 21.5;
    window->setRoot(TypingArea::sectionsMenu());
    choose("Home Row (1-15) [0/15]");
    choose("Lesson 1: Home Row Introduction");
    ASSERT_EQ(topTitle(), "Lesson 1 - Home Row Introduction");
    choose("Begin Lesson");
    // Held as a shared pointer because the lesson leaves the stack when it is complete, and the
    // checks after that still read it.
    auto lesson = std::dynamic_pointer_cast<LessonScreen>(window->stack.back());
    ASSERT_TRUE(lesson);
    EXPECT_TRUE(lesson->isBusy);
    EXPECT_TRUE(heard("Starting lesson. Get ready!"));
    EXPECT_EQ(last(), "Type: F, F, F");
    EXPECT_TRUE(lesson->music == MusicChoice::bed("lesson_music"));

    // Keys that are not graded change nothing; Backspace is explained.
    lesson->key(press("\x7f", K::deleteKey));
    EXPECT_EQ(last(), LessonRun::backspaceLine);
    lesson->key(press("\r", K::returnKey));
    lesson->key(press("\uF702", K::left));
    // F is the very letter asked for, so only the Command flag keeps this key from being graded.
    lesson->key(press("f", K::f, ModifierFlags::command));
    EXPECT_EQ(lesson->run->position, 0);
    EXPECT_EQ(lesson->run->totalKeys, 0);

    double clock = 100;
    // The ungraded keys above must not have started the lesson's clock or counted as misses;
    // otherwise the 60 words per minute and 100 percent below would not come out.
    typeLesson(*lesson, clock);
    EXPECT_FALSE(lesson->isBusy);
    EXPECT_EQ(topTitle(), "Lesson Complete");
    EXPECT_TRUE(heard("Lesson complete! Accuracy: 100 percent. Speed: 60 words per minute. Perfect score!"));
    EXPECT_TRUE(playedSound("lesson_complete"));
    EXPECT_TRUE(playedSound("lesson_perfect"));
    const LessonProgress stored = App::shared().settings.typingProgress.at(1);
    EXPECT_TRUE(stored.completed);
    EXPECT_NEAR(stored.wpm, 60, 1e-6);
    EXPECT_EQ(stored.accuracy, 100);
    EXPECT_EQ(App::shared().session.lessonsCompleted, 1);
    // The lesson keeps its 60 words a minute to itself: two keys typed over and
    // over are no measure of typing speed, so neither the best speed nor a
    // speed achievement comes from them.
    EXPECT_EQ(App::shared().session.bestWPM, 21.5);
    const auto& unlocked = App::shared().session.achievements;
    EXPECT_EQ(std::find(unlocked.begin(), unlocked.end(), "wpm_50"), unlocked.end());

    // Repeating it slower counts once and keeps the best.
    choose("Repeat Lesson");
    choose("Begin Lesson");
    auto again = std::dynamic_pointer_cast<LessonScreen>(window->stack.back());
    ASSERT_TRUE(again);
    // Set here and not left to typeLesson, because the wrong key is sent before that call and
    // needs the same clock.
    again->clock = [&clock] { return clock; };
    again->key(press("j", K::j)); // one miss
    typeLesson(*again, clock);
    // The wrong J puts this run below 100 percent, so a stored 100 shows that the earlier best was
    // kept and not overwritten by the latest run.
    EXPECT_EQ(App::shared().session.lessonsCompleted, 1);
    EXPECT_NEAR(App::shared().settings.typingProgress.at(1).wpm, 60, 1e-6);
    EXPECT_EQ(App::shared().settings.typingProgress.at(1).accuracy, 100);
    choose("Back to Lesson Menu");
    EXPECT_EQ(dynamic_cast<ListScreen*>(top())->rowText(0),
              "Lesson 1: Home Row Introduction (Best: 60 WPM, 100%)");
}

TEST_F(TypingScreensTest, LessonKeysRepeatsAndReturningAfterHelp) {
    const auto lesson = std::make_shared<LessonScreen>(*WordData::shared().lesson(39), [](LessonRun&) {});
    window->setRoot(lesson);
    double clock = 10;
    lesson->clock = [&clock] { return clock; };
    lesson->key(press("r", K::r, ModifierFlags::option));
    EXPECT_EQ(last(), "Type: capital A, A");
    clock = 10.5;
    // A second repeat half a second after the first spells the prompt out. The first came from a
    // key and this one from the command, so both ways count together.
    EXPECT_TRUE(lesson->handle(Command::repeatPrompt));
    EXPECT_EQ(last(), "Spelling it out. capital A,, A");
    // Alt Shift S asks for the spelling directly, and it comes without the introducing words.
    lesson->key(press("s", K::s, ModifierFlags::option | ModifierFlags::shift));
    EXPECT_EQ(last(), "capital A,, A");
    // False leaves the command to be dealt with outside the lesson.
    EXPECT_FALSE(lesson->handle(Command::help));
    // A held key counts once.
    lesson->key(press("A", K::a, ModifierFlags::shift));
    lesson->key(press("A", K::a, ModifierFlags::shift, true));
    EXPECT_EQ(lesson->run->position, 1);
    EXPECT_EQ(lesson->board->extra->text().toStdString(), "Next key: A");
    lesson->key(press("s", K::s));
    EXPECT_EQ(lesson->board->error->text().toStdString(), "Wrong: S");

    window->push(std::make_shared<ReadingScreen>("Typing Help", std::vector<std::string>{"Help."}));
    // Cleared while the help page is on top, so what is heard next can only come from the lesson
    // appearing again.
    said.clear();
    window->pop();
    EXPECT_EQ(last(), "Type: capital A, A");
}

TEST_F(TypingScreensTest, EscapeDropsALessonAndAnEmptyLessonIsRefused) {
    window->setRoot(TypingArea::typingMenu());
    // The callback is for a completed lesson, so leaving early must not reach it. The same goes
    // for the empty lesson below.
    auto lesson = std::make_shared<LessonScreen>(*WordData::shared().lesson(2), [](LessonRun&) { FAIL(); });
    window->push(lesson);
    lesson->key(press("d", K::d));
    lesson->cancel();
    EXPECT_EQ(topTitle(), "Typing");
    EXPECT_TRUE(playedSound("menu_back"));
    // One key had been typed, yet an abandoned lesson leaves no entry at all, not even one marked
    // as not completed.
    EXPECT_TRUE(App::shared().settings.typingProgress.empty());

    Lesson empty;
    empty.id = 77;
    empty.name = "Nothing";
    empty.exercises = {"", ""};
    // The lesson takes itself off while it is being pushed, so the menu is back on top without any
    // key.
    window->push(std::make_shared<LessonScreen>(empty, [](LessonRun&) { FAIL(); }));
    EXPECT_EQ(topTitle(), "Typing");
    EXPECT_TRUE(heard("This lesson has nothing to type. Choose another lesson."));
}

TEST_F(TypingScreensTest, NextLessonAcrossASectionAndAfterTheLast) {
    // Builds the stack as it is after a user finishes lesson 15: menu, sections, the Home Row
    // list, Lesson Complete. Lesson 15 is the last of its section, so the next one lies in another
    // list.
    window->setRoot(TypingArea::typingMenu());
    window->push(TypingArea::sectionsMenu());
    window->push(TypingArea::lessonList("home_row"));
    window->push(TypingArea::completionMenu(*WordData::shared().lesson(15)));
    said.clear();
    choose("Next Lesson");
    EXPECT_TRUE(heard("That was the last lesson in this section. Lesson 16 begins Top Row Q-T (16-20)."));
    const auto stack = titles();
    // Needed before the next check, since going back three places from the end of a shorter vector
    // is undefined.
    ASSERT_GE(stack.size(), 3u);
    // The Home Row list has been exchanged for that of the new section, so going back from lesson
    // 16 leads to the list it belongs to.
    EXPECT_EQ(std::vector<std::string>(stack.end() - 3, stack.end()),
              (std::vector<std::string>{"Typing Lessons", "Typing Lessons - Top Row Q-T (16-20)",
                                        "Lesson 16 - " + WordData::shared().lesson(16)->name}));
    // The mute is one switch for all speech, so it must be off again once the screens have been
    // exchanged, or what follows would stay silent.
    EXPECT_FALSE(Speaker::muted);

    // Within a section the pre-lesson list takes the place of Lesson Complete.
    window->push(TypingArea::completionMenu(*WordData::shared().lesson(16)));
    choose("Next Lesson");
    EXPECT_EQ(topTitle(), "Lesson 17 - " + WordData::shared().lesson(17)->name);

    window->push(TypingArea::completionMenu(*WordData::shared().lesson(50)));
    const auto before = window->stack.size();
    choose("Next Lesson");
    EXPECT_TRUE(heard("That was the last lesson. Well done!"));
    // The count was taken with Lesson Complete on the stack. One fewer means that it closed and
    // nothing took its place.
    EXPECT_EQ(window->stack.size(), before - 1);
}

TEST_F(TypingScreensTest, SentencePracticeClosesOnceWithItsResults) {
    window->setRoot(TypingArea::typingMenu());
    // The test shares the run with the screen, so it can still read the score after the screen has
    // closed.
    auto run = std::make_shared<SentenceRun>(WordData::shared().sentenceLevels.front(),
                                             std::vector<std::string>{"Hi.", "Go."});
    auto screen = std::make_shared<SentenceScreen>(run);
    window->push(screen);
    EXPECT_EQ(last(), "Sentence 1. Hi period");
    double clock = 0;
    screen->clock = [&clock] { return clock; };
    for (const char* ch : {"H", "i", ".", "G", "o"}) {
        // All these keys carry the code of A: grading goes by the characters a key types, not by
        // its position.
        screen->key(press(ch, K::a));
        clock += 0.2;
    }
    screen->key(press(".", K::period));
    EXPECT_TRUE(screen->done);
    EXPECT_FALSE(screen->isBusy);
    // The praise of the last sentence first, the results 0.6 s later.
    EXPECT_FALSE(playedSound("victory_fanfare"));
    said.clear();
    // Between the last key and the results the command is still accepted, so it goes no further,
    // but there is no sentence left to say.
    EXPECT_TRUE(screen->handle(Command::repeatPrompt));
    EXPECT_TRUE(said.empty());
    screen->key(press("x", K::x));
    // Escape during the wait must neither bring the results early nor close the practice a second
    // time. The delayed step below does both, once.
    screen->cancel();
    dispatch->advance(SentenceScreen::resultsDelay);
    EXPECT_TRUE(playedSound("victory_fanfare"));
    EXPECT_TRUE(heard("Practice complete. 2 sentences finished."));
    EXPECT_EQ(topTitle(), "Typing");
    // A practice typed to its end feeds the best speed, unlike one left with Escape in the next
    // test.
    EXPECT_DOUBLE_EQ(App::shared().session.bestWPM, static_cast<double>(run->score().wpm));
}

TEST_F(TypingScreensTest, EscapeEndsSentencePracticeAtOnceWithoutFeedingTheBest) {
    window->setRoot(TypingArea::typingMenu());
    auto screen = std::make_shared<SentenceScreen>(
        std::make_shared<SentenceRun>(SentenceLevel{"Easy", "", {}}, std::vector<std::string>{"Hi.", "Go."}));
    window->push(screen);
    for (const char* ch : {"H", "i", "."})
        screen->key(press(ch, K::a));
    // The results come within this call, with no step on the main queue in between, so nothing is
    // advanced here.
    screen->cancel();
    EXPECT_TRUE(playedSound("menu_back"));
    EXPECT_TRUE(heard("Practice complete. 1 sentence finished."));
    EXPECT_EQ(topTitle(), "Typing");
    EXPECT_EQ(App::shared().session.bestWPM, 0);
    said.clear();
    // The practice is already over, so a second Escape says nothing and does not give the results
    // again.
    screen->cancel();
    EXPECT_TRUE(said.empty());
}

TEST_F(TypingScreensTest, TheWordTestCountsDownRunsAndShowsItsResults) {
    window->setRoot(TypingArea::typingMenu());
    auto screen = std::make_shared<SpeedTestScreen>(60);
    double clock = 1000;
    screen->clock = [&clock] { return clock; };
    std::size_t drawn = 0;
    // Set before the push, which starts the test. The words alternate by the count so far: "cat"
    // at 0, "dog" at 1, "cat" again at 2.
    screen->test.draw = [&drawn] { return std::string(drawn++ % 2 ? "dog" : "cat"); };
    window->push(screen);
    EXPECT_TRUE(heard("Typing speed test. 60 seconds."));
    EXPECT_EQ(screen->board->surface->maxLength, 40);
    // Keys before the test runs do nothing.
    EXPECT_EQ(screen->key(press("a", K::a)), KeyVerdict::handled);
    // This short step lets the countdown notice that the introduction is over. The numbers then
    // follow a second apart.
    dispatch->advance(0.1);
    EXPECT_EQ(last(), "3");
    dispatch->advance(1);
    EXPECT_EQ(last(), "2");
    dispatch->advance(1);
    EXPECT_EQ(last(), "1");
    dispatch->advance(1);
    EXPECT_FALSE(screen->running) << "the length counts once Go! has been heard";
    // One more short step is needed after Go! for the same reason: the test runs only once that
    // line has been said.
    dispatch->advance(0.1);
    EXPECT_TRUE(screen->running);
    EXPECT_EQ(Audio::shared().currentMusic(), std::optional<std::string>("typing_test_music"));
    EXPECT_TRUE(playedSound("countdown_go"));
    EXPECT_EQ(said.back(), "cat");
    EXPECT_EQ(said[said.size() - 2], "Go!");

    // The verdict insert leaves the character to the typing surface. The test calls only the
    // screen, so the surface stays empty until setText below fills in the word.
    EXPECT_EQ(screen->key(press("c", K::c)), KeyVerdict::insert);
    // A held letter is swallowed, so it is typed once, while a held Backspace goes on deleting.
    EXPECT_EQ(screen->key(press("c", K::c, 0, true)), KeyVerdict::handled);
    EXPECT_EQ(screen->key(press("\x7f", K::deleteKey, 0, true)), KeyVerdict::insert);
    screen->board->surface->setText("cat");
    // Space ends the word and is itself kept out of the surface, so the next word starts from an
    // empty one.
    EXPECT_EQ(screen->key(press(" ", K::space)), KeyVerdict::handled);
    EXPECT_EQ(screen->test.wordsTyped, 1);
    EXPECT_EQ(screen->board->surface->text(), "");
    EXPECT_EQ(last(), "dog");
    // Space with nothing typed is a wrong word.
    screen->key(press(" ", K::space));
    EXPECT_EQ(screen->test.errors, 1);

    // The 60 seconds began with the clock at 1000. This leaves about 9.5 seconds, the next step
    // about 4.5, and the one after goes past the end.
    clock += 50.5;
    screen->tick();
    EXPECT_EQ(last(), "10 seconds");
    clock += 5;
    screen->tick();
    EXPECT_EQ(last(), "5");
    clock += 5;
    screen->tick();
    EXPECT_EQ(topTitle(), "Speed Test Results");
    EXPECT_EQ(Audio::shared().currentMusic(), std::nullopt);
    EXPECT_TRUE(playedSound("game_over"));
    auto* results = dynamic_cast<TypingResultsScreen*>(top());
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->summary.starts_with("Time's up! You typed 1 words."));
    EXPECT_TRUE(heard(results->summary));
    // Escape only reminds; Return closes back to the Typing menu.
    results->cancel();
    EXPECT_EQ(topTitle(), "Speed Test Results");
    results->close();
    EXPECT_EQ(topTitle(), "Typing");
}

// A voice that takes its time: the countdown waits for the introduction, and the
// length counts from the moment "Go!" has been heard, or from a key typed before that.
TEST_F(TypingScreensTest, TheLengthCountsFromGoHeardOrFromAKeyTypedBeforeIt) {
    auto recorder = std::make_shared<platform::SpeechRecorder>();
    // While speech is held, a line counts as being said until finishSpeaking, so the test decides
    // when each wait ends.
    recorder->holdSpeech(true);
    Speaker::shared().use(recorder, recorder, std::make_shared<platform::ManualScreenReaderPresence>(false));
    window->setRoot(TypingArea::typingMenu());
    for (const bool typesFirst : {false, true}) {
        SCOPED_TRACE(typesFirst ? "a key typed first" : "Go! heard first");
        said.clear();
        auto screen = std::make_shared<FreeTypingScreen>(30);
        double clock = 100;
        screen->clock = [&clock] { return clock; };
        window->push(screen);
        // Five seconds would cover the whole countdown, but nothing is counted while the
        // introduction is still being spoken.
        dispatch->advance(5);
        EXPECT_FALSE(heard("2...")) << "the introduction is still being said";
        recorder->finishSpeaking();
        dispatch->advance(0.1);
        dispatch->advance(2);
        ASSERT_EQ(last(), "Go! Type anything!");
        // The clock jumps while Go! is being said. An end near 230 below thus proves that the 30
        // seconds run from when the line was heard or a key typed; counted from when Go! was sent,
        // the end would be near 130.
        clock = 200;
        dispatch->advance(5);
        EXPECT_FALSE(screen->running) << "Go! is still being said";
        if (typesFirst) {
            // The key that starts the test early is also typed; it is not used up by the start.
            EXPECT_EQ(screen->key(press("h", K::h)), KeyVerdict::insert) << "the key is typed";
        } else {
            recorder->finishSpeaking();
            dispatch->advance(0.1);
        }
        ASSERT_TRUE(screen->running);
        EXPECT_NEAR(screen->endsAt, 230, 0.05);
        // Leaves the Typing menu on top again, so that the second round starts like the first.
        screen->cancel();
    }
    // The Speaker is shared and outlives this test, so the held recorder is taken out of it.
    Speaker::shared().use(nullptr, nullptr, std::make_shared<platform::ManualScreenReaderPresence>(false));
}

TEST_F(TypingScreensTest, EscapeDuringTheCountdownStopsIt) {
    window->setRoot(TypingArea::typingMenu());
    auto screen = std::make_shared<SpeedTestScreen>(30);
    window->push(screen);
    dispatch->advance(0.1);
    // Stops between two numbers: the 2 came after one second and the 1 would be due after two.
    dispatch->advance(1.5);
    EXPECT_EQ(last(), "2");
    screen->cancel();
    EXPECT_TRUE(heard("Test cancelled."));
    EXPECT_EQ(topTitle(), "Typing");
    said.clear();
    // Long enough for the rest of the countdown, so a step still waiting on the main queue would
    // show itself here.
    dispatch->advance(5);
    EXPECT_FALSE(heard("1") || heard("Go!")) << allSaid();
    EXPECT_FALSE(screen->running);
}

TEST_F(TypingScreensTest, FreeTypingKeepsTextAndNeverSetsTheBest) {
    window->setRoot(TypingArea::typingMenu());
    auto screen = std::make_shared<FreeTypingScreen>(30);
    double clock = 0;
    screen->clock = [&clock] { return clock; };
    window->push(screen);
    EXPECT_TRUE(heard("Free Typing Test. 30 seconds."));
    dispatch->advance(0.1);
    // This countdown is shorter than the word test's: two seconds from its start to Go!, not
    // three.
    dispatch->advance(2);
    EXPECT_EQ(last(), "Go! Type anything!");
    dispatch->advance(0.1);
    ASSERT_TRUE(screen->running);
    TypingSurface* field = screen->board->surface;
    field->setText("hello");
    // Return ends a word as a space would: the field gets a space, not a line break, and the
    // finished word is said.
    EXPECT_EQ(screen->key(press("\r", K::returnKey)), KeyVerdict::handled);
    EXPECT_EQ(field->text(), "hello ");
    EXPECT_EQ(last(), "hello");
    EXPECT_TRUE(playedSound("correct"));
    // Pasted text would count as typed, so the shortcut is swallowed here, and the field itself
    // refuses a paste as well.
    EXPECT_EQ(screen->key(press("v", K::v, ModifierFlags::command)), KeyVerdict::handled);
    EXPECT_FALSE(field->allowsPaste);
    // With 30 seconds from clock 0 this leaves 8, which is under the ten-second mark but not yet
    // under the five.
    clock = 22;
    screen->tick();
    EXPECT_EQ(last(), "10 seconds left.");
    clock = 31;
    screen->tick();
    auto* results = dynamic_cast<TypingResultsScreen*>(top());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->summary, "Time's up!");
    const auto& lines = results->lines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Accuracy: not measured in Free Typing"), lines.end());
    EXPECT_EQ(lines[lines.size() - 2],
              "Free Typing does not change your best speed, because it does not check what you type.");
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "NEW PERSONAL BEST!"), lines.end());
    EXPECT_EQ(App::shared().session.bestWPM, 0);
    EXPECT_FALSE(playedSound("wpm_milestone"));
}

TEST_F(TypingScreensTest, AHelpPageOverARunningTestHoldsWarningsAndResults) {
    window->setRoot(TypingArea::typingMenu());
    auto screen = std::make_shared<SpeedTestScreen>(30);
    double clock = 0;
    screen->clock = [&clock] { return clock; };
    window->push(screen);
    dispatch->advance(0.1);
    // Covers the three numbers and the short wait after Go!, so the test is running before the
    // help page goes on top.
    dispatch->advance(3.1);
    ASSERT_TRUE(screen->running);
    window->push(std::make_shared<ReadingScreen>("Typing Help", std::vector<std::string>{"Help."}));
    said.clear();
    clock = 25;
    screen->tick();
    EXPECT_TRUE(said.empty()) << allSaid();
    // The warning counts as given although nobody heard it, so it is not said late, with a wrong
    // time, after the help page closes.
    EXPECT_TRUE(screen->test.warned10);
    clock = 31;
    // The time runs out under the help page. The results must not open over what the user is
    // reading.
    screen->tick();
    EXPECT_EQ(topTitle(), "Typing Help");
    said.clear();
    // Closing the page leads straight to the results, and the finished test does not announce
    // itself on the way.
    window->pop();
    EXPECT_EQ(topTitle(), "Speed Test Results");
    EXPECT_FALSE(heard("Typing Speed Test"));
}

TEST_F(TypingScreensTest, KeyboardFeedbackNamesKeysAndLeavesOnAPlainEscape) {
    window->setRoot(TypingArea::typingMenu());
    auto screen = std::make_shared<KeyboardFeedbackScreen>();
    window->push(screen);
    EXPECT_TRUE(heard(KeyboardFeedbackScreen::intro(Speaker::shared().voiceOverRunning)));
    EXPECT_TRUE(screen->capturesAllKeys());
    // Both forms of the introduction are checked for names that belong to another platform.
    for (const bool orca : {false, true})
        for (const char* word : {"Option", "Command", "VoiceOver", "Mac"})
            EXPECT_EQ(KeyboardFeedbackScreen::intro(orca).find(word), std::string::npos) << word;
    // Orca's keys are worth a sentence only while Orca runs.
    EXPECT_EQ(
        KeyboardFeedbackScreen::intro(false),
        "Keyboard feedback mode. Press any key to learn its position. Press Escape to exit. Some keys never "
        "reach Tarvelo: Alt Tab and the Super key belong to the desktop, Control Q quits Tarvelo, and the "
        "media keys need Fn. Positions are described for the keyboard layout you are using now.");
    EXPECT_NE(
        KeyboardFeedbackScreen::intro(true).find(
            "the media keys need Fn, and Orca keeps its own keys: anything pressed with the Orca key, Insert "
            "or Caps Lock."),
        std::string::npos);

    struct Case {
        KeyPress key;
        std::string said;
    };
    const std::string f5 =
        "F5. The function key row along the top, key 5. On a laptop hold Fn, unless your function "
        "keys are set to standard function keys.";
    // The flags are spoken by what the keys are called on this desktop: the Command flag as
    // Control, Option as Alt and Control as Super. A key with no characters is named by its code.
    // Escape with Shift is described like any other key; only a plain Escape leaves.
    const Case cases[] = {
        {press("\uF708", K::f5), f5},
        {press("\uF708", K::f5, ModifierFlags::command), "Control plus " + f5},
        {press("\t", K::tab), "tab. top left, above caps lock. Use your left little finger."},
        {press("a", K::a, ModifierFlags::command),
         "Control plus A. home row, left little finger - home position. Use your left little finger."},
        {press("e", K::e, ModifierFlags::option),
         "Alt plus E. top row, left middle finger reach up. Use your left middle."},
        {press("\x1b", K::escape, ModifierFlags::shift),
         "escape. top left corner, leaves the current screen. Use your left little finger."},
        {press("", K::unknown, ModifierFlags::command, false, ""), "Control plus key 65535."},
        {press("", K::q, ModifierFlags::control, false, ""), "Super plus key 12."},
        {press("\uF702", K::left),
         "left. bottom right, the arrow keys, the left of the bottom three. Use your right index."},
        {press("5", K::keypad5),
         "keypad 5. number pad, middle row of digits, with the bump. Use your right middle."},
        {press("@", K::two, ModifierFlags::shift, false, "@"),
         "at sign. number row, Shift plus 2, right Shift with your right little finger. Use your left ring."},
    };
    for (const auto& c : cases) {
        screen->rawKeyDown(c.key);
        EXPECT_EQ(last(), c.said);
        EXPECT_EQ(screen->board->heading->text().toStdString(), c.said);
    }
    // A held key is named once.
    said.clear();
    screen->rawKeyDown(press("a", K::a, 0, true));
    EXPECT_TRUE(said.empty());

    // Modifiers speak on the way down only; Caps Lock says its state on each press, and the
    // desktop's own reading of the lock is taken when the key is let go.
    std::optional<bool> locked;
    platform::KeyboardLayoutSource source;
    source.capsLockOn = [&locked] { return locked; };
    platform::installKeyboardLayoutSource(source);
    const auto sounds = played().size();
    screen->rawFlagsChanged(modifier(K::shift, true, ModifierFlags::shift));
    EXPECT_EQ(
        last(),
        "left shift. bottom row, far left, left of Z - hold it to type a capital with your RIGHT hand. Use "
        "your left little finger.");
    // Shift going down plays one sound. The total is compared again after the Caps Lock events to
    // show that they and the releases add none.
    EXPECT_EQ(played().size(), sounds + 1);
    said.clear();
    screen->rawFlagsChanged(modifier(K::shift, false));
    EXPECT_TRUE(said.empty());
    screen->rawFlagsChanged(modifier(K::capsLock, true));
    EXPECT_TRUE(last().ends_with(" Caps lock is now on."));
    screen->rawFlagsChanged(modifier(K::capsLock, false));
    screen->rawFlagsChanged(modifier(K::capsLock, true));
    EXPECT_TRUE(last().ends_with(" Caps lock is now off."));
    // After two presses the screen holds the lock as off. The release below takes in the desktop's
    // answer, on, so the next press is announced as off; the screen's own count alone would have
    // said on.
    locked = true; // the lock was turned on elsewhere meanwhile
    screen->rawFlagsChanged(modifier(K::capsLock, false));
    screen->rawFlagsChanged(modifier(K::capsLock, true));
    EXPECT_TRUE(last().ends_with(" Caps lock is now off."));
    EXPECT_EQ(played().size(), sounds + 1);
    // The source installed above refers to a local variable, so it has to be replaced before this
    // test ends.
    platform::desktop::XkbLiveKeyboard::install();

    // A dead key is named by what the layout puts on it.
    auto places = KeyGuidance::usPlaces();
    // The apostrophe is taken out and the accent put on the same key code. The press below carries
    // no characters, so only its code can lead to the name.
    places.erase("'");
    places["\u00B4"] = {K::quote, false, false};
    KeyGuidance::setCurrent(KeyGuidance(places, "xkb:us(intl)", false));
    screen->rawKeyDown(press("", K::quote, 0, false, ""));
    EXPECT_TRUE(last().starts_with("\u00B4. home row")) << last();

    screen->rawKeyDown(press("\x1b", K::escape));
    EXPECT_EQ(topTitle(), "Typing");
    EXPECT_TRUE(heard("Exiting keyboard feedback."));
    EXPECT_FALSE(screen->isBusy);
    // The same screen object is shown a second time, so it says its short line in place of the
    // full introduction.
    window->push(screen);
    EXPECT_EQ(last(), KeyboardFeedbackScreen::againLine);
}

// Orca names each key as it goes down (its key echo, on for a new user): the
// place follows without the name said again. Keys Orca does not name (arrows,
// by default) keep their name, and with Orca's echo off every name is said.
TEST_F(TypingScreensTest, UnderOrcasKeyEchoKeyboardFeedbackGoesOnFromTheName) {
    Speaker::shared().voiceOverRunning = true;
    // The running flag and this mode are both needed for names to be left out. Further down,
    // changing the mode alone brings them back.
    App::shared().settings.speechMode = "voiceover";
    auto screen = std::make_shared<KeyboardFeedbackScreen>();
    window->setRoot(TypingArea::typingMenu());
    window->push(screen);
    // Replaces whatever the screen holds after the push with the defaults, so the outcome does not
    // depend on the Orca settings of the machine the test runs on.
    screen->echo = ScreenReaderKeyEcho{};

    // The expected text when Orca has already said the name: the description of the key with the
    // name cut off. A key without a place gives an empty one to cut.
    const auto rest = [](const KeyPress& key) {
        return KeyboardFeedbackScreen::afterName(KeyboardFeedbackScreen::placed(key).value_or(""));
    };
    struct Case {
        const char* what;
        KeyPress key;
        // True for the keys Orca does not name by default, where leaving the name out would mean
        // that nobody says it.
        bool named; // said with its name
    };
    const Case cases[] = {
        {"a letter", press("a", K::a), false},
        {"a function key", press("\uF708", K::f5), false},
        {"Control and a letter", press("a", K::a, ModifierFlags::command), false},
        {"an arrow", press("\uF702", K::left), true},
        {"a key of the number pad", press("5", K::keypad5), true},
        {"a key without a name", press("", K::unknown, ModifierFlags::command, false, ""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        screen->rawKeyDown(c.key);
        EXPECT_EQ(last(), c.named ? KeyboardFeedbackScreen::describe(c.key) : rest(c.key));
    }
    screen->rawKeyDown(press("a", K::a));
    // Also checked against fixed words, because rest is built from the screen's own functions and
    // would share a mistake of theirs. With the name gone the place opens the sentence, so "home
    // row" becomes "Home row".
    EXPECT_TRUE(last().starts_with("Home row")) << last();

    screen->rawFlagsChanged(modifier(K::shift, true, ModifierFlags::shift));
    EXPECT_FALSE(last().starts_with("left shift")) << last();

    // With the echo off, Orca no longer says the letter, so the same key must be described in full
    // again.
    screen->echo.echo = false;
    screen->rawKeyDown(press("a", K::a));
    EXPECT_EQ(last(), KeyboardFeedbackScreen::describe(press("a", K::a)));

    // With the system voice nothing is echoed by Orca's settings.
    screen->echo.echo = true;
    App::shared().settings.speechMode = "mac_voice";
    screen->rawKeyDown(press("a", K::a));
    EXPECT_EQ(last(), KeyboardFeedbackScreen::describe(press("a", K::a)));
    // The flag lives on the shared Speaker, so it is put back for the tests that follow.
    Speaker::shared().voiceOverRunning = false;
}

TEST_F(TypingScreensTest, TypingListsRebuildQueueAndRunTheirOwnEscape) {
    int builds = 0;
    auto list = std::make_shared<TypingList>("List", std::nullopt, MusicChoice::menu(), [&builds] {
        ++builds;
        return std::vector<ListItem>{{.label = "Row " + std::to_string(builds)}};
    });
    list->rebuildOnAppear = true;
    int escapes = 0;
    list->onCancel = [&escapes] { ++escapes; };
    window->setRoot(list);
    // Showing the list may build it more than once, so the count is noted here and only its growth
    // after the help page is checked.
    const int shown = builds;
    window->push(std::make_shared<ReadingScreen>("Help", std::vector<std::string>{"Help."}));
    window->pop();
    EXPECT_GT(builds, shown);
    // With onCancel set, Escape runs that function in place of closing the list, which is why the
    // list is still on top afterwards.
    list->cancel();
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(topTitle(), "List");
}

} // namespace
