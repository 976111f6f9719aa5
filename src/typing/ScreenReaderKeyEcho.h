#pragma once

#include <string>
#include <string_view>

// Which keys the screen reader says as they are pressed: Orca's key echo, as
// its settings have it. A program that names a key the screen reader has
// just named is heard saying it twice.
struct ScreenReaderKeyEcho {
    // Orca's kinds of keys, each echoed or not by a setting of its own.
    enum class Key {
        letter,
        digit,
        punctuation,
        space,
        modifier,
        function,
        action,
        navigation,
        locking,
        other
    };

    // Orca's defaults, as a new user has them.
    bool echo = true;
    bool letters = true;
    bool digits = true;
    bool punctuation = true;
    bool space = true;
    bool modifiers = true;
    bool functionKeys = true;
    bool actionKeys = true;
    bool navigationKeys = false;
    bool byCharacter = false;
    bool lockingKeys = true;

    // Whether a key of this kind is said as it goes down. In an editable text
    // with echo by character on, Orca leaves typed characters to be said as
    // they appear in the text instead.
    bool says(Key key, bool inEditableText) const;

    // From the text of Orca's settings file: its general settings, then those
    // of the profile it starts with. Anything unreadable keeps the defaults.
    static ScreenReaderKeyEcho fromOrcaSettings(std::string_view text);
    // From the user's own Orca settings file; the defaults when there is none.
    static ScreenReaderKeyEcho readOrca();
    // Where Orca keeps its settings: XDG_DATA_HOME (or ~/.local/share), "orca", "user-settings.conf".
    static std::string orcaSettingsFile();
};
