#include "typing/ScreenReaderKeyEcho.h"

#include "data/SafeJSON.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using nlohmann::json;

void readInto(const json& settings, ScreenReaderKeyEcho& echo) {
    if (!settings.is_object())
        return;
    const auto flag = [&](const char* name, bool& into) {
        if (auto it = settings.find(name); it != settings.end() && it->is_boolean())
            into = it->get<bool>();
    };
    flag("enableKeyEcho", echo.echo);
    flag("enableAlphabeticKeys", echo.letters);
    flag("enableNumericKeys", echo.digits);
    flag("enablePunctuationKeys", echo.punctuation);
    flag("enableSpace", echo.space);
    flag("enableModifierKeys", echo.modifiers);
    flag("enableFunctionKeys", echo.functionKeys);
    flag("enableActionKeys", echo.actionKeys);
    flag("enableNavigationKeys", echo.navigationKeys);
    flag("enableEchoByCharacter", echo.byCharacter);
    // Locking keys have a setting of their own; unset, Orca says them unless it
    // only speaks text on the screen.
    if (auto it = settings.find("onlySpeakDisplayedText"); it != settings.end() && it->is_boolean())
        echo.lockingKeys = !it->get<bool>();
    flag("presentLockingKeys", echo.lockingKeys);
}

} // namespace

bool ScreenReaderKeyEcho::says(Key key, bool inEditableText) const {
    const auto typed = [&](bool kind) {
        return echo && (inEditableText ? kind && !byCharacter : kind || byCharacter);
    };
    switch (key) {
    case Key::letter:
        return typed(letters);
    case Key::digit:
        return typed(digits);
    case Key::punctuation:
        return typed(punctuation);
    case Key::space:
        // Orca never leaves the space bar to the text: it is named "space".
        return echo && (space || byCharacter);
    case Key::modifier:
        return echo && modifiers;
    case Key::function:
        return echo && functionKeys;
    case Key::action:
        return echo && actionKeys;
    case Key::navigation:
        return echo && navigationKeys;
    case Key::locking:
        // Said whether or not key echo is on.
        return lockingKeys;
    case Key::other:
        return false;
    }
    return false;
}

ScreenReaderKeyEcho ScreenReaderKeyEcho::fromOrcaSettings(std::string_view text) {
    ScreenReaderKeyEcho echo;
    // Orca's file is read like any file from outside: no nesting deep enough to make a walk of it recurse.
    const auto parsed = SafeJSON::parse(text);
    if (!parsed || !parsed->is_object())
        return echo;
    const json& all = *parsed;
    readInto(all.value("general", json::object()), echo);
    // The profile Orca starts with overrides the general settings.
    std::string profile = "default";
    if (auto general = all.find("general"); general != all.end() && general->is_object())
        if (auto starting = general->find("startingProfile"); starting != general->end() &&
                                                              starting->is_array() && starting->size() == 2 &&
                                                              (*starting)[1].is_string())
            profile = (*starting)[1].get<std::string>();
    if (auto profiles = all.find("profiles"); profiles != all.end() && profiles->is_object())
        if (auto chosen = profiles->find(profile); chosen != profiles->end())
            readInto(*chosen, echo);
    return echo;
}

std::string ScreenReaderKeyEcho::orcaSettingsFile() {
    std::string data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        data = std::string(home) + "/.local/share";
    else
        return {};
    return data + "/orca/user-settings.conf";
}

ScreenReaderKeyEcho ScreenReaderKeyEcho::readOrca() {
    // Only read, never written or moved: the file is Orca's.
    std::ifstream in(orcaSettingsFile());
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return fromOrcaSettings(text.str());
}
