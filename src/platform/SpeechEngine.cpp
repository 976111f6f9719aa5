/*
 * Looks up a voice in the engine's current list and derives a language code from the locale
 * environment.
 */
#include "platform/SpeechEngine.h"

#include <cstdlib>

namespace platform {

std::optional<bool> SpeechEngine::hasVoice(const std::string& identifier) {
    const auto installed = voices();
    // An empty list means not listed yet, rather than that the voice is missing.
    if (installed.empty())
        return std::nullopt;
    for (const auto& v : installed)
        if (v.identifier == identifier)
            return true;
    return false;
}

std::string currentLanguageCode() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        // A variable that is set but empty is passed over, so the next one decides.
        if (const char* value = std::getenv(name); value && *value) {
            locale = value;
            break;
        }
    }
    // "en_GB.UTF-8@euro" -> "en-GB"; the C and POSIX locales say nothing about a language.
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return "en-US";
    for (char& c : locale)
        if (c == '_')
            c = '-';
    return locale;
}

} // namespace platform
