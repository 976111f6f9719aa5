/*
 * Moves the user's settings between typed fields and a JSON object, checking stored values on the
 * way in. load() passes the parsed file to apply(), which changes a field only when its entry is
 * usable; dictionary() is the way back, and save() writes its result and posts a notification.
 * Choices are stored as text keys, and the static tables decide which keys count and what they are
 * called on screen. Volumes are whole percents in memory and fractions in the file.
 */
#include "data/Settings.h"

#include "data/C.h"
#include "data/Numbers.h"
#include "data/Paths.h"
#include "data/SafeJSON.h"
#include "platform/Notifications.h"

#include <algorithm>
#include <cmath>

namespace {

template <size_t N>
bool oneOf(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Returns the zero-based place of the value, or the fallback if the list lacks it, so a caller
// does not get an index past the end.
template <std::size_t N>
std::int64_t indexIn(const std::array<std::string_view, N>& list, std::string_view value,
                     std::int64_t fallback) {
    const auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? fallback : static_cast<std::int64_t>(it - list.begin());
}

std::optional<std::string> stringAt(const nlohmann::json& d, std::string_view key) {
    return SafeJSON::asString(SafeJSON::member(d, key));
}

// Like the other readers below, it leaves the field alone when the entry is missing or of the
// wrong kind, so the default or earlier value stands.
void readBool(const nlohmann::json& d, std::string_view key, bool& field) {
    if (auto b = SafeJSON::asBool(SafeJSON::member(d, key)))
        field = *b;
}

// Accepts only text found in the list. An unlisted choice, perhaps from another edition, leaves
// the current one in place.
void readChoice(const nlohmann::json& d, std::string_view key, const auto& list, std::string& field) {
    if (auto s = stringAt(d, key); s && oneOf(list, *s))
        field = *s;
}

void readVolume(const nlohmann::json& d, std::string_view key, std::int64_t& field) {
    if (auto v = SafeJSON::asDouble(SafeJSON::member(d, key)))
        field = Settings::percent(*v);
}

// A step outside 1 to 10 is ignored, not moved to the nearest end: 12 keeps the old value. Volumes
// differ here, as percent() pulls them into range.
void readStep(const nlohmann::json& d, std::string_view key, std::int64_t& field) {
    if (auto v = SafeJSON::asInt(SafeJSON::member(d, key)); v && *v >= 1 && *v <= 10)
        field = *v;
}

} // namespace

std::string Settings::path() {
    return Paths::file(Paths::settingsFile);
}

// Without a readable object the fields keep their values, while loadError and canSave still tell
// how the attempt went.
void Settings::load() {
    LoadResult result = SafeJSON::loadObject(path());
    loadError = result.error;
    canSave = result.canSave;
    if (result.value)
        apply(*result.value);
}

// Lays a stored object over the current settings without saving or notifying. The order matters in
// places, since some later values are worked out from earlier ones.
void Settings::apply(const nlohmann::json& d) {
    if (!d.is_object())
        return;
    unknown = SafeJSON::unknownEntries(d, {known.begin(), known.end()});

    readChoice(d, "font_size", fontSizes, fontSize);
    readChoice(d, "color_scheme", schemes, colorScheme);
    // Read after color_scheme so that the flag wins: "dark" together with high_contrast true gives
    // the high-contrast scheme. A missing flag does not equal true and changes nothing.
    if (SafeJSON::asBool(SafeJSON::member(d, "high_contrast")) == true)
        colorScheme = highContrastScheme;

    // When the flag is absent, a stored scheme other than the default counts as chosen. This
    // relies on colorScheme having its final value, so it stays below the two reads above.
    if (auto chosen = SafeJSON::asBool(SafeJSON::member(d, "scheme_chosen")))
        schemeChosen = *chosen;
    else if (d.contains("color_scheme"))
        schemeChosen = colorScheme != "default";

    // Must be read before animationsChosen, which may be derived from it.
    readBool(d, "animations", animations);
    // Older files have no flag of their own: animations switched off were a choice.
    if (auto chosen = SafeJSON::asBool(SafeJSON::member(d, "animations_chosen")))
        animationsChosen = *chosen;
    else if (d.contains("animations"))
        animationsChosen = !animations;

    readBool(d, "music_enabled", musicEnabled);
    readBool(d, "sound_enabled", soundEnabled);
    readVolume(d, "music_volume", musicVolume);
    readVolume(d, "sound_volume", soundVolume);
    readChoice(d, "difficulty", difficulties, difficulty);
    readBool(d, "keyboard_echo", keyboardEcho);
    readBool(d, "keyboard_echo_voiceover", keyboardEchoVoiceOver);
    readStep(d, "speech_rate", speechRate);
    readStep(d, "speech_pitch", speechPitch);

    // The Windows edition's own outputs (such as "sapi") mean nothing here.
    if (auto mode = stringAt(d, "speech_mode"); mode && (*mode == "voiceover" || *mode == "mac_voice"))
        speechMode = *mode;
    if (auto level = stringAt(d, "speech_level");
        level && (*level == C::speechAll || *level == C::speechEssential || *level == C::speechNone))
        speechLevel = *level;
    // Any text is accepted, since there is no list of voices here to check it against.
    if (auto voice = stringAt(d, "voice_id"))
        voiceID = *voice;

    if (const auto* progress = SafeJSON::member(d, "typing_progress"); progress && progress->is_object()) {
        // Lessons are gathered in a separate map and swapped in whole, so old entries do not mix
        // with the stored ones. If the object is missing, the present progress stays.
        std::map<std::int64_t, LessonProgress> lessons;
        for (auto it = progress->begin(); it != progress->end(); ++it) {
            // Lesson ids are text keys in JSON. A key that is not a decimal number, or an entry
            // that is not an object, is skipped without losing the other lessons.
            const auto id = Numbers::parseDecimal(it.key());
            if (!id || !it.value().is_object())
                continue;
            const auto& entry = it.value();
            lessons[*id] =
                LessonProgress{SafeJSON::asBool(SafeJSON::member(entry, "completed")).value_or(false),
                               SafeJSON::asDouble(SafeJSON::member(entry, "wpm")).value_or(0),
                               SafeJSON::asDouble(SafeJSON::member(entry, "accuracy")).value_or(0)};
        }
        typingProgress = std::move(lessons);
    }
}

// Builds the object that save() writes. Unknown entries go in first, so the program's own keys
// overwrite any of the same name.
nlohmann::json Settings::dictionary() const {
    nlohmann::json d = unknown.is_object() ? unknown : nlohmann::json::object();
    d["font_size"] = fontSize;
    // A scheme outside the table is written as the default, so the file does not receive a name
    // that apply() would refuse.
    d["color_scheme"] = oneOf(schemes, colorScheme) ? colorScheme : std::string("default");
    // Derived from the scheme and not kept as a field of its own, so the flag follows each change
    // of scheme.
    d["high_contrast"] = colorScheme == highContrastScheme;
    d["scheme_chosen"] = schemeChosen;
    d["animations"] = animations;
    d["animations_chosen"] = animationsChosen;
    d["music_enabled"] = musicEnabled;
    d["sound_enabled"] = soundEnabled;
    // The reverse of percent(): 30 is written as 0.3 and read back as 30.
    d["music_volume"] = static_cast<double>(musicVolume) / 100.0;
    d["sound_volume"] = static_cast<double>(soundVolume) / 100.0;
    d["difficulty"] = difficulty;
    d["keyboard_echo"] = keyboardEcho;
    d["keyboard_echo_voiceover"] = keyboardEchoVoiceOver;
    d["speech_rate"] = speechRate;
    d["speech_pitch"] = speechPitch;
    // The key is left out until one of the two accepted modes is set, since speechMode starts out
    // empty.
    if (speechModeChosen())
        d["speech_mode"] = speechMode;
    d["speech_level"] = speechLevel;
    d["voice_id"] = voiceID;
    nlohmann::json lessons = nlohmann::json::object();
    for (const auto& [id, p] : typingProgress)
        lessons[Numbers::decimal(id)] = {
            {"completed", p.completed}, {"wpm", p.wpm}, {"accuracy", p.accuracy}};
    d["typing_progress"] = std::move(lessons);
    return d;
}

// Returns whether the file was written. On failure lastSaveError holds text for the user and stays
// until a later save succeeds.
bool Settings::save() {
    if (!canSave) {
        lastSaveError = "Your settings file could not be opened, so changes will not be kept after you quit.";
        return false;
    }
    const auto result = SafeJSON::save(dictionary(), path());
    if (result.ok)
        lastSaveError.reset();
    else
        lastSaveError = "Your settings could not be saved. " + result.error.value_or("");
    // Posted after a failed write as well, because the settings in memory apply either way.
    // lastSaveError is already up to date by then, so a receiver can read it.
    Notifications::post(tvSettingsChanged, this);
    return result.ok;
}

std::int64_t Settings::percent(double value) {
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(value))
        return 0;
    // Exactly 1 counts as a fraction and means full volume. So 0.3 gives 30, while 45 is taken as
    // a percent and rounds up to 50.
    const double percent = value <= 1 ? value * 100 : value;
    const double stepped = std::round(percent / 10) * 10;
    // Clamping comes before the cast, so a huge or infinite value ends at 100 and a negative one
    // at 0.
    return static_cast<std::int64_t>(std::clamp(stepped, 0.0, 100.0));
}

bool Settings::speechModeChosen() const {
    return speechMode == "voiceover" || speechMode == "mac_voice";
}

// Raises a first letter from a to z and leaves any other text as it is: "easy" becomes "Easy". The
// test for empty text guards the access to the first character.
std::string Settings::difficultyTitle() const {
    std::string title = difficulty;
    if (!title.empty() && title[0] >= 'a' && title[0] <= 'z')
        title[0] = static_cast<char>(title[0] - 'a' + 'A');
    return title;
}

// Steps count from 1 and the table from 0, so step 5 reads index 4, "Normal". The clamp keeps the
// index valid even if the public field was set out of range.
std::string_view Settings::rateName() const {
    return rateNames[static_cast<size_t>(std::clamp<std::int64_t>(speechRate, 1, 10) - 1)];
}

std::string_view Settings::pitchName() const {
    return pitchNames[static_cast<size_t>(std::clamp<std::int64_t>(speechPitch, 1, 10) - 1)];
}

// Counts finished lessons only; an entry that holds just a speed or accuracy does not count.
std::int64_t Settings::lessonsCompleted() const {
    return std::count_if(typingProgress.begin(), typingProgress.end(),
                         [](const auto& entry) { return entry.second.completed; });
}

// The fallback 1 is the place of "medium" in fontSizes and must follow it if the table is
// reordered.
std::int64_t Settings::fontSizeIndex() const {
    return indexIn(fontSizes, fontSize, 1);
}

// The fallback 0 is the place of "default" in schemes.
std::int64_t Settings::schemeIndex() const {
    return indexIn(schemes, colorScheme, 0);
}

std::int64_t Settings::difficultyIndex() const {
    return indexIn(difficulties, difficulty, 1);
}

// For an unknown key the result is a view of the caller's own text, so that text must outlive it.
// Known keys return names with static lifetime.
std::string_view Settings::fontSizeName(std::string_view key) {
    for (const auto& [k, name] : fontSizeNames) {
        if (k == key)
            return name;
    }
    return key;
}

// The same lifetime rule holds here. A scheme added to schemes also needs its entry in
// schemeNames, or its raw key is shown.
std::string_view Settings::schemeName(std::string_view key) {
    for (const auto& [k, name] : schemeNames) {
        if (k == key)
            return name;
    }
    return key;
}
