/*
 * Checks how a saved game is wrapped in its envelope and how it is judged when read back. Most
 * checks take a JSON save that passes, change one thing in it, and expect SavedGames::validate to
 * name the part at fault, or to give no value when the save is still good. The fixture loads the
 * small word data first, because the category rows need the name of a real category. The remaining
 * tests call the smaller helpers directly and need no word data.
 */
#include "data/WordData.h"
#include "games/SaveStatus.h"
#include "games/SavedGames.h"

#include <functional>
#include <gtest/gtest.h>
#include <limits>

using nlohmann::json;

namespace {

// Fills the outer fields with values that pass, so a failure can only come from the state. The
// stats can be left empty because envelope puts 0 for a counter it is not given.
json envelopeWith(const std::string& key, json state) {
    return SavedGames::envelope(key, "easy", 10, 0, {}, state);
}

// One row of the table: change edits a good state in place, and failure is what validate must then
// return, with nullopt for a save that must pass. The label only identifies the row when an
// expectation fails.
struct StateCase {
    const char* label;
    const char* key;
    std::function<void(json&)> change;
    std::optional<std::string> failure;
};

// The fields depend on each other: index counts from 0, so 1 picks "planet", and "tenalp" is made
// of its letters. Changing one letter to give "tenalq" breaks that link and must be reported as
// "scrambled".
json scrambleState() {
    return {{"words", {"listen", "planet", "cat"}}, {"index", 1}, {"scrambled", "tenalp"}, {"hints_used", 2}};
}

// Four lives of six leave room on both sides: the rows move lives to 0 and to 7, one past
// max_lives.
json hangmanState() {
    return {{"word", "elephant"},
            {"hint", "big"},
            {"guessed", {"a", "e"}},
            {"max_lives", 6},
            {"lives", 4},
            {"words_completed", 2},
            {"used_words", {"cat"}},
            {"hint_charged", false},
            {"between_words", false}};
}

// The name goes into both category and used_categories, and each is checked against the loaded
// data, so it has to be a category that exists there.
json categoryState(const std::string& name) {
    return {{"max_rounds", 10}, {"rounds_played", 3},  {"max_hints", 3},        {"hint_level", 1},
            {"category", name}, {"hint_word", "lion"}, {"used_words", {"cat"}}, {"used_categories", {name}}};
}

class SavedGamesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A static local is initialised once per process, so the data is not loaded again when the
        // suite is repeated in one run.
        static bool loaded = [] {
            WordData::shared().loadSmall();
            return true;
        }();
        (void)loaded;
    }
};

} // namespace

TEST_F(SavedGamesTest, EveryGamesStateIsCheckedRowByRow) {
    // Must stop the test here: front() on an empty vector is undefined.
    ASSERT_FALSE(WordData::shared().categories.empty());
    const std::string category = WordData::shared().categories.front().name;
    // Any key other than the first two gets a category state, so a row for another game needs its
    // own branch here.
    const auto base = [&](const std::string& key) {
        if (key == "word_scramble")
            return scrambleState();
        if (key == "hangman")
            return hangmanState();
        return categoryState(category);
    };
    // Each bad row breaks one rule, several of them by a single step: index 3 with three words,
    // round 11 of 10, hint 4 of 3. The value 1.0 for hints_used shows that a float is refused even
    // when it is whole.
    const std::vector<StateCase> cases{
        {"a good scramble", "word_scramble", [](json&) {}, std::nullopt},
        {"51 words", "word_scramble",
         [](json& s) {
             // Filling the list with "cat" also means "tenalp" no longer matches the word at index
             // 1. The expected answer is still "words", so the list has to be checked before the
             // scramble.
             s["words"] = json::array();
             for (int i = 0; i < 51; ++i)
                 s["words"].push_back("cat");
         },
         "words"},
        {"index past the end", "word_scramble", [](json& s) { s["index"] = 3; }, "index"},
        {"one letter changed", "word_scramble", [](json& s) { s["scrambled"] = "tenalq"; }, "scrambled"},
        {"hints as a float", "word_scramble", [](json& s) { s["hints_used"] = 1.0; }, "hints_used"},
        {"four hints", "word_scramble", [](json& s) { s["hints_used"] = 4; }, "hints_used"},
        {"no hints count", "word_scramble", [](json& s) { s.erase("hints_used"); }, "hints_used"},
        {"a good hangman", "hangman", [](json&) {}, std::nullopt},
        {"a capital guess", "hangman",
         [](json& s) {
             // The first guess is good, so the fault is found only if the check goes past it.
             s["guessed"] = {"a", "Z"};
         },
         "guessed"},
        {"a two-letter guess", "hangman", [](json& s) { s["guessed"] = {"ab"}; }, "guessed"},
        {"an accented guess is still a letter", "hangman", [](json& s) { s["guessed"] = {"é"}; },
         std::nullopt},
        {"no lives", "hangman", [](json& s) { s["lives"] = 0; }, "lives"},
        {"more lives than allowed", "hangman", [](json& s) { s["lives"] = 7; }, "lives"},
        {"27 lives a word", "hangman", [](json& s) { s["max_lives"] = 27; }, "max_lives"},
        {"between words as 0", "hangman", [](json& s) { s["between_words"] = 0; }, "between_words"},
        {"a good category round", "category", [](json&) {}, std::nullopt},
        {"an unknown category", "category", [](json& s) { s["category"] = "Colors"; }, "category"},
        {"a round past the last", "category", [](json& s) { s["rounds_played"] = 11; }, "rounds_played"},
        {"more hints than allowed", "category", [](json& s) { s["hint_level"] = 4; }, "hint_level"},
        {"an unknown used category", "category", [](json& s) { s["used_categories"] = {"Colors"}; },
         "used_categories"},
    };
    for (const auto& c : cases) {
        // A new state for each row, since change edits it in place and one row's damage must not
        // reach the next.
        json state = base(c.key);
        c.change(state);
        EXPECT_EQ(SavedGames::validate(envelopeWith(c.key, state), c.key), c.failure) << c.label;
    }
}

TEST_F(SavedGamesTest, TheEnvelopeIsCheckedBeforeTheState) {
    // The chain holds together: "cat" ends in t, "tiger" starts with t and ends in r, which is the
    // current_letter.
    const json good = envelopeWith(
        "word_chain",
        {{"chain", {"cat", "tiger"}}, {"current_letter", "r"}, {"min_word_length", 3}, {"use_online", true}});
    // If the unchanged save failed, the expectations below would prove nothing, so the test stops.
    ASSERT_EQ(SavedGames::validate(good, "word_chain"), std::nullopt);
    EXPECT_EQ(SavedGames::validate(nullptr, "word_chain"), "not an object");
    EXPECT_EQ(SavedGames::validate(json::array(), "word_chain"), "not an object");
    // The save itself is good, but it was made for another game than the one asked for.
    EXPECT_EQ(SavedGames::validate(good, "speed_spell"), "game");
    // Here an empty string means the save passes, because value_or("") below turns "no failure"
    // into one. The score of -25 is such a row: a score may be negative.
    const std::vector<std::pair<std::function<void(json&)>, std::string>> cases{
        {[](json& s) { s["version"] = 0; }, "version"},
        {[](json& s) { s["score"] = -25; }, ""},
        {[](json& s) { s["stats"] = json::array(); }, "stats"},
        {[](json& s) { s["stats"].erase("play_seconds"); }, "stats.play_seconds"},
        {[](json& s) { s["stats"]["wrong"] = -1; }, "stats.wrong"},
        {[](json& s) { s.erase("saved_at"); }, "saved_at"},
        {[](json& s) { s["state"] = "x"; }, "state"},
        {[](json& s) { s["state"]["current_letter"] = "R"; }, "current_letter"},
        {[](json& s) { s["state"]["min_word_length"] = 21; }, "min_word_length"},
        {[](json& s) { s["state"]["use_online"] = 1; }, "use_online"},
    };
    for (const auto& [change, failure] : cases) {
        json save = good;
        change(save);
        EXPECT_EQ(SavedGames::validate(save, "word_chain").value_or(""), failure) << save.dump();
    }
}

TEST(SavedGames, IntegersAreWholeJSONNumbersWithinBounds) {
    // Parsed from text so that each number gets the type a file would give it: 3.0 and 1e2 become
    // floats though their values are whole, and the biggest one is held as unsigned.
    const json values = json::parse(R"({"big": 18446744073709551615, "max": 9223372036854775807,
        "float": 3.0, "exp": 1e2, "yes": true, "text": "3", "neg": -4})");
    // This is 2^64 - 1, which fits an unsigned 64-bit number but not the signed result, so it must
    // be refused rather than wrapped to -1.
    EXPECT_EQ(SavedGames::integer(values["big"]), std::nullopt);
    EXPECT_EQ(SavedGames::integer(values["max"]), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(SavedGames::integer(values["float"]), std::nullopt);
    EXPECT_EQ(SavedGames::integer(values["exp"]), std::nullopt);
    EXPECT_EQ(SavedGames::integer(values["yes"]), std::nullopt);
    EXPECT_EQ(SavedGames::integer(values["text"]), std::nullopt);
    EXPECT_EQ(SavedGames::integer(nullptr), std::nullopt);
    EXPECT_EQ(SavedGames::integer(values["neg"], 0), std::nullopt);
    // Both bounds are inclusive: -4 passes when the lowest and the highest allowed value are -4.
    EXPECT_EQ(SavedGames::integer(values["neg"], -4, -4), -4);
    EXPECT_FALSE(SavedGames::isBool(&values["neg"]));
    EXPECT_TRUE(SavedGames::isBool(&values["yes"]));
}

TEST(SavedGames, WordListsRejectAnyStrayElement) {
    const json ok = {"cat", "dog"};
    EXPECT_EQ(SavedGames::words(&ok, 2), (std::vector<std::string>{"cat", "dog"}));
    // The second argument is the least number of words, so two good words are refused when three
    // are needed.
    EXPECT_EQ(SavedGames::words(&ok, 3), std::nullopt);
    // Braces make an array even around one element, while json("cat") is a bare string and no list
    // at all. The minimum is 0, so none of these can fail for being too short.
    for (const json& bad : {json{"cat", 3}, json{"cat", ""}, json{"café"}, json{"Cat"}, json("cat")})
        EXPECT_EQ(SavedGames::words(&bad, 0), std::nullopt) << bad.dump();
    const json empty = json::array();
    // An empty list that is allowed comes back as an empty vector, which callers can tell from the
    // nullopt of a bad one.
    EXPECT_EQ(SavedGames::words(&empty, 0), std::vector<std::string>{});
}

TEST(SavedGames, NumbersAreGroupedByCommasInEveryLocale) {
    EXPECT_EQ(SavedGames::grouped(0), "0");
    EXPECT_EQ(SavedGames::grouped(999), "999");
    EXPECT_EQ(SavedGames::grouped(1000), "1,000");
    EXPECT_EQ(SavedGames::grouped(-1234567), "-1,234,567");
    // The lowest 64-bit value has no positive counterpart in the same type, so negating it before
    // grouping would overflow.
    EXPECT_EQ(SavedGames::grouped(std::numeric_limits<std::int64_t>::min()), "-9,223,372,036,854,775,808");
    EXPECT_EQ(SavedGames::countPhrase(0, "word"), "0 words");
    EXPECT_EQ(SavedGames::countPhrase(2, "category", "categories"), "2 categories");
}

TEST(SavedGames, TheEnvelopeCarriesExactlyFourCounters) {
    const json save =
        SavedGames::envelope("hangman", "hard", -5, 2, {{"correct", 4}, {"extra", 9}}, json::object());
    // Counters that were not given are filled in with 0, and "extra" is dropped.
    EXPECT_EQ(save["stats"], (json{{"correct", 4}, {"wrong", 0}, {"best_streak", 0}, {"play_seconds", 0}}));
    EXPECT_EQ(save["score"], -5);
    const std::string stamp = save["saved_at"];
    EXPECT_EQ(stamp.size(), 20u);
    EXPECT_EQ(stamp[10], 'T');
    // 22 is the length of the expected name, so only the end of the path is compared and the
    // folder may differ.
    EXPECT_EQ(SavedGames::path("speed_spell").substr(SavedGames::path("speed_spell").size() - 22),
              "saved_speed_spell.json");
}

TEST(SavedGames, StatusesReadBackFromTheirNames) {
    // The statuses are listed by hand: a new one is tested only once it is added here.
    for (auto s : {SaveStatus::none, SaveStatus::ok, SaveStatus::corrupt, SaveStatus::invalid,
                   SaveStatus::unreadable, SaveStatus::newer})
        EXPECT_EQ(SaveStatuses::fromRaw(rawValue(s)), s);
    EXPECT_EQ(SaveStatuses::fromRaw("OK"), std::nullopt);
}
