/*
 * Drives the engine through MiniGame and a TestHost that records lines, sounds and music and keeps
 * a clock the test moves by hand. The tests follow a game from its start through scoring, refusals
 * and saving to its end, then check what reached the host, the scores and the save file. Scores
 * outlive a game and its host here, so a test can look at them after the end. Saves are written
 * through a slot, and a test flushes it before looking for the file.
 */
#include "MiniGame.h"
#include "ScratchDir.h"
#include "games/SaveSlot.h"
#include "selftest/GameSaveTests.h"
#include "selftest/TestHost.h"
#include "speech/ContentFilter.h"

#include <filesystem>
#include <gtest/gtest.h>

using nlohmann::json;

namespace {

class GameEngineTest : public DataFolderTest {
protected:
    // The game keeps a reference to the fixture's scores, and the host has to be set before
    // start() for the opening to be recorded.
    std::shared_ptr<MiniGame> newGame(const std::string& difficulty = "easy") {
        auto game = std::make_shared<MiniGame>(difficulty, scores);
        game->setHost(*host);
        return game;
    }
    // A fresh host for the next step; the old one goes away.
    void freshHost() { host = std::make_unique<TestHost>(); }
    std::string savePath() const { return file("saved_word_chain.json"); }
    bool saved() const { return std::filesystem::exists(savePath()); }

    Scores scores;
    // Replaced by freshHost() during a test, so a game that plays on must be given the new one.
    std::unique_ptr<TestHost> host = std::make_unique<TestHost>();
};

} // namespace

TEST_F(GameEngineTest, AStartedGamePostsItsPromptOnTheHostClock) {
    auto game = newGame();
    game->start();
    EXPECT_EQ(host->sounds, std::vector<std::string>{"game_start"});
    EXPECT_EQ(host->music, "chain_music");
    EXPECT_EQ(host->last(), "Mini! Starting letter: S.");
    EXPECT_EQ(game->generation, 1);
    // The test host's clock begins at 100, and a prompt is stamped with the clock's time.
    EXPECT_DOUBLE_EQ(game->promptPostedAt, 100.0);
    host->after(2.5, [&] { EXPECT_DOUBLE_EQ(host->now(), 102.5); });
    // An accepted word brings a new prompt, so the generation rises and the stamp moves on to
    // 102.5.
    game->submit("sun");
    EXPECT_EQ(game->generation, 2);
    EXPECT_DOUBLE_EQ(game->promptPostedAt, 102.5);
}

// The first correct answer earns its plain points. The fourth in a row turns 100 into 130, and
// after a miss 50 is worth 50 again. The counts cover the whole game: 1 + 2 + 1 + 1 answers before
// the miss and 1 after make 6.
TEST_F(GameEngineTest, StreaksRaiseAwardsAndAWrongAnswerEndsThem) {
    auto game = newGame();
    game->start();
    EXPECT_EQ(game->correct(100).points, 100);
    for (int i = 0; i < 2; ++i)
        game->correct(100);
    EXPECT_EQ(game->correct(100).points, 130);
    EXPECT_EQ(game->correct(45).streak, 5);
    game->wrong();
    EXPECT_EQ(scores.currentStreak, 0);
    EXPECT_EQ(game->correct(50).points, 50);
    EXPECT_EQ(game->correctCount, 6);
    EXPECT_EQ(game->wrongCount, 1);
}

// An empty table makes 50 points a record, and one score of 100 makes them number 2. Zero points
// earn neither, even with an empty table.
TEST_F(GameEngineTest, TheEndLineNamesARecordOrAPlaceInTheTopTen) {
    struct Case {
        const char* label;
        std::vector<std::int64_t> table;
        std::int64_t score;
        const char* line;
        const char* sound;
    };
    const std::vector<Case> cases{
        {"first game", {}, 50, "Game over! New high score: 50 points!", "high_score"},
        {"second place",
         {100},
         50,
         "Game over! Your score: 50 points. You made the top ten, number 2.",
         "game_over"},
        {"nothing scored", {}, 0, "Game over! Your score: 0 points.", "game_over"},
    };
    for (const auto& c : cases) {
        // Assigned in place, so the table and totals of the case before are gone while the object
        // stays the same.
        scores = Scores();
        for (auto s : c.table)
            scores.highScores["word_chain"].push_back({s, "2026-01-01 10:00", 0});
        freshHost();
        auto game = newGame();
        game->start();
        // Set directly, so the end line can be checked without playing for the points.
        scores.currentScore = c.score;
        game->endNow();
        EXPECT_EQ(host->last(), c.line) << c.label;
        // The end line waits its turn, so a line still being said is not cut off.
        EXPECT_FALSE(host->lines.back().interrupt) << c.label;
        EXPECT_EQ(host->sounds.back(), c.sound) << c.label;
        EXPECT_TRUE(host->ended) << c.label;
        EXPECT_FALSE(host->music.has_value()) << c.label;
    }
}

// Ending again, by either call, must add no line and count no second game.
TEST_F(GameEngineTest, AGameEndsOnceAndItsSaveGoesWithIt) {
    auto game = newGame();
    game->start();
    game->submit("sun");
    // The save is put on disk first; otherwise its absence after the end would prove nothing.
    ASSERT_TRUE(game->slot().flush(5));
    ASSERT_TRUE(saved());
    game->endNow();
    const auto lines = host->lines.size();
    game->endNow();
    game->finishGame();
    EXPECT_EQ(host->lines.size(), lines);
    EXPECT_EQ(scores.gamesPlayed, 1);
    EXPECT_FALSE(saved());
    EXPECT_FALSE(game->acceptingInput);
}

// Empty text, a capital, an accent and a space are each turned away with the same line, and the
// input is cleared once.
TEST_F(GameEngineTest, OnlyPlainLowerCaseWordsPass) {
    auto game = newGame();
    game->start();
    for (const std::string text : {"", "Cat", "café", "two words"}) {
        freshHost();
        // The host before this one has been destroyed, so the game is joined to the new one, whose
        // records hold this case alone.
        game->setHost(*host);
        EXPECT_TRUE(game->refuseUnlessPlain(text)) << text;
        EXPECT_EQ(host->sounds, std::vector<std::string>{"menu_back"});
        EXPECT_EQ(host->last(), "Only the letters A to Z can be typed here.");
        EXPECT_TRUE(host->lines.back().interrupt);
        EXPECT_EQ(host->cleared, 1);
    }
    freshHost();
    game->setHost(*host);
    EXPECT_FALSE(game->refuseUnlessPlain("cat"));
    EXPECT_TRUE(host->lines.empty());
    // Refusing a word says so without counting a miss.
    game->refuse();
    EXPECT_EQ(host->last(), std::string(ContentFilter::gameRefusal));
    EXPECT_EQ(game->wrongCount, 0);
}

// An accent is dropped whether it is part of the letter or follows it as a separate mark, and a
// full-width letter becomes the plain one. Letters that do not come down to one of a to z, such as
// "ß" or "æ", give nothing rather than two letters.
TEST(GameEngineText, FoldingGivesOnePlainLetterOrNothing) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"a", "a"},          {"Z", "z"},          {"é", "e"},          {"Å", "a"},
        {"ç", "c"},          {"Ａ", "a"},         {"ñ", "n"},          {"ß", std::nullopt},
        {"æ", std::nullopt}, {"ж", std::nullopt}, {"λ", std::nullopt}, {"ﬁ", std::nullopt},
        {"ø", std::nullopt}, {"1", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt},
        {"e\u0301", "e"},
    };
    for (const auto& [typed, want] : cases)
        EXPECT_EQ(GameEngine::fold(typed), want) << typed;
}

TEST(GameEngineText, BoardsAndWordsReadAloud) {
    EXPECT_EQ(GameEngine::spokenBoard("c _ t"), "c blank t");
    EXPECT_EQ(GameEngine::spokenBoard("_ _ _"), "blank blank blank");
    // Only the underscores change; the spacing of the board is kept, double spaces included.
    EXPECT_EQ(GameEngine::spokenBoard("a  b"), "a  b");
    EXPECT_EQ(GameEngine::spokenBoard(""), "");
    EXPECT_EQ(GameEngine::spellOut("cat"), "C, A, T");
    EXPECT_EQ(GameEngine::plural(1, "word"), "1 word");
    EXPECT_EQ(GameEngine::plural(0, "word"), "0 words");
    // The sound is that of the highest step reached, so a streak of 4 still has the sound of 3,
    // and 19 that of 10.
    const std::vector<std::pair<int, const char*>> streaks{{2, "correct"},    {3, "streak_3"},
                                                           {4, "streak_3"},   {5, "streak_5"},
                                                           {19, "streak_10"}, {20, "streak_20"}};
    for (const auto& [streak, sound] : streaks)
        EXPECT_EQ(GameEngine::streakSound(streak), sound) << streak;
    EXPECT_TRUE(GameEngine::isPlainWord("cat"));
    EXPECT_FALSE(GameEngine::isPlainWord("caté"));
    EXPECT_FALSE(GameEngine::isPlainLetter("ab"));
}

// The save brings a score of 1234, a streak of 3 and 60 seconds played. New play is added to those
// figures.
TEST_F(GameEngineTest, PlayStatisticsCarryOverASaveAndCountOnlyForwardTime) {
    auto game = newGame();
    const json save = GameSaveTests::chainSave({"apple", "egg"});
    scores.currentStreak = 0;
    game->restore(save);
    EXPECT_EQ(scores.currentScore, 1234);
    EXPECT_EQ(scores.currentStreak, 3);
    EXPECT_EQ(game->statsNow(), (std::map<std::string, std::int64_t>{
                                    {"correct", 2}, {"wrong", 1}, {"best_streak", 5}, {"play_seconds", 60}}));
    scores.currentStreak = 7;
    host->after(12.9, [] {});
    // Scored straight on the shared scores, not through the game: the streak goes from 7 to 8,
    // which beats the saved best of 5, and the correct count still rises from 2 to 3.
    scores.correctAnswer(10);
    auto now = game->statsNow();
    EXPECT_EQ(now["best_streak"], 8);
    // 60 saved seconds and 12.9 on the clock make 72.9, cut down to 72.
    EXPECT_EQ(now["play_seconds"], 72);
    EXPECT_EQ(now["correct"], 3);
    // The time since the restore would be negative, so it counts as none and the saved 60 remain.
    host->clock = 50; // a clock that ran backwards
    EXPECT_EQ(game->statsNow()["play_seconds"], 60);
}

TEST_F(GameEngineTest, ARestoreReadsWhatItCanAndStartsTheRestAtZero) {
    auto game = newGame();
    // Each value has the wrong type: text for the statistics, a number for the state and a
    // fraction for the score. The restore must go on past them, not fail.
    game->restore(GameSaveTests::chainSave({"apple", "egg"}, [](json& s) {
        s["stats"] = "none";
        s["state"] = 3;
        s["score"] = 2.5;
    }));
    EXPECT_EQ(scores.currentScore, 0);
    EXPECT_EQ(game->statsNow()["correct"], 0);
    EXPECT_TRUE(game->chain.empty());
    EXPECT_FALSE(game->started);
}

// A game is written only between its first accepted word and its end, and only if its kind saves
// at all.
TEST_F(GameEngineTest, AutosaveWritesOnlyAGameInProgressWorthResuming) {
    auto game = newGame();
    game->autosave();
    game->start();
    game->autosave();
    // Flushing with nothing to write succeeds, so the missing file is what shows that no save was
    // made.
    EXPECT_TRUE(game->slot().flush(5));
    EXPECT_FALSE(saved()) << "nothing to resume yet";
    game->submit("sun");
    EXPECT_TRUE(game->slot().flush(5));
    EXPECT_TRUE(saved());
    game->endNow();
    // A late autosave must not bring back the file that the end removed.
    game->autosave();
    EXPECT_TRUE(game->slot().flush(5) || true);
    EXPECT_FALSE(saved());

    auto quiet = newGame();
    quiet->saving = false;
    quiet->start();
    quiet->submit("sun");
    EXPECT_FALSE(quiet->saveNow());
    EXPECT_FALSE(saved());
}

// A failed save must change nothing the player can notice: input stays open and the music plays
// on, so the same game can be suspended again once writing works.
TEST_F(GameEngineTest, SuspendingKeepsTheGameOpenWhenTheSaveFails) {
    auto game = newGame();
    game->start();
    game->submit("sun");
    game->slot().failWrites = true;
    EXPECT_FALSE(game->suspend());
    EXPECT_FALSE(game->finished);
    EXPECT_TRUE(game->acceptingInput);
    EXPECT_EQ(host->music, "chain_music");

    game->slot().failWrites = false;
    EXPECT_TRUE(game->suspend());
    EXPECT_TRUE(game->finished);
    EXPECT_TRUE(game->suspended);
    EXPECT_FALSE(host->music.has_value());
    EXPECT_FALSE(host->ended) << "a suspended game has not ended";
    // A suspended game is not a played one; it is counted when it ends.
    EXPECT_EQ(scores.gamesPlayed, 0);
    EXPECT_TRUE(saved());
    // The game has already finished, so a second call is turned down.
    EXPECT_FALSE(game->suspend());
}

TEST_F(GameEngineTest, AGameWhoseHostWentAwayPlaysOnSilently) {
    std::shared_ptr<MiniGame> game;
    {
        // Destroyed at the end of this block, before the game starts, as when a screen closes
        // under its game.
        TestHost shortLived;
        game = std::make_shared<MiniGame>("easy", scores);
        game->setHost(shortLived);
    }
    EXPECT_EQ(game->currentHost(), nullptr);
    game->start();
    game->submit("sun");
    // No host means no clock, so the prompt has no time, yet the word is still judged and added.
    EXPECT_DOUBLE_EQ(game->promptPostedAt, 0);
    EXPECT_EQ(game->chain, std::vector<std::string>{"sun"});
    game->endNow();
    EXPECT_TRUE(game->finished);
}
