/*
 * Checks which keys a Stats value earns and how a key finds its texts. Achievements::earned turns
 * totals into keys in rule order, and Achievements::definition looks a key up in a list of
 * definitions. The last test joins them: it takes the keys a full Stats value earns and looks each
 * up in the built-in data.
 */
#include "data/Achievements.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Keys = std::vector<std::string>;

TEST(AchievementRules, ThresholdsAreInclusiveAndKeysComeInRuleOrder) {
    EXPECT_TRUE(Achievements::earned({}).empty());

    Achievements::Stats words;
    // Exactly 1000 reaches its own threshold and the lower ones too, so one total yields four keys
    // at once.
    words.totalWords = 1000;
    EXPECT_EQ(Achievements::earned(words), (Keys{"first_word", "words_100", "words_500", "words_1000"}));

    struct Case {
        const char* label;
        Achievements::Stats stats;
        Keys keys;
    };
    // Each case starts from default Stats and sets just the fields it names, so nothing else can
    // earn a key.
    auto with = [](auto set) {
        Achievements::Stats s;
        set(s);
        return s;
    };
    // accuracy_90 needs both 20 words and 90 percent: 19 words at 100 and 20 at 89.9 earn nothing.
    const std::vector<Case> cases = {
        {"19 words at 100", with([](auto& s) { s.sessionWords = 19, s.sessionAccuracy = 100; }), {}},
        {"20 words at 90",
         with([](auto& s) { s.sessionWords = 20, s.sessionAccuracy = 90; }),
         {"accuracy_90"}},
        {"20 words at 89.9", with([](auto& s) { s.sessionWords = 20, s.sessionAccuracy = 89.9; }), {}},
        {"59 minutes", with([](auto& s) { s.sessionMinutes = 59; }), {"session_30"}},
        {"60 minutes", with([](auto& s) { s.sessionMinutes = 60; }), {"session_30", "session_60"}},
        {"29.9 wpm", with([](auto& s) { s.bestWPM = 29.9; }), {}},
        {"30.0 wpm", with([](auto& s) { s.bestWPM = 30.0; }), {"wpm_30"}},
        {"streak 12", with([](auto& s) { s.bestStreak = 12; }), {"streak_5", "streak_10"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Achievements::earned(c.stats), c.keys) << c.label;

    // The values go in by position, so a field added or moved in Stats shifts their meaning here
    // and in the last test.
    const Achievements::Stats everything{1000, 20, 50, 20, 50, 100.0, true, 100.0, 20, true, 60};
    EXPECT_EQ(Achievements::earned(everything),
              (Keys{"first_word", "words_100", "words_500",  "words_1000",   "streak_5",    "streak_10",
                    "streak_20",  "wpm_30",    "wpm_50",     "wpm_70",       "wpm_100",     "lesson_1",
                    "lesson_10",  "lesson_25", "lesson_50",  "perfect_game", "accuracy_90", "all_games",
                    "chain_10",   "chain_20",  "session_30", "session_60",   "lookup_10",   "lookup_50"}));
}

TEST(AchievementDefinitions, FirstExactMatch) {
    const std::vector<AchievementDef> defs = {
        {"first_word", "First Word", "Answer a word."},
        {"streak_5", "On a Roll", "Five in a row."},
        {"first_word", "Second Copy", "Never shown."},
    };
    EXPECT_EQ(Achievements::definition("first_word", defs)->name, "First Word");
    // Case matters, and a valid rule key missing from this list gives nullopt.
    EXPECT_EQ(Achievements::definition("First_Word", defs), std::nullopt);
    EXPECT_EQ(Achievements::definition("lookup_50", defs), std::nullopt);
}

// Every rule's key must have texts to announce when it unlocks.
TEST(AchievementDefinitions, TheBuiltInDataNamesEveryRule) {
    WordData data;
    data.loadSmall();
    const Achievements::Stats everything{1000, 20, 50, 20, 50, 100.0, true, 100.0, 20, true, 60};
    for (const auto& key : Achievements::earned(everything)) {
        const auto def = Achievements::definition(key, data.achievements);
        // Stops before def is dereferenced when a key has no entry.
        ASSERT_TRUE(def.has_value()) << key;
        EXPECT_FALSE(def->name.empty()) << key;
        EXPECT_FALSE(def->desc.empty()) << key;
    }
}
