#pragma once

#include "data/C.h"
#include "data/LessonProgress.h"

#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

// Posted by Settings::save() with the settings object, after every save attempt.
inline constexpr std::string_view tvSettingsChanged = "tvSettingsChanged";
// Posted when the colour scheme, the text size or the animations change.
inline constexpr std::string_view tvThemeChanged = "tvThemeChanged";
// Posted by the speaker when the speech output changes.
inline constexpr std::string_view tvSpeechModeChanged = "tvSpeechModeChanged";

// The user's settings, kept in visual_settings.json in the form the Windows
// edition writes: volumes as fractions, lesson ids as text keys, and keys
// neither edition knows written back unchanged.
class Settings {
public:
    std::string fontSize = "medium";
    std::string colorScheme = "default";
    bool schemeChosen = false;
    bool animations = true;
    bool animationsChosen = false;
    bool musicEnabled = true;
    bool soundEnabled = true;
    std::int64_t musicVolume = 30;
    std::int64_t soundVolume = 70;
    std::string difficulty = "medium";
    bool keyboardEcho = true;
    bool keyboardEchoVoiceOver = false;
    std::int64_t speechRate = 5;
    std::int64_t speechPitch = 5;
    std::string speechMode;
    std::string speechLevel{C::speechAll};
    std::string voiceID;
    std::map<std::int64_t, LessonProgress> typingProgress;
    nlohmann::json unknown = nlohmann::json::object();
    std::optional<std::string> loadError;
    bool canSave = true;
    std::optional<std::string> lastSaveError;

    static constexpr std::array<std::string_view, 4> fontSizes{"small", "medium", "large", "extra-large"};
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> fontSizeNames{{
        {"small", "Small"},
        {"medium", "Medium"},
        {"large", "Large"},
        {"extra-large", "Extra Large"},
    }};
    // The one name of the high-contrast scheme, as stored and as every part of the program compares it.
    static constexpr std::string_view highContrastScheme = "high-contrast";
    static constexpr std::array<std::string_view, 5> schemes{"default", "dark", "light", highContrastScheme,
                                                             "system"};
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> schemeNames{{
        {"default", "Default"},
        {"dark", "Dark"},
        {"light", "Light"},
        {"high-contrast", "High Contrast"},
        {"system", "Match System"},
    }};
    static constexpr std::array<std::string_view, 3> difficulties{"easy", "medium", "hard"};
    static constexpr std::array<std::string_view, 10> rateNames{
        "Very Slow",     "Slow",   "Slower", "Slightly Slow", "Normal",
        "Slightly Fast", "Faster", "Fast",   "Very Fast",     "Maximum"};
    static constexpr std::array<std::string_view, 10> pitchNames{
        "Very Low",      "Low",    "Lower", "Slightly Low", "Normal",
        "Slightly High", "Higher", "High",  "Very High",    "Maximum"};
    static constexpr std::array<std::string_view, 21> known{
        "font_size",       "high_contrast", "color_scheme",
        "animations",      "window_size",   "music_enabled",
        "sound_enabled",   "music_volume",  "sound_volume",
        "difficulty",      "keyboard_echo", "speech_rate",
        "speech_pitch",    "speech_mode",   "use_sapi",
        "typing_progress", "speech_level",  "keyboard_echo_voiceover",
        "voice_id",        "scheme_chosen", "animations_chosen"};

    void load();
    void apply(const nlohmann::json& dictionary);
    nlohmann::json dictionary() const;
    bool save();

    // A stored volume (a fraction up to 1, else a percent) as a percent in steps of 10.
    static std::int64_t percent(double value);

    static std::string path();
    bool speechModeChosen() const;
    std::string difficultyTitle() const;
    std::string_view rateName() const;
    std::string_view pitchName() const;
    std::int64_t lessonsCompleted() const;

    // Where the current size, scheme and difficulty stand in their tables; the
    // default's place for a value not in them.
    std::int64_t fontSizeIndex() const;
    std::int64_t schemeIndex() const;
    std::int64_t difficultyIndex() const;

    // The display name of a size or scheme key; the key itself when unknown.
    static std::string_view fontSizeName(std::string_view key);
    static std::string_view schemeName(std::string_view key);
};
