/*
 * Checks how settings are read from visual_settings.json, held in memory and written back. The
 * file tests go through load and save in a scratch folder and look at the JSON, the error
 * sentences and the change notification. The SettingsApply tests skip the disk and hand JSON
 * straight to apply, which takes valid values and otherwise keeps or falls back to a usable one.
 * dictionary gives the JSON form of the current state, so comparing it with the file shows whether
 * a round trip loses anything. The last tests cover the names and list positions shown for the
 * current values.
 */
#include "ScratchDir.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "data/Settings.h"
#include "platform/Notifications.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Points the data folder at a scratch folder through the environment, as a user would.
class SettingsFile : public ::testing::Test {
protected:
    // Runs before each test body, so the variable is already set when load and save need the
    // folder.
    void SetUp() override { setenv("TARVELO_DATA_DIR", dir.path().c_str(), 1); }
    void TearDown() override { unsetenv("TARVELO_DATA_DIR"); }

    std::string path() const { return dir.file("visual_settings.json"); }
    json written() const { return json::parse(ScratchDir::read(path())); }

    // Built before SetUp and destroyed after TearDown, so the folder exists for as long as the
    // variable points to it.
    ScratchDir dir;
};

// Comparing whole key sets makes a missing key and an unexpected one fail alike.
std::set<std::string> keysOf(const json& object) {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.insert(it.key());
    return keys;
}

} // namespace

TEST_F(SettingsFile, AMissingFileGivesDefaultsAndTheFirstSaveWritesEveryKey) {
    Settings s;
    s.load();
    EXPECT_FALSE(s.loadError);
    EXPECT_TRUE(s.canSave);
    ASSERT_TRUE(s.save());
    const json d = written();
    // There is no "speech_mode" in the list, because that key is written only once a mode has been
    // chosen.
    EXPECT_EQ(keysOf(d), (std::set<std::string>{
                             "animations", "animations_chosen", "color_scheme", "difficulty", "font_size",
                             "high_contrast", "keyboard_echo", "keyboard_echo_voiceover", "music_enabled",
                             "music_volume", "scheme_chosen", "sound_enabled", "sound_volume", "speech_level",
                             "speech_pitch", "speech_rate", "typing_progress", "voice_id"}));
    // Volumes are percentages in memory but fractions in the file, so 30 is stored as 0.3.
    EXPECT_EQ(d["music_volume"], 0.3);
    EXPECT_EQ(d["sound_volume"], 0.7);
    EXPECT_EQ(d["speech_level"], "all");
    EXPECT_EQ(d["typing_progress"], json::object());
}

// The scenario of a user whose file was damaged: the bytes are kept and the
// user hears what happened.
TEST_F(SettingsFile, ADamagedFileIsKeptAsACopyAndNamed) {
    ScratchDir::write(path(), "{not json");
    Settings s;
    s.load();
    EXPECT_EQ(s.loadError, "visual_settings.json was damaged and could not be read. A copy was saved as "
                           "visual_settings.json.corrupt-1.");
    EXPECT_EQ(ScratchDir::read(path() + ".corrupt-1"), "{not json");
    // Saving stays allowed because the damaged bytes are already in the copy; the fields are at
    // their defaults.
    EXPECT_TRUE(s.canSave);
    EXPECT_EQ(s.fontSize, "medium");
    EXPECT_TRUE(s.save());
}

TEST_F(SettingsFile, AnotherEditionsFileRoundTripsWithItsUnknownKeys) {
    const json windows = json::parse(R"({
        "font_size": "extra-large", "color_scheme": "light", "high_contrast": false,
        "music_volume": 0.25, "sound_volume": 1, "speech_mode": "sapi", "use_sapi": true,
        "window_size": [1024, 768], "speech_rate": "8",
        "typing_progress": {"12": {"completed": true, "wpm": 41.25, "accuracy": 98.5}},
        "plugin_state": {"nested": [1, "two", null, {"deep": 1e300}], "flag": false},
        "note": "kept / as is"
    })");
    ScratchDir::write(path(), windows.dump());
    Settings s;
    s.load();
    EXPECT_FALSE(s.loadError);
    EXPECT_EQ(s.fontSize, "extra-large");
    // 0.25 is 25 percent, and volumes move in steps of ten with halves going up, so it becomes 30
    // and is written back as 0.3.
    EXPECT_EQ(s.musicVolume, 30);
    EXPECT_EQ(s.soundVolume, 100);
    EXPECT_EQ(s.speechRate, 8);
    EXPECT_FALSE(s.speechModeChosen());
    ASSERT_TRUE(s.save());

    const json d = written();
    // Unknown keys come back untouched, nested values included, while three keys of the other
    // edition are deliberately left out: "use_sapi", "window_size" and a "speech_mode" that is not
    // accepted here.
    EXPECT_EQ(d["plugin_state"], windows["plugin_state"]);
    EXPECT_EQ(d["note"], "kept / as is");
    EXPECT_FALSE(d.contains("use_sapi"));
    EXPECT_FALSE(d.contains("window_size"));
    EXPECT_FALSE(d.contains("speech_mode"));
    EXPECT_EQ(d["music_volume"], 0.3);
    EXPECT_EQ(d["sound_volume"], 1.0);
    EXPECT_EQ(d["typing_progress"]["12"], windows["typing_progress"]["12"]);

    // A second load must reproduce exactly what was saved, so values settle after the first round
    // trip and do not drift with further saves.
    Settings again;
    again.load();
    EXPECT_EQ(again.dictionary(), d);
}

TEST_F(SettingsFile, AFileThatCannotBeOpenedIsNeverWritten) {
    fs::create_directories(path());
    Settings s;
    s.load();
    EXPECT_EQ(s.loadError,
              "visual_settings.json could not be opened, so nothing new will be saved to it this time.");
    int posts = 0;
    Notifications::Observer observer(tvSettingsChanged, [&](const auto&) { ++posts; });
    // With canSave off, save returns before trying anything. That is why no notification is
    // posted, unlike an attempt that is made and fails.
    EXPECT_FALSE(s.save());
    EXPECT_EQ(s.lastSaveError,
              "Your settings file could not be opened, so changes will not be kept after you quit.");
    EXPECT_EQ(posts, 0);
    EXPECT_TRUE(fs::is_directory(path()));
}

TEST_F(SettingsFile, EverySaveAttemptIsAnnouncedAndAFailureKeepsASentence) {
    Settings s;
    s.load();
    std::vector<const void*> senders;
    Notifications::Observer observer(tvSettingsChanged,
                                     [&](const auto& note) { senders.push_back(note.object); });

    EXPECT_TRUE(s.save());
    EXPECT_FALSE(s.lastSaveError);

    // Something else takes the file's place between load and save.
    fs::remove(path());
    fs::create_directories(path());
    EXPECT_FALSE(s.save());
    // rfind with position 0 tests for a prefix, leaving the rest of the sentence open. value_or
    // turns a missing error into a failed check instead of an exception.
    EXPECT_EQ(s.lastSaveError.value_or("").rfind("Your settings could not be saved. ", 0), 0u);
    // One post for the save that worked and one for the save that failed, both naming this object
    // as the sender.
    EXPECT_EQ(senders, (std::vector<const void*>{&s, &s}));

    fs::remove(path());
    EXPECT_TRUE(s.save());
    EXPECT_FALSE(s.lastSaveError);
}

TEST(SettingsApply, SchemeAndAnimationChoicesOfOlderFiles) {
    struct Case {
        const char* file;
        std::string scheme;
        bool schemeChosen;
    };
    // A true "high_contrast" wins over the named scheme. Unknown names and non-text values become
    // "default". Without "scheme_chosen" the choice is inferred: anything but "default" counts as
    // chosen, and an explicit false overrides that, as in the "dark" row.
    for (const Case& c : std::vector<Case>{
             {R"({"high_contrast": true, "color_scheme": "dark"})", "high-contrast", true},
             {R"({"high_contrast": true, "color_scheme": "default"})", "high-contrast", true},
             {R"({"color_scheme": "default"})", "default", false},
             {R"({"color_scheme": "dark"})", "dark", true},
             {R"({"color_scheme": "purple"})", "default", false},
             {R"({"color_scheme": 3})", "default", false},
             {R"({"color_scheme": "dark", "scheme_chosen": false})", "dark", false},
             {R"({"high_contrast": false})", "default", false},
         }) {
        Settings s;
        s.apply(json::parse(c.file));
        EXPECT_EQ(s.colorScheme, c.scheme) << c.file;
        EXPECT_EQ(s.schemeChosen, c.schemeChosen) << c.file;
    }

    Settings chosen;
    chosen.schemeChosen = true;
    chosen.apply(json::object({{"font_size", "large"}}));
    EXPECT_TRUE(chosen.schemeChosen) << "without either key the choice stays";

    // Without "animations_chosen", only switched-off animations are taken as the user's own
    // choice.
    Settings off;
    off.apply(json::object({{"animations", false}}));
    EXPECT_TRUE(off.animationsChosen);
    Settings on;
    on.apply(json::object({{"animations", true}}));
    EXPECT_FALSE(on.animationsChosen);

    Settings hc;
    // Both keys must agree when written: the scheme is replaced by "high-contrast" and the older
    // flag stays true.
    hc.apply(json::object({{"high_contrast", true}, {"color_scheme", "dark"}}));
    const json d = hc.dictionary();
    EXPECT_EQ(d["color_scheme"], "high-contrast");
    EXPECT_EQ(d["high_contrast"], true);
}

TEST(SettingsApply, VolumesRatesAndModesTakeOnlyWhatTheyShould) {
    struct Percent {
        double in;
        std::int64_t out;
    };
    // Values up to 1 are fractions and larger ones are percentages, then the result is rounded to
    // tens and held within 0 to 100. So 1 gives 100, 1.5 means 1.5 percent and gives 0, 35 gives
    // 40, and 250 is capped. NaN gives 0.
    for (const Percent& p : std::vector<Percent>{{0.3, 30},
                                                 {0.25, 30},
                                                 {0.04, 0},
                                                 {1, 100},
                                                 {35, 40},
                                                 {250, 100},
                                                 {1.5, 0},
                                                 {-0.5, 0},
                                                 {0.05, 10},
                                                 {std::numeric_limits<double>::quiet_NaN(), 0}})
        EXPECT_EQ(Settings::percent(p.in), p.out) << p.in;

    // Out of range, of the wrong type or too large for an integer: in each case the default of 5
    // stays.
    for (const json& refused : {json(11), json(0), json(true), json("fast"), json(1e300)}) {
        Settings s;
        s.apply(json::object({{"speech_rate", refused}, {"speech_pitch", refused}}));
        EXPECT_EQ(s.speechRate, 5) << refused.dump();
        EXPECT_EQ(s.speechPitch, 5) << refused.dump();
    }
    // Text is accepted if it holds a number, and a fraction is cut off, so 7.9 gives 7 and not 8.
    for (const json& seven : {json(7), json("7"), json(7.9)}) {
        Settings s;
        s.apply(json::object({{"speech_rate", seven}}));
        EXPECT_EQ(s.speechRate, 7) << seven.dump();
    }

    Settings s;
    // Names are matched exactly, so "Hard" is refused and the difficulty stays "medium", while
    // "hard" is taken in the second apply. A volume may be text: "0.5" gives 50.
    s.apply(json::object({{"speech_mode", "sapi"},
                          {"speech_level", "loud"},
                          {"font_size", 5},
                          {"difficulty", "Hard"},
                          {"voice_id", 3},
                          {"music_volume", "0.5"}}));
    EXPECT_FALSE(s.speechModeChosen());
    EXPECT_EQ(s.speechLevel, "all");
    EXPECT_EQ(s.fontSize, "medium");
    EXPECT_EQ(s.difficulty, "medium");
    EXPECT_EQ(s.voiceID, "");
    EXPECT_EQ(s.musicVolume, 50);
    EXPECT_FALSE(s.dictionary().contains("speech_mode"));

    s.apply(json::object({{"speech_mode", "mac_voice"}, {"difficulty", "hard"}}));
    EXPECT_EQ(s.dictionary()["speech_mode"], "mac_voice");
    EXPECT_EQ(s.difficultyTitle(), "Hard");
}

TEST(SettingsApply, TypingProgressIsReplacedByTheFilesValidLessons) {
    Settings s;
    // Lesson 9 is in memory only and must be gone afterwards, which shows that the map is replaced
    // and not merged.
    s.typingProgress[9] = {true, 50, 99};
    // A key must be a whole integer that fits, without spaces, and its value an object, so only
    // "3" and "-2" remain. Inside a lesson, bad parts become false or 0: the number 1 does not
    // count as completed, and 1e300 is refused as an accuracy.
    s.apply(json::parse(R"({"typing_progress": {
        "3": {"completed": true, "wpm": "31.5"},
        "x": {"completed": true}, "4": 5, " 5": {}, "6 ": {}, "1.5": {},
        "99999999999999999999": {}, "-2": {"completed": 1, "accuracy": 1e300}
    }})"));
    ASSERT_EQ(s.typingProgress.size(), 2u);
    EXPECT_EQ(s.typingProgress.at(3), (LessonProgress{true, 31.5, 0}));
    EXPECT_EQ(s.typingProgress.at(-2), (LessonProgress{false, 0, 0}));
    EXPECT_EQ(s.lessonsCompleted(), 1);

    s.apply(json::object({{"typing_progress", "none"}}));
    EXPECT_EQ(s.typingProgress.size(), 2u) << "a value that is not an object keeps the map";
}

TEST(SettingsNames, RateAndPitchNamesFollowTheValue) {
    Settings s;
    EXPECT_EQ(s.rateName(), "Normal");
    // Neighbouring steps have names of their own: 2 is "Slow" and 3 is "Slower".
    s.speechRate = 2;
    s.speechPitch = 10;
    EXPECT_EQ(s.rateName(), "Slow");
    EXPECT_EQ(s.pitchName(), "Maximum");
    s.speechRate = 3;
    EXPECT_EQ(s.rateName(), "Slower");
}

TEST(SettingsNames, ChoosersStartAtTheCurrentValueOrTheDefault) {
    struct Case {
        const char* fontSize;
        const char* scheme;
        const char* difficulty;
        std::int64_t fontAt, schemeAt, difficultyAt;
    };
    const Case cases[] = {
        {"small", "default", "easy", 0, 0, 0},
        {"extra-large", "system", "hard", 3, 4, 2},
        {"huge", "sepia", "", 1, 0, 1},
    };
    for (const Case& c : cases) {
        Settings s;
        // Assigned directly, without apply and its checks, so that unknown names reach the index
        // methods.
        s.fontSize = c.fontSize;
        s.colorScheme = c.scheme;
        s.difficulty = c.difficulty;
        EXPECT_EQ(s.fontSizeIndex(), c.fontAt) << c.fontSize;
        EXPECT_EQ(s.schemeIndex(), c.schemeAt) << c.scheme;
        EXPECT_EQ(s.difficultyIndex(), c.difficultyAt) << c.difficulty;
    }
}
