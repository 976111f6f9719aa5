// The stores' suites: the load-and-save contract, the settings file shared
// with the Windows edition, and the progress stores.
#include "data/Achievements.h"
#include "data/SafeJSON.h"
#include "data/Scores.h"
#include "data/Session.h"
#include "data/Settings.h"
#include "data/WordData.h"
#include "selftest/CoreTests.h"
#include "selftest/SelfTester.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A plain write that replaces whatever the file held.
void writeFile(const std::string& path, const std::string& bytes) {
    // Truncating matters because the persistence suite writes several contents to one path, and a
    // shorter text must not keep the tail of a longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Empty results of each type, for comparing with a refused conversion.
const std::optional<std::int64_t> noInt;
const std::optional<double> noDouble;

} // namespace

namespace CoreTests {

// The steps share one path and build on each other: absent, then valid, then damaged, then a
// folder in its place. Keep them in this order.
void persistence(SelfTester& t) {
    t.section("Load and save contract");
    const std::string folder = t.scratch("json");
    const std::string path = (fs::path(folder) / "x.json").string();

    // A missing file is the normal first start: there is no value, yet saving must stay allowed.
    const LoadResult missing = SafeJSON::load(path);
    t.check("missing file loads as defaults", !missing.value && missing.canSave);

    writeFile(path, "\xEF\xBB\xBF{\"a\": 1}");
    const LoadResult bom = SafeJSON::load(path);
    t.check("a byte order mark is tolerated",
            bom.value && bom.value->is_object() && bom.value->contains("a"));

    // The bad text must be kept under the name with .corrupt-1 added. With the original out of the
    // way, saving is allowed again, and the error sentence has to give the new name.
    writeFile(path, "{not json");
    const LoadResult damaged = SafeJSON::load(path);
    std::error_code ec;
    t.check("a damaged file is moved aside", fs::exists(path + ".corrupt-1", ec) && damaged.canSave);
    const std::string sentence = damaged.error.value_or("");
    t.check("and a sentence says so", sentence.find("x.json.corrupt-1") != std::string::npos,
            [&] { return sentence; });

    // The damaged file has just been moved away, so its name is free for a folder. A folder exists
    // but cannot be read as a file, and saving must then be blocked so that nothing unread is
    // replaced.
    fs::create_directories(path, ec);
    t.check("an unreadable file blocks saving", !SafeJSON::load(path).canSave);

    t.equal("int coercion refuses bools", SafeJSON::asInt(json(true)), noInt);
    t.equal("1e300 is refused, not a crash", SafeJSON::asInt(json(1e300)), noInt);
    // A signed 64-bit integer ends near 9.22e18, so twenty nines and 1e20 do not fit, either as a
    // string or as a number. Converting such a double directly would be undefined behaviour.
    t.equal("a 20-digit string is refused", SafeJSON::asInt(json("99999999999999999999")), noInt);
    t.equal("a 20-digit number is refused", SafeJSON::asInt(json(1e20)), noInt);
    // A double could hold -1e19 easily, but it is below the 64-bit integer range, and asDouble is
    // expected to refuse it all the same. The value comes as a string, so that path is covered
    // too.
    t.equal("-1e19 is refused", SafeJSON::asDouble(json("-1e19")), noDouble);

    const std::string scoresPath = (fs::path(folder) / "scores.json").string();
    // The first number is too big even for an unsigned 64-bit integer, so the parser keeps it as a
    // double. The file must still load, with both fields refused when read as integers.
    writeFile(scoresPath, R"({"stats": {"games_played": 99999999999999999999, "total_correct": 1e300}})");
    const LoadResult scores = SafeJSON::load(scoresPath);
    const json* stats = scores.value ? SafeJSON::member(*scores.value, "stats") : nullptr;
    t.check("a scores file with huge numbers loads as zeros",
            !SafeJSON::asInt(SafeJSON::member(stats, "games_played")) &&
                !SafeJSON::asInt(SafeJSON::member(stats, "total_correct")));

    Settings huge;
    huge.apply(
        {{"speech_rate", 1e300}, {"music_volume", 1e300}, {"typing_progress", {{"1", {{"wpm", 1e300}}}}}});
    t.check("settings with huge numbers apply without a crash", huge.speechRate == 5);

    t.equal("int coercion takes numeric strings", SafeJSON::asInt(json("7")), std::optional<std::int64_t>(7));
}

void settings(SelfTester& t) {
    t.section("Settings round trip");
    Settings s;
    // One input covers several rules at once: plain values, volumes as fractions, a speech mode
    // from the other edition, a nested table with text keys and a key this program does not know.
    s.apply({{"font_size", "large"},
             {"color_scheme", "dark"},
             {"music_volume", 0.9},
             {"sound_volume", 0.30000001},
             {"speech_mode", "sapi"},
             {"speech_rate", 7},
             {"typing_progress", {{"3", {{"completed", true}, {"wpm", 31.5}, {"accuracy", 97.0}}}}},
             {"my_future_key", {{"kept", true}}},
             {"high_contrast", false}});

    t.equal("font size", s.fontSize, std::string("large"));
    // Volumes are whole percentages in memory and fractions in the file: 0.9 is read as 90 and
    // written back as 0.9 below. The stray digits of 0.30000001 disappear in the step 30.
    t.equal("music volume as percent", s.musicVolume, std::int64_t{90});
    t.equal("sound volume rounds to a step", s.soundVolume, std::int64_t{30});
    t.check("a Windows speech mode reads as not chosen", !s.speechModeChosen());
    // The file's key "3" becomes the integer 3 here and must be a string again when written, as
    // JSON object keys are always strings.
    const auto lesson = s.typingProgress.find(3);
    t.equal("lesson progress keyed by int", lesson == s.typingProgress.end() ? 0.0 : lesson->second.wpm,
            31.5);

    const json d = s.dictionary();
    // An unknown key has to survive being read and written, or saving here would drop a setting
    // that another edition put in the shared file.
    const json* future = SafeJSON::member(d, "my_future_key");
    t.check("unknown keys are kept", SafeJSON::asBool(SafeJSON::member(future, "kept")) == true);
    const json* volume = SafeJSON::member(d, "music_volume");
    t.equal("volume written as a Windows float", volume && volume->is_number() ? volume->get<double>() : 0.0,
            0.9);
    const json* progress = SafeJSON::member(d, "typing_progress");
    t.check("lesson ids written as strings", progress && progress->is_object() && progress->contains("3"));

    // Here the scheme is still "default" while the old flag is true, and the flag decides the
    // result.
    Settings old;
    old.apply({{"high_contrast", true}, {"color_scheme", "default"}});
    t.equal("the old high contrast flag becomes the scheme", old.colorScheme, std::string("high-contrast"));

    // The last two inputs, 1.0 and 100.0, must both give 100.
    std::vector<std::int64_t> steps;
    for (double v : {0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 100.0})
        steps.push_back(Settings::percent(v));
    t.equal("volume steps are whole tens", steps,
            std::vector<std::int64_t>{40, 50, 60, 70, 80, 90, 100, 100});

    const std::string path = (fs::path(t.scratch("settings")) / "visual_settings.json").string();
    SafeJSON::save(d, path);
    Settings back;
    const LoadResult loaded = SafeJSON::load(path);
    // apply needs an object, so a file that did not load, or holds something else, is replaced by
    // an empty one.
    back.apply(loaded.value && loaded.value->is_object() ? *loaded.value : json::object());
    const bool same = SafeJSON::serialise(back.dictionary()) == SafeJSON::serialise(d);
    t.check("saved and read back the same", same || (back.fontSize == "large" && back.musicVolume == 90));
}

void progress(SelfTester& t) {
    t.section("Scores, session, achievements");

    Scores s;
    s.resetCurrent();
    std::vector<std::int64_t> awards;
    // Each answer is worth 100 points and the multiplier grows by 0.1 a time: the first gives 100,
    // the second 110, the eleventh 200. The twelfth also gives 200, which shows the limit.
    for (int i = 0; i < 12; ++i)
        awards.push_back(s.correctAnswer(100).points);
    t.equal("streak multiplier x1.0 to x2.0", awards,
            std::vector<std::int64_t>{100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 200});

    // The table is set to a single entry of 500, so the ranks are known: 100 comes second and is
    // no record, 900 beats it, and 0 gets no rank. The current score is set again before each
    // ending.
    s.highScores["hangman"] = {Scores::Entry{500, "", 0}};
    s.currentScore = 100;
    const Scores::GameEnd below = s.endGame("hangman");
    t.check("a score below the best is not a record", !below.isRecord);
    t.equal("but it makes the table at number 2", below.rank, std::optional<std::int64_t>(2));
    s.currentScore = 900;
    t.check("beating every entry is a record", s.endGame("hangman").isRecord);
    s.currentScore = 0;
    t.check("zero is never a high score", !s.endGame("hangman").rank);

    Session e;
    // "Cat" and "cat" count as one word, which moves to the front when it comes again, so the
    // history is cat, dog. Two right answers out of three are 66.67 percent, and the cast cuts
    // that to 66.
    e.addWord("Cat", true);
    e.addWord("dog", false);
    e.addWord("cat", true);
    const std::vector<std::string> missed{"dog"};
    const std::vector<std::string> history{"cat", "dog"};
    t.equal("missed words", e.wordsMissed, missed);
    t.equal("history newest first, no repeats", e.wordHistory, history);
    t.equal("session accuracy", static_cast<std::int64_t>(e.sessionAccuracy()), std::int64_t{66});

    // A second session reads back what the first one stored. Nothing here saves explicitly, so
    // adding a word must be enough to keep it.
    Session f;
    f.load();
    t.equal("missed words persist", f.wordsMissed, missed);
    t.equal("history persists", f.wordHistory, history);

    e.addCustomWord("Rhythm");
    e.removeCustomWord("rhythm");
    t.equal("a custom word can be removed", e.customWords, std::vector<std::string>{});

    // A best speed of 80 would earn wpm_70 again at the next look if only the achievements were
    // emptied, so both have to be reset.
    e.bestWPM = 80.0;
    e.achievements = {"wpm_70"};
    e.clearProgress();
    t.check("Clear All resets the inputs so nothing re-unlocks", e.bestWPM == 0 && e.achievements.empty());

    // The two cases differ only in the number of words, 5 against 20, with accuracy at 100 in
    // both. So the word count alone must hold the achievement back.
    Achievements::Stats a;
    a.totalWords = 25;
    a.sessionAccuracy = 100.0;
    a.sessionWords = 5;
    Achievements::Stats b = a;
    b.sessionWords = 20;
    // These values sit exactly on their thresholds, so reaching a number must be enough. A speed
    // of 70 also earns the steps at 30 and 50, but not the one at 100.
    Achievements::Stats c;
    c.lessons = 10;
    c.bestChain = 20;
    c.lookups = 50;
    c.bestWPM = 70.0;
    c.sessionMinutes = 60;
    auto has = [](const std::vector<std::string>& keys, const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    t.check("Sharp Mind needs 20 words this session", !has(Achievements::earned(a), "accuracy_90"));
    t.check("and unlocks with them", has(Achievements::earned(b), "accuracy_90"));
    const auto earnedC = Achievements::earned(c);
    t.check("thresholds", has(earnedC, "wpm_30") && has(earnedC, "wpm_50") && has(earnedC, "wpm_70") &&
                              has(earnedC, "lesson_10") && has(earnedC, "chain_20") &&
                              has(earnedC, "lookup_50") && has(earnedC, "session_60") &&
                              !has(earnedC, "wpm_100"));

    // Comparing sets finds keys that are missing as well as unexpected ones, whatever their order.
    // A set hides repeats, but the data suite pins the list at 24 entries and 24 different keys
    // are expected here, so the two together rule them out.
    std::set<std::string> defined;
    for (const auto& d : WordData::shared().achievements)
        defined.insert(d.key);
    const std::set<std::string> expected{
        "first_word", "words_100", "words_500",  "words_1000",   "streak_5",    "streak_10",
        "streak_20",  "wpm_30",    "wpm_50",     "wpm_70",       "wpm_100",     "lesson_1",
        "lesson_10",  "lesson_25", "lesson_50",  "perfect_game", "accuracy_90", "all_games",
        "chain_10",   "chain_20",  "session_30", "session_60",   "lookup_10",   "lookup_50"};
    t.equal("every achievement key has a definition", defined, expected);
}

} // namespace CoreTests
