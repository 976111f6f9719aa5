// Practice Mode, the practice run and the Statistics, Achievements and High
// Scores screens on the real window and stores.
#include "GameScreenFixture.h"
#include "KeyInput.h"
#include "app/QuestionDialog.h"
#include "data/Dates.h"
#include "games/AchievementsMenu.h"
#include "games/PracticeScreen.h"
#include "games/ProgressScreens.h"
#include "speech/CharacterNames.h"
#include "ui/PromptField.h"
#include "ui/ReadingScreen.h"
#include "ui/TextPromptScreen.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

using nlohmann::json;

namespace {

// Gives an empty vector when the screen is null or is not a ReadingScreen, so a comparison with
// the expected lines fails with a message instead of crashing.
std::vector<std::string> lines(const Screen* screen) {
    auto* page = dynamic_cast<const ReadingScreen*>(screen);
    return page ? page->lines : std::vector<std::string>{};
}

// German as the user's language: glibc's de_DE built once into a folder of the
// tests' own (the machine need not have it), with ICU reading LC_TIME from the environment.
class GermanLocale {
public:
    // Every step can fail, and then `active` stays false. A test must assert `active` before it
    // relies on German formats.
    GermanLocale() {
        // Static, so the folder outlives each GermanLocale and the compiled locale is still there
        // for the next one. It has to come before `built`, whose initialiser writes into it.
        static ScratchDir folder;
        static const bool built =
            std::system(("localedef -i de_DE -f UTF-8 '" + folder.file("de_DE.UTF-8") + "' >/dev/null 2>&1")
                            .c_str()) == 0;
        if (!built)
            return;
        // glibc looks for compiled locales in LOCPATH, so it must be set before setlocale() is
        // called. The LC_ALL variable is for code that reads the environment, while setlocale()
        // changes the C library of this process.
        setenv("LOCPATH", folder.path().c_str(), 1);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() {
        // Being in the destructor, this also runs when an ASSERT leaves the test early, so a
        // decimal comma never carries over into the next test.
        std::setlocale(LC_ALL, "C");
        unsetenv("LC_ALL");
        unsetenv("LOCPATH");
    }
    bool active = false;
};

// snprintf takes its decimal mark from the C locale, so this shows which locale is really in
// force: 66.66 gives "66,7" in German and "66.7" in the "C" locale.
std::string printfOneDecimal(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return buffer;
}

} // namespace

class ProgressScreensTest : public GameScreenTest {
protected:
    // The base class sets up first. The sound files have to be written before loadEffects() reads
    // them, or plays() would have nothing to count.
    void SetUp() override {
        GameScreenTest::SetUp();
        for (const char* name : {"practice_start", "practice_complete", "word_mastered", "wrong", "correct"})
            ScratchDir::write(Paths::soundsDir() + "/" + name + ".wav", std::string("AUDIO 0.1 ") + name);
        Audio::shared().loadEffects();
        dispatch->runPending();
        // Lists in the order given, so a run asks its words in a known order.
        ProgressScreens::shuffle = [](std::vector<std::string>&) {};
        // LC_ALL outranks LC_TIME, so it has to go before en_US can decide how dates read.
        unsetenv("LC_ALL");
        setenv("LC_TIME", "en_US.UTF-8", 1);
    }
    void TearDown() override {
        // The hook is static and shared by the whole process, so it is cleared here rather than
        // left to order the lists of other tests.
        ProgressScreens::shuffle = nullptr;
        unsetenv("LC_TIME");
        GameScreenTest::TearDown();
    }

    // Both casts look at the top screen anew on each call and give null when it is of another
    // type. A pointer kept across a push or a close may no longer be the top screen.
    ListScreen* list() const { return dynamic_cast<ListScreen*>(window->top()); }
    PracticeScreen* practice() const { return dynamic_cast<PracticeScreen*>(window->top()); }
    // Matches the start of a label, so a count can be left off: "Custom Word List" finds "Custom
    // Word List (2)". The first match wins. The top screen must be a ListScreen, and a failed
    // ASSERT here leaves only this helper, not the test that called it.
    void choose(const std::string& label) {
        const auto labels = rows(window->top());
        const auto at = std::find_if(labels.begin(), labels.end(),
                                     [&](const std::string& l) { return l.starts_with(label); });
        ASSERT_NE(at, labels.end()) << label;
        list()->activate(at - labels.begin());
    }
    QuestionDialog* sheet() const { return qobject_cast<QuestionDialog*>(Shell::currentSheet()); }
    // Parses the file on disk rather than the Session in memory, so a check on it proves that the
    // change was saved. Broken JSON throws and fails the test.
    json sessionFile() const { return json::parse(ScratchDir::read(file("session_data.json"))); }

    // The practice run started from Practice Mode's row and its intro page.
    void startPractice(const std::string& row) {
        window->push(ProgressScreens::practiceMode());
        choose(row);
        ASSERT_EQ(window->top()->title, "Practice Mode");
        // Measured with the introduction on top. An equal depth after close() means the run
        // replaced the introduction; a run pushed above it would make the stack one deeper.
        const auto depth = window->stack.size();
        // Cleared only now, because opening the menu and the introduction may speak "Practice
        // Mode" quite properly. From here on, hearing it would mean that the menu was uncovered on
        // the way to the run.
        said.clear();
        static_cast<ReadingScreen*>(window->top())->close();
        ASSERT_NE(practice(), nullptr);
        // The run takes the introduction's place: the menu below is not heard on the way.
        EXPECT_EQ(window->stack.size(), depth);
        EXPECT_FALSE(heard("Practice Mode")) << allSaid();
    }
    // Types the text and presses Return on the answer field, as the keys do.
    void answer(const std::string& text) {
        PracticeScreen* run = practice();
        ASSERT_NE(run, nullptr);
        // Goes byte by byte, so the text must be ASCII. A key the run handles itself is not
        // inserted again; only an `insert` verdict leaves the typing to the surface, which is done
        // here by hand.
        for (char c : text)
            if (run->keyDown(key(std::string(1, c))) == KeyVerdict::insert)
                run->board->surface->insertText(std::string(1, c));
        run->keyDown(key("\r", platform::KeyCode::returnKey));
    }
    // Needs a practice run on top. There is no null check, so call it only after startPractice()
    // and before the results appear.
    std::string field() const { return practice()->board->surface->text(); }
};

// --- Statistics -------------------------------------------------------------------------

TEST_F(ProgressScreensTest, StatisticsReadTheStoresWithADecimalPointEvenInGerman) {
    GermanLocale german;
    ASSERT_TRUE(german.active) << "localedef could not build de_DE";
    // Checked first, since under the "C" locale the figures below would show a point whatever the
    // code did.
    ASSERT_EQ(printfOneDecimal(66.66), "66,7")
        << "the locale is not in force, so the test would prove nothing";

    App& app = App::shared();
    app.scores.gamesPlayed = 12;
    // With one wrong answer this makes 2 of 3, or 66.666..., which must read as 66.7 with a point.
    app.scores.totalCorrect = 2;
    app.scores.totalWrong = 1;
    // Two stores each keep a best streak and the larger is reported: 5 here and 7 in the session
    // give "Best streak: 7 in a row".
    app.scores.bestStreak = 5;
    app.session.bestStreak = 7;
    // Read as a whole number: 57.6 becomes 58.
    app.session.bestWPM = 57.6;
    app.session.bestChain = 1;
    // Four digits, so a grouping mark would show up; German would write 1.234, and the line must
    // read 1234.
    app.session.dictionaryLookups = 1234;
    app.session.achievements = {"first_word", "streak_5", "perfect_game"};
    // Only the lesson whose first field is true counts as completed. The second has progress but
    // is not finished, which gives 1 of 50.
    app.settings.typingProgress[1] = LessonProgress{true, 20, 95};
    app.settings.typingProgress[2] = LessonProgress{false, 10, 50};

    const auto stats = ProgressScreens::statisticsLines();
    const std::vector<std::string> want{
        "Games played: 12",
        "Correct answers: 2",
        "Wrong answers: 1",
        "Accuracy: 66.7 percent",
        "Best streak: 7 in a row",
        "Typing lessons completed: 1 of 50",
        "Best typing speed: 58 words per minute",
        "Best word chain: 1 word",
        "Dictionary lookups: 1234",
        "Achievements unlocked: 3 of 24",
    };
    // Fatal, because stats[10] is read below. That eleventh line changes with the clock, so just
    // its beginning is compared, while the ten before it must match exactly.
    ASSERT_EQ(stats.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(stats.begin(), stats.begin() + 10), want);
    EXPECT_TRUE(stats[10].starts_with("Current session time: ")) << stats[10];

    // The export written beside it keeps the point too.
    app.session.totalWords = 3;
    app.session.totalCorrect = 2;
    const std::string text = app.session.statsText(app.settings.lessonsCompleted());
    EXPECT_NE(text.find("Accuracy: 66.7%\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Best WPM: 58 words per minute\n"), std::string::npos) << text;
    // And the date a table reads out is German's long date.
    EXPECT_EQ(ProgressScreens::displayDate("2025-01-31 14:05"), "31. Januar 2025");
}

// Each case puts the larger streak in a different store, so reading just one of them would fail: 7
// and 5 give 7, 3 and 9 give 9. The chain line uses "word" for 1 alone; 0 and 12 take "words".
TEST_F(ProgressScreensTest, StatisticsEdgeFigures) {
    struct Case {
        std::int64_t chain;
        std::int64_t sessionStreak, scoresStreak;
        std::string chainLine, streakLine;
    };
    for (const Case& c : {Case{0, 0, 0, "Best word chain: 0 words", "Best streak: 0 in a row"},
                          Case{1, 7, 5, "Best word chain: 1 word", "Best streak: 7 in a row"},
                          Case{12, 3, 9, "Best word chain: 12 words", "Best streak: 9 in a row"}}) {
        App& app = App::shared();
        app.session.bestChain = c.chain;
        app.session.bestStreak = c.sessionStreak;
        app.scores.bestStreak = c.scoresStreak;
        const auto stats = ProgressScreens::statisticsLines();
        EXPECT_EQ(stats[7], c.chainLine);
        EXPECT_EQ(stats[4], c.streakLine);
    }
    // Right and wrong answers are both zero here, so a plain division would be 0/0. The line must
    // still give a number.
    EXPECT_EQ(ProgressScreens::statisticsLines()[3], "Accuracy: 0.0 percent") << "no answers at all";
}

TEST_F(ProgressScreensTest, TheStatisticsListShowsAllStatsSessionTimeAndExports) {
    window->push(ProgressScreens::statistics());
    EXPECT_EQ(rows(top()),
              (std::vector<std::string>{"View All Stats", "Session Time", "Export to File", "Back"}));
    choose("View All Stats");
    EXPECT_EQ(topTitle(), "Your Statistics");
    EXPECT_EQ(lines(top()), ProgressScreens::statisticsLines());
    top()->cancel();
    choose("Session Time");
    EXPECT_EQ(topTitle(), "Session Time");
    ASSERT_EQ(lines(top()).size(), 1u);
    EXPECT_TRUE(lines(top())[0].starts_with("Current session time: "));
    top()->cancel();
    // Drops what the earlier pages said, so the two checks below can only match speech that comes
    // from the export.
    said.clear();
    choose("Export to File");
    EXPECT_TRUE(heard("Export Statistics. Type a file name")) << allSaid();
    // Closing the file dialog without a name counts as cancelling, and the user is told so.
    closeDialogs();
    EXPECT_TRUE(heard("Export cancelled.")) << allSaid();
    choose("Back");
    EXPECT_EQ(topTitle(), "Root");
}

// --- Achievements ------------------------------------------------------------------------

TEST_F(ProgressScreensTest, AchievementsCountInTheTitleAndFilterTheirLines) {
    App& app = App::shared();
    // The three keys become the titles "First Word", "On a Roll" and "Perfect Game" on the page
    // below.
    app.session.achievements = {"first_word", "streak_5", "perfect_game"};
    window->push(ProgressScreens::achievements());
    EXPECT_EQ(topTitle(), "Achievements (3/24)");
    EXPECT_EQ(window->windowTitle().toStdString(), "Achievements (3/24)");
    EXPECT_EQ(rows(top()), (std::vector<std::string>{"View Unlocked", "View Locked", "View All", "Back"}));

    choose("View Unlocked");
    EXPECT_EQ(topTitle(), "Unlocked Achievements");
    EXPECT_EQ(lines(top()), (std::vector<std::string>{
                                "First Word: Answer your first word - UNLOCKED",
                                "On a Roll: Get 5 answers right in a row - UNLOCKED",
                                "Perfect Game: Finish a game without a single wrong answer - UNLOCKED"}))
        << "in the built-in order, not the order unlocked";
    // Unlocked while the page is open: the menu's count is fresh when it shows again.
    app.session.unlock("words_100");
    // Returning to the menu makes it count again, so its title goes from 3 to 4 without the menu
    // being reopened.
    top()->cancel();
    EXPECT_EQ(topTitle(), "Achievements (4/24)");

    choose("View Locked");
    // 24 achievements less the 4 unlocked by now.
    EXPECT_EQ(lines(top()).size(), 20u);
    EXPECT_TRUE(lines(top()).front().ends_with(" - Locked"));
    top()->cancel();

    // The loop also passes the four keys that are already unlocked. Afterwards nothing is locked,
    // and the empty category must show a sentence instead of a blank page.
    for (const auto& def : WordData::shared().achievements)
        app.session.unlock(def.key);
    choose("View Locked");
    EXPECT_EQ(lines(top()), std::vector<std::string>{"No achievements in this category yet. Keep playing!"});
    top()->cancel();
    choose("View All");
    EXPECT_EQ(topTitle(), "Achievements");
    EXPECT_EQ(lines(top()).size(), 24u);
}

// --- High scores ---------------------------------------------------------------------------

TEST_F(ProgressScreensTest, DatesReadAsTheLongDateOrAsStored) {
    // Only text that fits "yyyy-MM-dd HH:mm" from end to end is turned into a long date. A missing
    // time, extra text, or an impossible value such as month 13 comes back exactly as stored.
    // Empty text gives nullopt, so a caller can leave the date out altogether.
    const struct {
        const char* stored;
        std::optional<std::string> read;
    } cases[] = {
        {"2025-01-31 14:05", "January 31, 2025"},
        {"2024-02-29 00:00", "February 29, 2024"},
        {"31/01/2025", "31/01/2025"},
        {"2025-01-31", "2025-01-31"},
        {"2025-01-31 14:05 extra", "2025-01-31 14:05 extra"},
        {"2025-13-40 25:61", "2025-13-40 25:61"},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressScreens::displayDate(c.stored), c.read) << c.stored;

    // Each locale its own long style, never a weekday.
    const auto date = Dates::parse("2025-01-31 14:05", "yyyy-MM-dd HH:mm");
    // Must be fatal, as the optional is dereferenced on the next lines.
    ASSERT_TRUE(date);
    // The locale is passed in here, so the en_US in LC_TIME has no say in these two results.
    EXPECT_EQ(Dates::longDate(*date, "en_GB"), "31 January 2025");
    EXPECT_EQ(Dates::longDate(*date, "fr_FR"), "31 janvier 2025");
    // The "C" locale names no country; its dates must still come out in the American long style.
    setenv("LC_TIME", "C.UTF-8", 1);
    EXPECT_EQ(ProgressScreens::displayDate("2025-01-31 14:05"), "January 31, 2025");
}

TEST_F(ProgressScreensTest, HighScoresReadEachGamesTable) {
    auto& tables = App::shared().scores.highScores;
    // Each entry holds points, stored date and streak. The second has no date, and its streak of 1
    // is not read out, leaving just "2. 450 points". The third keeps "yesterday" as stored, and
    // its streak of 2 is read.
    tables["category_guess"] = {{900, "2025-01-31 14:05", 12}, {450, "", 1}, {300, "yesterday", 2}};
    tables["hangman"] = {{75, "2025-03-02 09:00", 0}};
    window->push(ProgressScreens::highScores());
    EXPECT_EQ(top()->detail, "Your ten best scores in each game.");
    // Every game gets a row, with or without scores. The `category_guess` table appears under the
    // name Category Challenge, with 900, its best score, in the label.
    EXPECT_EQ(rows(top()),
              (std::vector<std::string>{"Word Scramble: no scores yet", "Hangman: best 75 points",
                                        "Speed Spell: no scores yet", "Category Challenge: best 900 points",
                                        "Word Chain: no scores yet", "Back"}));
    choose("Category Challenge");
    EXPECT_EQ(topTitle(), "High Scores - Category Challenge");
    EXPECT_EQ(lines(top()),
              (std::vector<std::string>{"1. 900 points, January 31, 2025, streak at the end 12",
                                        "2. 450 points", "3. 300 points, yesterday, streak at the end 2"}));
    top()->cancel();
    choose("Word Scramble");
    EXPECT_EQ(lines(top()), std::vector<std::string>{"No high scores yet. Play a game to set one!"});
}

// --- Practice Mode -------------------------------------------------------------------------

TEST_F(ProgressScreensTest, PracticeModeCountsItsListsAndSaysWhenOneIsEmpty) {
    window->push(ProgressScreens::practiceMode());
    EXPECT_EQ(rows(top()),
              (std::vector<std::string>{"Practice Missed Words (0)", "Custom Word List (0)",
                                        "Add Custom Word", "Remove Words", "View Word History", "Back"}));
    // An empty list opens a page of advice instead of an introduction, so no run can start without
    // words. The advice differs between the two lists.
    choose("Custom Word List");
    EXPECT_EQ(topTitle(), "Custom Words");
    EXPECT_EQ(lines(top()), (std::vector<std::string>{"No words in Custom Words yet.",
                                                      "Choose Add Custom Word to add one."}));
    top()->cancel();
    choose("Practice Missed Words");
    EXPECT_EQ(lines(top()),
              (std::vector<std::string>{"No words in Missed Words yet.", "Play some games first!"}));
    top()->cancel();
    EXPECT_EQ(plays("practice_start"), 0u);

    // Passing false records a wrong answer, which is what puts a word on the missed list.
    for (const char* word : {"island", "rhythm"})
        App::shared().session.addWord(word, false);
    top()->cancel();
    window->push(ProgressScreens::practiceMode());
    EXPECT_EQ(rows(top())[0], "Practice Missed Words (2)");
}

TEST_F(ProgressScreensTest, APracticeTakesAtMostTenWordsAndSaysHowMany) {
    Session& session = App::shared().session;
    // Makes 25 different words, "worda" to "wordy", well above the ten a run may take.
    for (int i = 0; i < 25; ++i)
        session.wordsMissed.push_back("word" + std::string(1, static_cast<char>('a' + i)));
    startPractice("Practice Missed Words");
    EXPECT_EQ(practice()->words.size(), 10u);
    EXPECT_EQ(practice()->listName, "Missed Words");
    window->pop();

    session.customWords = {"zebra"};
    window->push(ProgressScreens::practiceMode());
    choose("Custom Word List");
    EXPECT_EQ(lines(top()),
              (std::vector<std::string>{"Practice Mode: Custom Words", "1 words to practice",
                                        "Type each word and press Return", "Press Escape to exit early",
                                        "Press Return to begin!"}));
    // The first practice was begun and the second only got as far as its introduction, yet the
    // count is 2. So the sound belongs to the introduction, and starting the run does not play it
    // again.
    EXPECT_EQ(plays("practice_start"), 2u);
}

TEST_F(ProgressScreensTest, APracticeRunMastersTheWordsTypedRightAndEndsWithResults) {
    Session& session = App::shared().session;
    // Three wrong answers fill the missed list and also bring totalWords to 3, the figure that
    // must be unchanged at the end.
    for (const char* word : {"island", "rhythm", "necessary"})
        session.addWord(word, false);
    startPractice("Practice Missed Words");
    // Used only while the run is on top. After the last answer the results page takes over, and
    // the test goes through top() again.
    PracticeScreen& run = *practice();
    EXPECT_TRUE(run.isBusy);
    EXPECT_EQ(voice().back(), "Word 1 of 3. Type: island");
    EXPECT_FALSE(recorder->entries().back().interrupt) << "the first word waits behind the intro";

    // Capitals go in as small letters; spaces, digits and other marks do not go in at all.
    for (const char* typed : {"I", "s", " ", "7", "!", "l", "a", "n", "d"})
        run.keyDown(key(typed));
    // Nine keys were pressed and six letters went in. Here keyDown() places the letters by itself,
    // with no insertText() from the test.
    EXPECT_EQ(field(), "island");
    run.keyDown(key("\r", platform::KeyCode::returnKey));
    EXPECT_EQ(said.back(), "Correct!");
    EXPECT_EQ(plays("word_mastered"), 1u);
    // The word answered right has left the missed list, and the file shows it before the run is
    // over.
    EXPECT_EQ(sessionFile()["words_missed"], json({"rhythm", "necessary"})) << "saved at once";

    // Between the answer and the next word, answer keys wait: nothing is graded
    // against a word not asked yet, and nothing is typed into the old answer.
    said.clear();
    run.keyDown(key("\r", platform::KeyCode::returnKey));
    run.keyDown(key("r"));
    EXPECT_TRUE(said.empty()) << allSaid();
    EXPECT_EQ(field(), "island");
    // The index moves on as soon as an answer is graded, while the next word is announced 0.3
    // seconds later. In between it already points at a word the user has not heard.
    EXPECT_EQ(run.index, 1);
    dispatch->advance(0.3);
    EXPECT_EQ(said.back(), "Word 2 of 3. Type: rhythm");
    EXPECT_EQ(field(), "");

    // Return on an empty field is not graded as a miss: the index stays at 1 and the same word can
    // still be answered.
    run.keyDown(key("\r", platform::KeyCode::returnKey));
    EXPECT_EQ(said.back(), "Type the word first.");
    EXPECT_EQ(run.index, 1);
    answer("rythm");
    EXPECT_EQ(said.back(), "The word was rhythm, spelled R,, H,, Y,, T,, H,, M.") << "a miss spells the word";
    EXPECT_EQ(plays("wrong"), 1u);
    dispatch->advance(0.3);
    answer("NECESSARY");
    // The count starts from the clear() above, so the "Correct!" for island is not part of it.
    EXPECT_EQ(heardCount("Correct!"), 1u) << "letter case does not count";

    // The clock is not advanced before this check: the results follow the last answer directly,
    // without the 0.3 second pause that separates words.
    ASSERT_EQ(topTitle(), "Practice Results");
    // 2 of 3 is 66.67, shown here as a whole 67 percent, unlike the one decimal of the statistics
    // page.
    EXPECT_EQ(lines(top()),
              (std::vector<std::string>{"Practice Complete!", "Words correct: 2 out of 3",
                                        "Accuracy: 67 percent", "Keep practicing, you'll improve!"}));
    EXPECT_EQ(plays("practice_complete"), 1u);
    EXPECT_EQ(sessionFile()["words_missed"], json({"rhythm"}));
    EXPECT_EQ(session.totalWords, 3) << "a practice records no statistics";
    // Cancelling does not leave the results; it only tells the user which key does. close() is the
    // way out.
    top()->cancel();
    EXPECT_EQ(said.back(), "Press Return to continue.");
    static_cast<ReadingScreen*>(top())->close();
    EXPECT_EQ(topTitle(), "Practice Mode");
    EXPECT_EQ(rows(top())[0], "Practice Missed Words (1)");
}

TEST_F(ProgressScreensTest, ResultsRoundHalvesUpAndChooseTheirMessage) {
    // 1 of 8 is 12.5 percent and must read 13, the case where rounding halves to even would give
    // 12. The message follows the percentage: 100 is perfect, 80 is already "Well done!", and 78
    // still gets "Keep practicing".
    const struct {
        std::int64_t correct, total;
        const char* accuracy;
        const char* message;
    } cases[] = {
        {7, 9, "Accuracy: 78 percent", "Keep practicing, you'll improve!"},
        {8, 10, "Accuracy: 80 percent", "Well done! Keep practicing!"},
        {2, 3, "Accuracy: 67 percent", "Keep practicing, you'll improve!"},
        {1, 8, "Accuracy: 13 percent", "Keep practicing, you'll improve!"},
        {3, 3, "Accuracy: 100 percent", "Perfect score! Great job!"},
        {0, 1, "Accuracy: 0 percent", "Keep practicing, you'll improve!"},
    };
    for (const auto& c : cases) {
        const auto got = PracticeScreen::resultLines(c.correct, c.total);
        EXPECT_EQ(got[2], c.accuracy) << c.correct << "/" << c.total;
        EXPECT_EQ(got[3], c.message) << c.correct << "/" << c.total;
    }
}

TEST_F(ProgressScreensTest, EscapeEndsARunWithoutResultsAndKeepsWhatWasAnswered) {
    Session& session = App::shared().session;
    // "apple" is on both lists, so a right answer in the custom run must also take it off the
    // missed list.
    session.customWords = {"apple", "pear"};
    session.wordsMissed = {"apple"};
    startPractice("Custom Word List");
    answer("apple");
    said.clear();
    // Leaves during the pause after the first answer, while the announcement of "pear" is still
    // waiting in the dispatcher.
    top()->cancel();
    EXPECT_EQ(said.front(), "Practice ended.");
    EXPECT_EQ(topTitle(), "Practice Mode");
    EXPECT_TRUE(session.wordsMissed.empty());
    said.clear();
    // One second is well past the 0.3 second pause, so a word still posted would be spoken by now.
    dispatch->advance(1);
    EXPECT_TRUE(said.empty()) << "no word is posted after the run was left: " << allSaid();
}

TEST_F(ProgressScreensTest, RepeatSaysTheWordAgainAndSpellSlowlySpellsIt) {
    App::shared().session.customWords = {"cat"};
    startPractice("Custom Word List");
    App::shared().perform(Command::repeatPrompt);
    EXPECT_EQ(said.back(), "Word 1 of 1. Type: cat");
    App::shared().perform(Command::spellSlowly);
    // The expected text comes from CharacterNames itself, so this checks that the run spells its
    // current word that way, not the exact wording.
    EXPECT_EQ(said.back(), CharacterNames::spellSlowly("cat"));
}

// --- Custom words ---------------------------------------------------------------------------

TEST_F(ProgressScreensTest, AddingACustomWord) {
    Session& session = App::shared().session;
    session.customWords = {"zebra"};
    window->push(ProgressScreens::practiceMode());
    choose("Add Custom Word");
    auto* prompt = dynamic_cast<TextPromptScreen*>(top());
    ASSERT_NE(prompt, nullptr);
    // body() is called on every newly opened prompt before its field is touched. The lambda below
    // holds `prompt` by reference, so it types into whichever prompt was assigned last.
    prompt->body();
    auto typeIn = [&](const QString& text) {
        prompt->field->setText(text);
        prompt->textDidChange();
    };

    // The space and the digit are both taken out, leaving "ab", and the rule is spoken at the same
    // time.
    typeIn("ab 1");
    EXPECT_EQ(prompt->field->text(), "ab");
    EXPECT_EQ(said.back(), "Letters, apostrophes and hyphens only.");
    typeIn("");
    prompt->submit();
    EXPECT_EQ(said.back(), "Please type a word first.");

    // Differs from the stored "zebra" only in its capital, so it counts as a duplicate. The prompt
    // still closes, but without a sound.
    typeIn("Zebra");
    const std::size_t soundsBefore = sound->voices().size();
    prompt->submit();
    EXPECT_EQ(heardCount("Zebra is already on your practice list."), 1u);
    EXPECT_EQ(sound->voices().size(), soundsBefore) << "no sound for a word already there";
    EXPECT_EQ(topTitle(), "Practice Mode");

    choose("Add Custom Word");
    prompt = dynamic_cast<TextPromptScreen*>(top());
    prompt->body();
    typeIn("Mother-in-law's");
    prompt->submit();
    EXPECT_EQ(heardCount("Added Mother-in-law's to your practice list."), 1u);
    EXPECT_EQ(plays("correct"), 1u);
    // Spoken back as typed but stored in small letters, at the end of the list.
    EXPECT_EQ(session.customWords, (std::vector<std::string>{"zebra", "mother-in-law's"}));
    EXPECT_EQ(rows(top())[1], "Custom Word List (2)");

    choose("Add Custom Word");
    prompt = dynamic_cast<TextPromptScreen*>(top());
    prompt->body();
    // Set without textDidChange(), so the refusal has to come from submit(). The field is emptied
    // and the prompt stays open for another try.
    prompt->field->setText("shit");
    prompt->submit();
    EXPECT_EQ(said.back(), "That word is not allowed in Tarvelo. Try another word.");
    EXPECT_EQ(top(), prompt) << "the prompt stays open";
    EXPECT_EQ(prompt->field->text(), "");
    prompt->cancel();
    EXPECT_EQ(heardCount("Cancelled."), 1u);
    EXPECT_EQ(topTitle(), "Practice Mode");
}

TEST_F(ProgressScreensTest, RemovingWordsAsksFirstAndKeepsTheOtherList) {
    Session& session = App::shared().session;
    // "rhythm" is on both lists and so gets two rows, each naming its list. Removing one row must
    // leave the other list alone.
    session.customWords = {"rhythm"};
    session.wordsMissed = {"rhythm", "island"};
    window->push(ProgressScreens::removeWords());
    EXPECT_EQ(top()->detail, "Choose a word to remove it from your practice lists.");
    EXPECT_EQ(rows(top()), (std::vector<std::string>{"rhythm (custom word)", "rhythm (missed word)",
                                                     "island (missed word)", "Back"}));
    EXPECT_TRUE(list()->rowGap(3));

    // Choosing a row only opens the question. The word goes when Return confirms it, and Escape
    // keeps it.
    list()->activate(0);
    ASSERT_NE(sheet(), nullptr);
    EXPECT_TRUE(heard("Remove rhythm from your custom words?")) << allSaid();
    keys::click(sheet(), Qt::Key_Escape);
    EXPECT_EQ(said.back(), "Kept rhythm.");
    EXPECT_EQ(session.customWords.size(), 1u);

    list()->activate(0);
    ASSERT_NE(sheet(), nullptr);
    keys::click(sheet(), Qt::Key_Return);
    EXPECT_EQ(said.back(), "Removed rhythm.");
    EXPECT_TRUE(session.customWords.empty());
    EXPECT_EQ(session.wordsMissed, (std::vector<std::string>{"rhythm", "island"}));
    EXPECT_EQ(rows(top()),
              (std::vector<std::string>{"rhythm (missed word)", "island (missed word)", "Back"}));
    // The last custom word leaves an empty array in the file.
    EXPECT_EQ(sessionFile()["custom_words"], json::array());

    session.wordsMissed.clear();
    // The store was changed behind the screen's back, so the rows have to be rebuilt by hand
    // before they are compared.
    list()->rebuild();
    EXPECT_EQ(rows(top()), (std::vector<std::string>{"No words to remove.", "Back"}));
}

// Each call builds a page from the history as it stands. An empty history has no count in its
// title, one word takes the singular, and the words are numbered from 1 in stored order.
TEST_F(ProgressScreensTest, WordHistoryCountsItsWords) {
    EXPECT_EQ(ProgressScreens::wordHistory()->title, "Word History");
    EXPECT_EQ(ProgressScreens::wordHistory()->lines,
              std::vector<std::string>{"No words in history yet. Play some games first!"});
    App::shared().session.wordHistory = {"cat"};
    EXPECT_EQ(ProgressScreens::wordHistory()->title, "Word History - 1 Word");
    App::shared().session.wordHistory = {"dog", "cat"};
    const auto page = ProgressScreens::wordHistory();
    EXPECT_EQ(page->title, "Word History - 2 Words");
    EXPECT_EQ(page->lines, (std::vector<std::string>{"Word 1: dog", "Word 2: cat"}));
}

TEST_F(ProgressScreensTest, WordCharactersAreLettersOfAnyScriptApostrophesAndHyphens) {
    for (const char* yes : {"a", "Z", "é", "ß", "ж", "'", "-", "e\u0301"})
        EXPECT_TRUE(ProgressScreens::wordCharacters(yes)) << yes;
    for (const char* no : {"1", " ", ".", "_", "\u2019", "", "\t"})
        EXPECT_FALSE(ProgressScreens::wordCharacters(no)) << no;
}
