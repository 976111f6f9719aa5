#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class KeyboardLayout;
}

// Where a character or a named key sits on the keyboard layout selected now,
// which finger types it and which modifiers it needs, for a learner who
// cannot look at the keyboard. A value is one reading of a layout; current()
// follows the user's layout switches. Main thread only.
struct KeyGuidance {
    // The physical key (the program's key code) and the modifiers a character needs.
    struct Place {
        std::uint16_t code = 0;
        bool shift = false;
        bool option = false; // the third-level key, AltGr

        bool operator==(const Place&) const = default;
    };

    struct Guidance {
        std::optional<std::string> position;
        std::optional<std::string> finger;

        bool operator==(const Guidance&) const = default;
    };

    // A named key's place and finger (the finger may be absent).
    struct NamedKey {
        std::string position;
        std::optional<std::string> finger;
    };

    std::map<std::string, Place> places; // UTF-8 character to place
    std::string sourceID = "unknown";
    bool isISO = false;

    KeyGuidance() = default;
    KeyGuidance(std::map<std::string, Place> places, std::string sourceID, bool isISO)
        : places(std::move(places))
        , sourceID(std::move(sourceID))
        , isISO(isISO) {}

    // The layout in use, read on first use; a layout switch replaces it.
    static KeyGuidance& current();
    static void setCurrent(KeyGuidance guidance);
    // Reads the layout selected now; the US table when none can be read.
    static KeyGuidance live();
    // The places of a layout: walked without modifiers, then with Shift, AltGr and both; the first place
    // wins.
    static KeyGuidance from(const platform::KeyboardLayout& layout);
    static void refresh();
    // Follows layout switches from now on; later calls do nothing.
    static void startWatching();
    static bool isWatching();
    static bool physicalIsISO();

    bool isUS() const;
    // The British layout and its PC variants (extended, international, Colemak, ...), not the Mac ones.
    bool isBritishPC() const;

    // Asks the layout for the key's plain character: the translation has no
    // dead-key state, so a dead key gives its spacing character.
    static constexpr std::uint32_t noDeadKeysOption = 1;

    // The 49 physical keys, in the order the layout is walked, with the
    // character each carries on a US keyboard.
    static const std::vector<std::pair<std::uint16_t, std::string>>& physical();
    static const std::map<std::string, Place>& usPlaces();
    // The keys an ISO keyboard has where an ANSI one has none or another.
    static const std::map<std::uint16_t, NamedKey>& isoPlaces();
    // Keys that type no character, by their spoken names.
    static const std::map<std::string, NamedKey>& namedKeys();

    static std::optional<std::string> usChar(std::uint16_t code);
    static std::string baseName(std::uint16_t code);
    static std::string row(std::uint16_t code);
    static std::string hand(std::uint16_t code);

    // How the character is typed here, "Shift plus 2" or "AltGr plus 3"; none when the layout has no key for
    // it.
    std::optional<std::string> how(std::string_view character) const;
    Guidance guidance(std::string_view key) const;
    // The whole spoken description of a key: name, position, finger.
    std::string describe(std::string_view key) const;
    // The description without the name: "number row, Shift plus 6, ... Use your right index."; empty
    // when the key has no known place.
    std::string where(std::string_view key) const;
    // The character this layout types on a key at a level, when it has one.
    std::optional<std::string> characterAt(std::uint16_t code, bool shift, bool option) const;
    // The layout types some character with AltGr.
    bool usesThirdLevel() const;

private:
    Guidance byCode(const Place& place) const;
    bool typesWhereBritishPCDoes(const std::string& character) const;
    bool isIsoKey(std::uint16_t code) const;
};
