/*
 * Pins down how points are awarded, where a finished game lands in its table, and what survives a
 * trip through scores.json. The award, ranking and accuracy tests set the public fields of a
 * Scores object and read the results straight back. The file tests run in a scratch data folder:
 * they call load on hand-written JSON or endGame on a played score, then compare fields or parse
 * the file again. A load that cannot open the file turns canSave off, and one test follows that
 * flag through save and clearAll.
 */
#include "ScratchDir.h"
#include "data/SafeJSON.h"
#include "data/Scores.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using nlohmann::json;

namespace {

// Keeps table order, so one comparison checks the ranking, the ties and the row count together.
std::vector<std::int64_t> scoresOf(const std::vector<Scores::Entry>& rows) {
    std::vector<std::int64_t> out;
    for (const auto& r : rows)
        out.push_back(r.score);
    return out;
}

std::vector<Scores::Entry> table(const std::vector<std::int64_t>& scores) {
    std::vector<Scores::Entry> rows;
    for (auto s : scores)
        rows.push_back({s, "2025-01-01 10:00", 0});
    return rows;
}

} // namespace

TEST(ScoresAwards, StreakBonusGrowsToDoubleAndStartsOverAfterAMiss) {
    Scores s;
    std::vector<std::int64_t> awards;
    // Each earlier right answer in the streak adds a tenth of the base, up to double: answer 2
    // earns 11, answer 11 reaches 20 and answer 12 stays there.
    for (int i = 0; i < 12; ++i)
        awards.push_back(s.correctAnswer(10).points);
    EXPECT_EQ(awards, (std::vector<std::int64_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 20}));
    EXPECT_EQ(s.currentStreak, 12);
    EXPECT_EQ(s.bestStreak, 12);
    s.wrongAnswer();
    EXPECT_EQ(s.correctAnswer(10).points, 10);
    EXPECT_EQ(s.bestStreak, 12);
    EXPECT_EQ(s.totalCorrect, 13);
    EXPECT_EQ(s.totalWrong, 1);

    Scores t;
    // The fifth answer in a row has a factor of 1.4, and the fraction of the product is cut off,
    // not rounded, which gives 62.
    t.currentStreak = 4;
    EXPECT_EQ(t.correctAnswer(45).points, 62) << "the double product is just under 63";
}

TEST(ScoresRanking, WhereAFinishedGameEntersTheTable) {
    struct Case {
        const char* label;
        std::vector<std::int64_t> before;
        std::int64_t score;
        // Counts from 1; nullopt means the game did not enter the table.
        std::optional<std::int64_t> rank;
        bool record;
        std::vector<std::int64_t> after;
    };
    // Ten rows fill a table. A score of 100 would go after the equal last row, in place 11, and is
    // dropped, while 101 takes place 10 and pushes 100 out.
    const std::vector<std::int64_t> full{1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
    const std::vector<Case> cases = {
        {"equal score goes after the one there", {500, 300, 200}, 300, 3, false, {500, 300, 300, 200}},
        {"best of all", {500, 300, 200}, 600, 1, true, {600, 500, 300, 200}},
        {"equal to the best is no record", {500}, 500, 2, false, {500, 500}},
        {"zero never enters", {}, 0, std::nullopt, false, {}},
        {"negative never enters", {}, -5, std::nullopt, false, {}},
        {"first score of an empty table", {}, 7, 1, true, {7}},
        {"equal to the last of a full table", full, 100, std::nullopt, false, full},
        {"one above the last of a full table",
         full,
         101,
         10,
         false,
         {1000, 900, 800, 700, 600, 500, 400, 300, 200, 101}},
    };
    for (const auto& c : cases) {
        // endGame writes scores.json, so each case gets its own folder and leaves nothing behind
        // for the next one.
        ScratchDir dir;
        setenv("TARVELO_DATA_DIR", dir.path().c_str(), 1);
        Scores s;
        s.highScores["hangman"] = table(c.before);
        s.currentScore = c.score;
        s.currentStreak = 3;
        const auto end = s.endGame("hangman");
        EXPECT_EQ(end.score, c.score) << c.label;
        EXPECT_EQ(end.rank, c.rank) << c.label;
        EXPECT_EQ(end.isRecord, c.record) << c.label;
        EXPECT_EQ(scoresOf(s.highScores["hangman"]), c.after) << c.label;
        EXPECT_EQ(s.gamesPlayed, 1) << c.label;
        if (c.rank) {
            const auto& row = s.highScores["hangman"][static_cast<size_t>(*c.rank - 1)];
            EXPECT_EQ(row.streak, 3) << c.label;
            EXPECT_EQ(row.date.size(), 16u) << row.date;
        }
        // A failed EXPECT does not leave the loop body, so the variable is cleared here even then.
        unsetenv("TARVELO_DATA_DIR");
    }
}

class ScoresFile : public DataFolderTest {};

TEST_F(ScoresFile, CategoryChallengeIsFiledUnderItsOwnTableName) {
    Scores s;
    s.currentScore = 40;
    // An unknown key gets no rank and no table, yet the game still counts: games_played ends at 2.
    // The score of 40 survives this call, which is why the second one can file it.
    const auto wrongKey = s.endGame("category");
    EXPECT_FALSE(wrongKey.rank);
    EXPECT_FALSE(wrongKey.isRecord);
    EXPECT_FALSE(s.highScores.contains("category"));
    const auto right = s.endGame("category_guess");
    EXPECT_EQ(right.rank, 1);
    EXPECT_TRUE(right.isRecord);

    const json d = json::parse(ScratchDir::read(file("scores.json")));
    EXPECT_EQ(d["version"], 1);
    EXPECT_EQ(d["high_scores"]["category_guess"][0]["score"], 40);
    EXPECT_EQ(d["high_scores"]["word_chain"], json::array());
    EXPECT_EQ(d["stats"]["games_played"], 2);
}

TEST_F(ScoresFile, LoadingKeepsGoodRowsAndDropsBadOnes) {
    // A score must be a number that fits 64 bits: true, "90", 1e300 and -1e19 lose their row,
    // while 12.7 is cut to 12. A streak may be text, so "3" gives 3, and a bad date or streak
    // falls back to empty or 0 without costing the row.
    ScratchDir::write(file("scores.json"), R"({
        "version": 1,
        "high_scores": {
            "hangman": [{"score": 50, "date": "first"}, {"score": 80, "streak": "3"}, {"score": 50, "date": "second"},
                        {"score": true}, {"score": "90"}, {"date": "no score"}, {"score": 1e300}, {"score": -1e19},
                        {"score": 99999999999999999999}, {"score": 12.7, "date": 5, "streak": true}, 7],
            "speed_spell": [1,2,3,4,5,6,7,8,9,10,11,12],
            "old_game": [{"score": 5}],
            "word_chain": "not a table"
        },
        "stats": {"games_played": "12", "total_correct": 99999999999999999999, "total_wrong": 1e300,
                  "best_streak": 4.9},
        "theme": {"kept": [1, 2]}
    })");
    Scores s;
    s.load();
    EXPECT_FALSE(s.loadError);
    const auto& hangman = s.highScores["hangman"];
    EXPECT_EQ(scoresOf(hangman), (std::vector<std::int64_t>{80, 50, 50, 12}));
    // The two rows of 50 stay in file order, so the sort has to be stable.
    EXPECT_EQ(hangman[1].date, "first");
    EXPECT_EQ(hangman[2].date, "second");
    EXPECT_EQ(hangman[0].streak, 3);
    EXPECT_EQ(hangman[3].date, "");
    EXPECT_EQ(hangman[3].streak, 0);
    EXPECT_TRUE(s.highScores["speed_spell"].empty()) << "bare numbers are not rows";
    EXPECT_EQ(scoresOf(s.highScores["old_game"]), (std::vector<std::int64_t>{5}));
    EXPECT_TRUE(s.highScores["word_chain"].empty());
    EXPECT_EQ(s.gamesPlayed, 12);
    EXPECT_EQ(s.totalCorrect, 0);
    EXPECT_EQ(s.totalWrong, 0);
    EXPECT_EQ(s.bestStreak, 4);

    ASSERT_TRUE(s.save());
    const json d = json::parse(ScratchDir::read(file("scores.json")));
    EXPECT_EQ(d["theme"], json::parse(R"({"kept": [1, 2]})"));
    EXPECT_EQ(d["high_scores"]["old_game"][0]["score"], 5);
}

TEST_F(ScoresFile, ATableOfTwelveKeepsItsBestTen) {
    // Rising order shows that sorting comes before cutting: keeping the first ten rows as they
    // stand would lose 110 and 120.
    json rows = json::array();
    for (int i = 1; i <= 12; ++i)
        rows.push_back({{"score", i * 10}, {"date", ""}, {"streak", 0}});
    ScratchDir::write(file("scores.json"), json{{"high_scores", {{"hangman", rows}}}}.dump());
    Scores s;
    s.load();
    EXPECT_EQ(scoresOf(s.highScores["hangman"]),
              (std::vector<std::int64_t>{120, 110, 100, 90, 80, 70, 60, 50, 40, 30}));
}

TEST_F(ScoresFile, ScoresBeyondTheReadersBoundKeepTheirWholePart) {
    // Both ends of the 64-bit range are kept exactly; INT64_MAX would not survive a detour through
    // double. One past the maximum and 1e19 do not fit, so four of the six rows remain.
    ScratchDir::write(file("scores.json"), R"({"high_scores": {"hangman": [
        {"score": 9000000000000001}, {"score": 9223372036854775807}, {"score": 1.5e18},
        {"score": 9223372036854775808}, {"score": 1e19}, {"score": -9223372036854775808}]}})");
    Scores s;
    s.load();
    EXPECT_EQ(scoresOf(s.highScores["hangman"]),
              (std::vector<std::int64_t>{INT64_MAX, 1500000000000000000, 9000000000000001, INT64_MIN}));
}

TEST_F(ScoresFile, AListInsteadOfAnObjectIsNamedAndReplacedAtTheNextSave) {
    ScratchDir::write(file("scores.json"), "[1, 2]");
    Scores s;
    s.load();
    EXPECT_EQ(s.loadError, "Saved scores were in an unexpected format and were not used. A copy was saved as "
                           "scores.json.corrupt-1.");
    EXPECT_TRUE(s.canSave);
    EXPECT_EQ(s.highScores.size(), 5u);
    EXPECT_TRUE(s.save());
    EXPECT_TRUE(json::parse(ScratchDir::read(file("scores.json"))).is_object());
}

TEST_F(ScoresFile, ClearAllWritesAFreshFileEvenAfterAFailedOpen) {
    // A named pipe exists at the path, but a plain open for reading would wait for a writer. load
    // has to return regardless and turn canSave off.
    ASSERT_EQ(mkfifo(file("scores.json").c_str(), 0600), 0);
    Scores s;
    s.load();
    ASSERT_FALSE(s.canSave);
    s.totalCorrect = 3;
    EXPECT_FALSE(s.save());
    s.highScores["old_game"] = table({5});
    s.highScores["hangman"] = table({5});
    s.clearAll();
    EXPECT_TRUE(s.canSave);
    EXPECT_EQ(s.totalCorrect, 0);
    EXPECT_TRUE(s.highScores["hangman"].empty());
    EXPECT_EQ(s.highScores["old_game"].size(), 1u) << "tables of other keys stay";
    const LoadResult written = SafeJSON::load(file("scores.json"));
    ASSERT_TRUE(written.value);
    EXPECT_EQ((*written.value)["stats"]["total_correct"], 0);
}

TEST(ScoresAccuracy, ShareOfRightAnswers) {
    Scores s;
    // With no answers at all the share is 0, not a division by zero.
    EXPECT_EQ(s.accuracy(), 0);
    s.totalCorrect = 3;
    s.totalWrong = 1;
    EXPECT_EQ(s.accuracy(), 75);
}
