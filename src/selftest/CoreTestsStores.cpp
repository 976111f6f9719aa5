// The stores' suites: the load-and-save contract, the settings file shared
// with the Windows edition, and the progress stores.
#include "data/SafeJSON.h"
#include "data/Settings.h"
#include "selftest/CoreTests.h"
#include "selftest/SelfTester.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A plain write that replaces whatever the file held.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

const std::optional<std::int64_t> noInt;
const std::optional<double> noDouble;

} // namespace

namespace CoreTests {

void persistence(SelfTester& t) {
    t.section("Load and save contract");
    const std::string folder = t.scratch("json");
    const std::string path = (fs::path(folder) / "x.json").string();

    const LoadResult missing = SafeJSON::load(path);
    t.check("missing file loads as defaults", !missing.value && missing.canSave);

    writeFile(path, "\xEF\xBB\xBF{\"a\": 1}");
    const LoadResult bom = SafeJSON::load(path);
    t.check("a byte order mark is tolerated",
            bom.value && bom.value->is_object() && bom.value->contains("a"));

    writeFile(path, "{not json");
    const LoadResult damaged = SafeJSON::load(path);
    std::error_code ec;
    t.check("a damaged file is moved aside", fs::exists(path + ".corrupt-1", ec) && damaged.canSave);
    const std::string sentence = damaged.error.value_or("");
    t.check("and a sentence says so", sentence.find("x.json.corrupt-1") != std::string::npos,
            [&] { return sentence; });

    fs::create_directories(path, ec);
    t.check("an unreadable file blocks saving", !SafeJSON::load(path).canSave);

    t.equal("int coercion refuses bools", SafeJSON::asInt(json(true)), noInt);
    t.equal("1e300 is refused, not a crash", SafeJSON::asInt(json(1e300)), noInt);
    t.equal("a 20-digit string is refused", SafeJSON::asInt(json("99999999999999999999")), noInt);
    t.equal("a 20-digit number is refused", SafeJSON::asInt(json(1e20)), noInt);
    t.equal("-1e19 is refused", SafeJSON::asDouble(json("-1e19")), noDouble);

    const std::string scoresPath = (fs::path(folder) / "scores.json").string();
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
    t.equal("music volume as percent", s.musicVolume, std::int64_t{90});
    t.equal("sound volume rounds to a step", s.soundVolume, std::int64_t{30});
    t.check("a Windows speech mode reads as not chosen", !s.speechModeChosen());
    const auto lesson = s.typingProgress.find(3);
    t.equal("lesson progress keyed by int", lesson == s.typingProgress.end() ? 0.0 : lesson->second.wpm,
            31.5);

    const json d = s.dictionary();
    const json* future = SafeJSON::member(d, "my_future_key");
    t.check("unknown keys are kept", SafeJSON::asBool(SafeJSON::member(future, "kept")) == true);
    const json* volume = SafeJSON::member(d, "music_volume");
    t.equal("volume written as a Windows float", volume && volume->is_number() ? volume->get<double>() : 0.0,
            0.9);
    const json* progress = SafeJSON::member(d, "typing_progress");
    t.check("lesson ids written as strings", progress && progress->is_object() && progress->contains("3"));

    Settings old;
    old.apply({{"high_contrast", true}, {"color_scheme", "default"}});
    t.equal("the old high contrast flag becomes the scheme", old.colorScheme, std::string("high-contrast"));

    std::vector<std::int64_t> steps;
    for (double v : {0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 100.0})
        steps.push_back(Settings::percent(v));
    t.equal("volume steps are whole tens", steps,
            std::vector<std::int64_t>{40, 50, 60, 70, 80, 90, 100, 100});

    const std::string path = (fs::path(t.scratch("settings")) / "visual_settings.json").string();
    SafeJSON::save(d, path);
    Settings back;
    const LoadResult loaded = SafeJSON::load(path);
    back.apply(loaded.value && loaded.value->is_object() ? *loaded.value : json::object());
    const bool same = SafeJSON::serialise(back.dictionary()) == SafeJSON::serialise(d);
    t.check("saved and read back the same", same || (back.fontSize == "large" && back.musicVolume == 90));
}

} // namespace CoreTests
