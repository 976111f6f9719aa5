#pragma once

#include "ui/Command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct KeyPress;

// One key of a command: the menu item's key (primary) or an extra key the key
// monitor recognises itself (alias).
struct Binding {
    std::string key;        // lower case, or one of the function-key characters below
    std::uint32_t mods = 0; // ModifierFlags bits only
    bool primary = false;

    bool operator==(const Binding&) const = default;
};

// The one built-in key map: menu titles, default keys, the written and spoken
// key names, alias recognition and the table's own consistency checks.
namespace KeyMap {

// Function-key characters, as the other editions store them.
const std::string& up();
const std::string& down();
const std::string& left();
const std::string& right();
const std::string& home();
const std::string& end();
const std::string& pageUp();
const std::string& pageDown();
const std::string& forwardDelete();
const std::string& insert();
// Function key n, 1 to 20; empty outside that range.
std::string fn(int n);

const std::vector<std::pair<Command, std::string>>& titles();
// The menu title, or the raw value when a command has none.
std::string title(Command command);

// The commands that have keys, in declaration order, each with its bindings (primary first).
using Table = std::vector<std::pair<Command, std::vector<Binding>>>;
const Table& bindings();
const std::vector<Binding>& bindings(Command command);

// Written keys that screens handle themselves; only the dump lists them.
const std::vector<std::string>& screenKeys();

// Key and modifiers that belong to the desktop or the screen reader.
struct Reserved {
    std::string key;
    std::uint32_t mods = 0;
};
const std::vector<Reserved>& reserved();

std::optional<Binding> menuKey(Command command);
std::string identity(std::string_view key, std::uint32_t mods);

// The key string of an event from its (translated) key code and its characters
// ignoring modifiers; none when it has neither.
std::optional<std::string> eventKey(std::uint16_t keyCode, std::string_view base);
std::optional<std::string> eventKey(const KeyPress& press);

// The command of which the key is an alias; none for a primary key, which the menu bar runs.
std::optional<Command> aliasCommand(std::uint16_t keyCode, std::string_view base, std::uint32_t mods);
std::optional<Command> aliasCommand(const KeyPress& press);
// Whether the key is one of the command's: its menu key or an alias.
bool isKeyOf(Command command, std::uint16_t keyCode, std::string_view base, std::uint32_t mods);
bool isKeyOf(Command command, const KeyPress& press);

// The words of the modifiers held, in the order keys are written, each
// followed by the separator: "Alt+Control+" for Alt and Control with '+'.
std::string modifierWords(std::uint32_t mods, char separator);
// The written keys, as the menus and the key dump show them ("Control+,").
std::string spell(std::string_view key, std::uint32_t mods);
std::string spell(Command command, bool includeAliases = true);
// The same with every punctuation key named in words ("Control+Comma"), for
// every text that is read aloud: help pages, answers, tips.
std::string spoken(std::string_view key, std::uint32_t mods);
std::string spoken(Command command, bool includeAliases = true);
// A text of written keys with each punctuation key that ends a combination
// named in words: "Control+/ or F1" gives "Control+Slash or F1".
std::string inWords(std::string_view written);
// For speech alone: the spoken keys with spaces for the plus signs.
std::string say(Command command, bool includeAliases = false);
std::string sayKey(std::string_view written);

std::vector<std::string> dump();
// The consistency checks; the shipped table passes both. Another table can be
// checked to see that the checks still find faults.
std::vector<std::string> duplicates(const Table& table = bindings());
std::vector<std::string> forbidden(const Table& table = bindings());

} // namespace KeyMap
