/*
 * Exercises the progress record kept in session_data.json: word counts and lists, personal bests,
 * play time and the text export. Most tests change a Session through its methods, then check both
 * its public fields and the file, because a change is saved at once. Where a call should change
 * nothing, the test looks for the absence of a file instead. load sets canSave, save depends on
 * it, and clearProgress turns it on again. The export tests need no folder, as statsText is built
 * from the fields and its two arguments.
 */
#include "ScratchDir.h"
#include "data/Session.h"
#include "platform/Uptime.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;
using Words = std::vector<std::string>;

class SessionFile : public DataFolderTest {
protected:
    // Parses the file anew on each call, so the result is what is on disk at that moment;
    // json::parse throws if the text is not JSON.
    json written() const { return json::parse(ScratchDir::read(file("session_data.json"))); }
    bool exists() const { return fs::exists(file("session_data.json")); }
};

TEST_F(SessionFile, WordsAreCountedLowerCasedAndSavedAtOnce) {
    Session s;
    s.addWord("Cat", false);
    // A right answer adds to the counts but does not take the word off the missed list; only
    // mastered does that here. The history holds one "cat" for both spellings.
    s.addWord("cat", true);
    EXPECT_EQ(s.totalWords, 2);
    EXPECT_EQ(s.totalCorrect, 1);
    EXPECT_EQ(s.wordsMissed, Words{"cat"});
    EXPECT_EQ(s.wordHistory, Words{"cat"});
    EXPECT_EQ(s.sessionAccuracy(), 50);
    EXPECT_EQ(written()["words_missed"], json::array({"cat"}));

    // Lower-casing has to reach letters outside ASCII, here the accented capital at the start.
    s.addWord("ÉCOLE", false);
    EXPECT_EQ(s.wordsMissed, (Words{"cat", "école"}));
}

TEST_F(SessionFile, TheEmptyWordChangesNothing) {
    Session s;
    s.addWord("", true);
    EXPECT_EQ(s.totalWords, 0);
    EXPECT_TRUE(s.wordsEncountered.empty());
    EXPECT_FALSE(exists());
}

TEST_F(SessionFile, HistoryKeepsTheNewest500) {
    Session s;
    s.canSave = false; // 500 writes would only slow the test down
    // The newest word goes to the front, so the 501st push drops "w1" from the back and leaves
    // "w2" last.
    for (int i = 1; i <= 501; ++i)
        s.addWord("w" + std::to_string(i), true);
    ASSERT_EQ(s.wordHistory.size(), 500u);
    EXPECT_EQ(s.wordHistory.front(), "w501");
    EXPECT_EQ(s.wordHistory.back(), "w2");
}

TEST_F(SessionFile, MissedWordsAreListedOnceUntilMastered) {
    Session s;
    s.addWord("dog", false);
    s.addWord("dog", false);
    EXPECT_EQ(s.wordsMissed, Words{"dog"});
    s.mastered("DOG");
    EXPECT_TRUE(s.wordsMissed.empty());
    // Deleting the file makes a needless write visible: it would reappear if mastered saved
    // without having removed a word.
    fs::remove(file("session_data.json"));
    s.mastered("dog");
    EXPECT_FALSE(exists()) << "nothing removed, nothing saved";
}

TEST_F(SessionFile, BestsOnlyRiseAndOnlyARiseIsSaved) {
    Session s;
    EXPECT_TRUE(s.updateWPM(40));
    fs::remove(file("session_data.json"));
    // An equal value is not a rise, so the call returns false and leaves the deleted file missing.
    EXPECT_FALSE(s.updateWPM(40));
    EXPECT_FALSE(exists());
    EXPECT_TRUE(s.updateWPM(40.5));
    EXPECT_EQ(written()["best_wpm"], 40.5);

    // Zero and negative amounts are ignored, so the counter cannot be lowered.
    s.incrementLookups(0);
    s.incrementLookups(-3);
    EXPECT_EQ(s.dictionaryLookups, 0);
    s.incrementLookups(2);
    EXPECT_EQ(s.dictionaryLookups, 2);

    s.updateChain(7);
    s.updateChain(3);
    s.updateStreak(9);
    s.updateStreak(-1);
    EXPECT_EQ(s.bestChain, 7);
    EXPECT_EQ(s.bestStreak, 9);

    EXPECT_FALSE(s.addCustomWord("")) << "an empty word is never a new practice word";
}

TEST_F(SessionFile, PracticeWordsAndAchievementsAreKeptOnce) {
    Session s;
    EXPECT_TRUE(s.addCustomWord("zebra"));
    EXPECT_FALSE(s.addCustomWord("Zebra"));
    // Goes past the duplicate check of addCustomWord, since a loaded file can bring doubles too.
    // Removal must then take out every copy, whatever the case of the word passed in.
    s.customWords.push_back("zebra");
    s.removeCustomWord("ZEBRA");
    EXPECT_TRUE(s.customWords.empty());

    EXPECT_TRUE(s.unlock("first_word"));
    EXPECT_FALSE(s.unlock("first_word"));
    EXPECT_EQ(s.achievements, Words{"first_word"});
}

TEST_F(SessionFile, AllGamesCountsEachGameOnce) {
    Session s;
    // Five calls cover only four different games, so the answer stays false until "word_chain"
    // arrives. The key here is "category", whereas the score table is called "category_guess".
    for (const char* game : {"word_scramble", "hangman", "hangman", "speed_spell", "category"})
        s.recordGamePlayed(game);
    EXPECT_FALSE(s.allGamesPlayed());
    s.recordGamePlayed("word_chain");
    EXPECT_TRUE(s.allGamesPlayed());
}

TEST_F(SessionFile, LoadingReadsEachValueOnItsOwn) {
    Words history;
    for (int i = 0; i < 600; ++i)
        history.push_back("H" + std::to_string(i));
    // One bad value must not spoil its neighbours. Numbers may come as text, so "42.5" and "12"
    // are read, while true and 1e300 leave their counters at 0. A list given as plain text stays
    // empty, and a non-text item such as 3 is skipped.
    json file_ = {{"version", 1},
                  {"best_wpm", "42.5"},
                  {"total_words", true},
                  {"total_correct", 1e300},
                  {"best_chain", "12"},
                  {"custom_words", {"Zebra", 3, "ZEBRA"}},
                  {"words_missed", "dog"},
                  {"word_history", history},
                  {"achievements", {"First_Word"}},
                  {"last_played", "whenever"},
                  {"theme", {{"kept", true}}}};
    ScratchDir::write(file("session_data.json"), file_.dump());
    Session s;
    s.load();
    EXPECT_FALSE(s.loadError);
    EXPECT_EQ(s.bestWPM, 42.5);
    EXPECT_EQ(s.totalWords, 0);
    EXPECT_EQ(s.totalCorrect, 0);
    EXPECT_EQ(s.bestChain, 12);
    EXPECT_EQ(s.customWords, (Words{"zebra", "zebra"})) << "lists are taken as they are";
    EXPECT_TRUE(s.wordsMissed.empty());
    // The limit of 500 is not applied on load but when the next word is added, which is why the
    // size drops only after addWord below. Words are lower-cased on load; achievement names are
    // not.
    EXPECT_EQ(s.wordHistory.size(), 600u);
    EXPECT_EQ(s.wordHistory.front(), "h0");
    EXPECT_EQ(s.achievements, Words{"First_Word"});

    s.addWord("new", true);
    EXPECT_EQ(s.wordHistory.size(), 500u);
    const json d = written();
    EXPECT_EQ(d["theme"], json({{"kept", true}}));
    // The stored time is replaced at each save, so even an unreadable value from the file does not
    // last.
    EXPECT_NE(d["last_played"], "whenever");
    EXPECT_EQ(d["last_played"].get<std::string>().size(), 26u);
}

TEST_F(SessionFile, AListInsteadOfAnObjectIsNamedAndReplaced) {
    ScratchDir::write(file("session_data.json"), "[1]");
    Session s;
    s.load();
    EXPECT_EQ(s.loadError, "Saved progress was in an unexpected format and was not used. A copy was saved as "
                           "session_data.json.corrupt-1.");
    EXPECT_TRUE(s.save());
    EXPECT_EQ(written()["total_words"], 0);
}

TEST_F(SessionFile, ClearAllKeepsPracticeWordsAndPlayTime) {
    // A folder in the file's place makes load fail to open it, which turns canSave off. It is
    // removed again below so that the write made by clearProgress has somewhere to go.
    fs::create_directories(file("session_data.json"));
    Session s;
    s.load();
    EXPECT_FALSE(s.canSave);
    fs::remove(file("session_data.json"));
    s.totalSessionTime = 3000;
    s.customWords = {"rhythm"};
    s.achievements = {"first_word"};
    s.addWord("cat", false);
    s.recordGamePlayed("hangman");
    s.clearProgress();
    EXPECT_TRUE(s.canSave);
    EXPECT_EQ(s.totalSessionTime, 3000);
    EXPECT_EQ(s.customWords, Words{"rhythm"});
    EXPECT_TRUE(s.achievements.empty());
    EXPECT_TRUE(s.wordsMissed.empty());
    EXPECT_TRUE(s.wordsEncountered.empty());
    EXPECT_TRUE(s.gamesPlayedThisSession.empty());
    EXPECT_EQ(written()["custom_words"], json::array({"rhythm"}));
}

TEST_F(SessionFile, PlayTimeIsAddedAtTheEndOfASession) {
    Session s;
    s.totalSessionTime = 100;
    // Puts the start 125.7 seconds back. Whole seconds are counted, so this gives 125, and the
    // total becomes 100 + 125 = 225. The spare 0.3 seconds is the time the test has before the
    // count would reach 126.
    s.sessionStart = platform::uptime() - 125.7;
    EXPECT_EQ(s.sessionSeconds(), 125);
    s.endSession();
    EXPECT_EQ(s.totalSessionTime, 225);
    // Ending the session also restarts its clock, so the same seconds are not counted a second
    // time.
    EXPECT_EQ(s.sessionSeconds(), 0);
    EXPECT_EQ(written()["total_session_time"], 225);
}

namespace {

// The export with its time stamp line blanked, since it names the minute it was made.
std::string withoutStamp(std::string text) {
    // The length check holds the stamp to a 16-character date and time before it is blanked. If
    // the label were missing, at would be npos and replace would throw.
    const auto at = text.find("Generated: ");
    const auto end = text.find('\n', at);
    EXPECT_EQ(end - at, std::string("Generated: 2025-01-02 03:04").size());
    return text.replace(at, end - at, "Generated: <now>");
}

} // namespace

TEST(SessionExport, StatisticsText) {
    // The arguments are the completed lessons and the number of achievements that exist. With no
    // words typed the accuracy must still print as 0.0%.
    Session fresh;
    EXPECT_EQ(withoutStamp(fresh.statsText(0, 24)), "\n"
                                                    "Tarvelo - My Statistics\n"
                                                    "==========================================\n"
                                                    "Generated: <now>\n"
                                                    "\n"
                                                    "OVERALL STATS\n"
                                                    "-------------\n"
                                                    "Total Words Typed: 0\n"
                                                    "Total Correct: 0\n"
                                                    "Accuracy: 0.0%\n"
                                                    "Best Streak: 0 in a row\n"
                                                    "\n"
                                                    "TYPING STATS\n"
                                                    "------------\n"
                                                    "Best WPM: 0 words per minute\n"
                                                    "Typing Lessons Completed: 0/50\n"
                                                    "\n"
                                                    "GAME STATS\n"
                                                    "----------\n"
                                                    "Best Word Chain: 0 words\n"
                                                    "Dictionary Lookups: 0\n"
                                                    "\n"
                                                    "TIME PLAYED\n"
                                                    "-----------\n"
                                                    "Total Time: 0 seconds\n"
                                                    "\n"
                                                    "ACHIEVEMENTS\n"
                                                    "------------\n"
                                                    "Unlocked: 0/24\n");

    // Values chosen for their formatting: 2 of 3 gives 66.7%, 41.6 rounds to 42, and 3661 seconds
    // reads as 1 hour, 1 minute with the last second left out. The large streak shows that no
    // thousands separators are added.
    Session used;
    used.totalWords = 3;
    used.totalCorrect = 2;
    used.bestStreak = 1234567;
    used.bestWPM = 41.6;
    used.bestChain = 12;
    used.dictionaryLookups = 5;
    used.totalSessionTime = 3661;
    used.achievements = {"first_word", "streak_5"};
    const std::string text = used.statsText(7, 24);
    // The newlines around each entry force a match on the whole line, not on a part of a longer
    // one.
    for (const char* line :
         {"\nAccuracy: 66.7%\n", "\nBest Streak: 1234567 in a row\n", "\nBest WPM: 42 words per minute\n",
          "\nTyping Lessons Completed: 7/50\n", "\nBest Word Chain: 12 words\n",
          "\nTotal Time: 1 hour, 1 minute\n", "\nUnlocked: 2/24\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
}
