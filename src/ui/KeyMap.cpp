/*
 * Turns key presses, stored bindings and written key names into forms that can be compared, shown
 * or spoken. An event's key code and base characters pass through eventKey() to a key string, then
 * through canonical() to an identity string, which alias lookup and the table checks compare. The
 * writing side runs from bindings() through written() to text for menus, help pages or speech. The
 * tables are function-local statics, built on first use, so one table can draw on another whatever
 * the order of the calls.
 */
#include "ui/KeyMap.h"

#include "data/Unicode.h"
#include "platform/ModifierFlags.h"
#include "platform/PlatformWords.h"
#include "ui/KeyPress.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace KeyMap {

namespace {

using namespace ModifierFlags;

std::string scalar(char32_t c) {
    std::string out;
    Unicode::appendUTF8(out, c);
    return out;
}

// The Unicode scalar values of UTF-8 text; a broken byte counts as itself.
std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow. A stray continuation byte, below
        // 0xC0, gets none and so stands for itself.
        int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // A sequence cut off by the end of the text is taken as a single byte, which also keeps
        // the loop below from reading past the end.
        if (i + extra >= text.size())
            extra = 0;
        // The lead byte gives its low bits and each further byte adds six. The up arrow's EF 9C 80
        // gives 15, then 15 * 64 + 28 = 988, then 988 * 64 + 0 = 63232, which is 0xF700.
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        for (int k = 1; k <= extra; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

// The n must lie in 1 to 20, since the array index is not checked here; fn() tests the range first
// and written() loops within it. The characters run on from F1 at 0xF704, so F12 is 0xF704 + 11 =
// 0xF70F.
const std::string& fnKey(int n) {
    static const std::array<std::string, 20> keys = [] {
        std::array<std::string, 20> out;
        for (int i = 0; i < 20; ++i)
            out[i] = scalar(0xF704 + i);
        return out;
    }();
    return keys[n - 1];
}

Binding primary(std::string key, std::uint32_t mods) {
    return {std::move(key), mods, true};
}
Binding alias(std::string key, std::uint32_t mods = 0) {
    return {std::move(key), mods, false};
}

// The colon and plus characters are the Shift forms of ; and =, so a binding
// stored either way matches the key the user presses, from the main keys or
// the keypad, whatever the keyboard reports as its characters.
std::string canonical(std::string_view key, std::uint32_t mods) {
    // Lower case first, so that a letter reported as a capital because Shift is held still matches
    // its binding; Shift itself is compared through the modifier bits.
    std::string k = Unicode::lower(key);
    mods &= mask;
    // Shift is added with OR, so it makes no difference whether the event already carried it: a
    // colon with or without Shift and a semicolon with Shift all give one identity.
    if (k == ":") {
        k = ";";
        mods |= shift;
    } else if (k == "+") {
        k = "=";
        mods |= shift;
    }
    return identity(k, mods);
}

// Returns a reference into the table passed in, valid as long as that table lives. A command
// without a row gets the shared empty list, so callers can loop over the result without a test.
const std::vector<Binding>& bindingsIn(const Table& table, Command command) {
    static const std::vector<Binding> none;
    for (const auto& [c, list] : table)
        if (c == command)
            return list;
    return none;
}

} // namespace

const std::string& up() {
    static const std::string k = scalar(0xF700);
    return k;
}
const std::string& down() {
    static const std::string k = scalar(0xF701);
    return k;
}
const std::string& left() {
    static const std::string k = scalar(0xF702);
    return k;
}
const std::string& right() {
    static const std::string k = scalar(0xF703);
    return k;
}
const std::string& home() {
    static const std::string k = scalar(0xF729);
    return k;
}
const std::string& end() {
    static const std::string k = scalar(0xF72B);
    return k;
}
const std::string& pageUp() {
    static const std::string k = scalar(0xF72C);
    return k;
}
const std::string& pageDown() {
    static const std::string k = scalar(0xF72D);
    return k;
}
const std::string& forwardDelete() {
    static const std::string k = scalar(0xF728);
    return k;
}
const std::string& insert() {
    static const std::string k = scalar(0xF727);
    return k;
}

// The range test stands between callers and the unchecked index in fnKey().
std::string fn(int n) {
    if (n < 1 || n > 20)
        return {};
    return fnKey(n);
}

const std::vector<std::pair<Command, std::string>>& titles() {
    static const std::vector<std::pair<Command, std::string>> table{
        {Command::about, "About Tarvelo"},
        {Command::preferences, "Preferences\u2026"},
        {Command::checkUpdates, "Check for Updates\u2026"},
        {Command::quickNote, "Quick Note\u2026"},
        {Command::save, "Save Entry"},
        {Command::exportStats, "Export Statistics\u2026"},
        {Command::showDataFolder, std::string(PlatformWords::showDataFolderTitle)},
        {Command::closeWindow, "Close"},
        {Command::wordCount, "Word Count"},
        {Command::checkSpelling, "Check Spelling\u2026"},
        {Command::thesaurus, "Thesaurus\u2026"},
        {Command::biggerText, "Bigger Text"},
        {Command::smallerText, "Smaller Text"},
        {Command::toggleAnimations, "Animations"},
        {Command::back, "Back"},
        {Command::mainMenu, "Main Menu"},
        {Command::playTime, "Play Time"},
        {Command::quote, "Motivational Quote"},
        {Command::wordOfDay, "Word of the Day"},
        {Command::definitions, "Definitions"},
        {Command::synonyms, "Synonyms"},
        {Command::antonyms, "Antonyms"},
        {Command::hint, "Hint"},
        {Command::repeatPrompt, "Repeat"},
        {Command::score, "Score"},
        {Command::skip, "Skip"},
        {Command::defineLast, "Define Last Word"},
        {Command::giveUp, "Give Up"},
        {Command::spellSlowly, "Spell Slowly"},
        {Command::endGame, "End Game"},
        {Command::switchOutput, "Switch Speech Output"},
        {Command::keyboardEcho, "Keyboard Echo"},
        {Command::faster, "Speak Faster"},
        {Command::slower, "Speak Slower"},
        {Command::pitchUp, "Higher Pitch"},
        {Command::pitchDown, "Lower Pitch"},
        {Command::stopSpeaking, "Stop Speaking"},
        {Command::musicDown, "Music Quieter"},
        {Command::musicUp, "Music Louder"},
        {Command::effectsDown, "Effects Quieter"},
        {Command::effectsUp, "Effects Louder"},
        {Command::toggleMusic, "Music"},
        {Command::toggleEffects, "Sound Effects"},
        {Command::soundTest, "Sound Test\u2026"},
        {Command::showSounds, "Show Sounds Folder"},
        {Command::help, "Tarvelo Help"},
        {Command::website, "Ostrand Website"},
        {Command::emailDeveloper, "Email the Developer"},
        {Command::feedback, "Send Feedback\u2026"},
        {Command::keyboardCheck, "Check the Keyboard\u2026"},
        {Command::userGuide, "User Guide"},
        {Command::acknowledgements, "Acknowledgements"},
    };
    return table;
}

// A linear search through a short table; the raw value keeps a command without a title readable in
// messages.
std::string title(Command command) {
    for (const auto& [c, t] : titles())
        if (c == command)
            return t;
    return std::string(Commands::rawValue(command));
}

// Whether a row uses primary() or alias() decides who acts on the key: menuKey() returns primaries
// alone, while aliasCommand() answers for aliases alone. A new key should be put through
// duplicates() and forbidden(), which compare it with the other rows and with reserved().
const Table& bindings() {
    // Where the other editions' menu key is one a Linux desktop takes for
    // itself (Ctrl+Alt+T opens a terminal, Ctrl+Alt+arrows and Super+Ctrl+arrows
    // switch workspaces), the command keeps only its function-key or Page key,
    // so no key we name ever does something else.
    static const Table table{
        {Command::preferences, {primary(",", command)}},
        {Command::quickNote, {primary("n", command | shift), alias(fn(11))}},
        {Command::save, {primary("s", command)}},
        {Command::closeWindow, {primary("w", command)}},
        {Command::wordCount, {primary("w", command | shift)}},
        // The colon key: written Shift+; like the key the user presses.
        {Command::checkSpelling, {primary(":", command)}},
        {Command::thesaurus, {primary("t", command)}},
        {Command::biggerText, {primary("=", command), alias("+", command)}},
        {Command::smallerText, {primary("-", command)}},
        {Command::back, {primary("[", command)}},
        {Command::mainMenu, {primary("m", command | shift)}},
        {Command::playTime, {alias(fn(6))}},
        {Command::quote, {primary("u", option | command), alias(fn(8))}},
        {Command::wordOfDay, {primary("d", command | shift), alias(fn(10))}},
        {Command::definitions, {primary("1", command)}},
        {Command::synonyms, {primary("2", command)}},
        {Command::antonyms, {primary("3", command)}},
        {Command::hint, {primary("h", command | shift)}},
        {Command::repeatPrompt, {primary("r", command)}},
        {Command::score, {primary("i", command)}},
        {Command::skip, {primary("k", command | shift)}},
        {Command::defineLast, {primary("l", command | shift)}},
        {Command::giveUp, {primary("g", option | command)}},
        {Command::spellSlowly, {primary("l", command)}},
        {Command::switchOutput, {primary("v", option | command), alias(fn(9))}},
        {Command::keyboardEcho, {primary("e", option | command), alias(fn(12))}},
        {Command::faster, {alias(pageUp())}},
        {Command::slower, {alias(pageDown())}},
        {Command::pitchUp, {alias(pageUp(), shift)}},
        {Command::pitchDown, {alias(pageDown(), shift)}},
        {Command::stopSpeaking, {primary(".", option | command)}},
        {Command::musicDown, {alias(fn(2))}},
        {Command::musicUp, {alias(fn(3))}},
        {Command::effectsDown, {alias(fn(4))}},
        {Command::effectsUp, {alias(fn(5))}},
        {Command::toggleMusic, {primary("m", option | command | shift)}},
        {Command::toggleEffects, {primary("e", option | command | shift)}},
        {Command::help, {primary("/", command), alias(fn(1))}},
        {Command::website, {alias(fn(7))}},
        {Command::feedback, {primary("f", option | command)}},
    };
    return table;
}

// The parameter hides the modifier flag of the same name, so inside this body the word command
// means the command to look up and not a modifier bit.
const std::vector<Binding>& bindings(Command command) {
    return bindingsIn(bindings(), command);
}

// Combinations go through spell() so that their modifier names and order agree with the bindings
// in dump(). The plain names are written out and must match the spelling written() uses for the
// same key, or dump() would list one key under two names.
const std::vector<std::string>& screenKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out{"Return", "Space", "Escape"};
        out.push_back(spell(".", command));
        // Text fields take both keys that remove a character.
        out.push_back(spell("\b", 0));
        out.push_back(spell(forwardDelete(), 0));
        for (const char* k : {"Tab", "Up", "Down", "Left", "Right", "Home", "End", "1", "2", "3", "4",
                              "5",   "6",  "7",    "8",    "9",     "R",    "Y",   "N", "P", "I", "A"})
            out.emplace_back(k);
        for (const char* k : {"h", "r", "s", "k", "d", "g"})
            out.push_back(spell(k, option));
        out.push_back(spell("q", command));
        out.push_back(spell("z", command));
        out.push_back(spell("z", command | shift));
        for (const char* k : {"x", "c", "v", "a", "f", "h", "m"})
            out.push_back(spell(k, command));
        out.push_back(spell("\r", command));
        out.push_back(spell("g", command));
        out.push_back(spell("g", command | shift));
        out.push_back(spell("e", command));
        return out;
    }();
    return keys;
}

// Rows are compared through canonical(), which folds the colon and plus but not other shifted
// characters. That is why the question mark and Shift with the slash each have a row of their own.
const std::vector<Reserved>& reserved() {
    static const std::vector<Reserved> table = [] {
        std::vector<Reserved> out{
            // The other editions' system and screen-reader keys; a key map that
            // stays clear of them stays portable.
            {"q", command},
            {"w", option | command},
            {"h", command},
            {"m", command},
            {"`", command},
            {"\t", command},
            {" ", command},
            {"q", command | shift},
            {"3", command | shift},
            {"4", command | shift},
            {"5", command | shift},
            {"d", option | command},
            {"8", option | command},
            {"=", option | command},
            {"-", option | command},
            {"\\", option | command},
            {"?", command},
            {"/", command | shift},
            {" ", control},
            {"q", control | command},
            {"f", control | command},
            {" ", control | command},
            {".", command},
            {"g", command},
            {"g", command | shift},
            {"e", command},
            // What Linux desktops keep: window switching and the window menu,
            // the run dialog, moving and sizing windows, logging out, the
            // terminal, locking, workspaces and the text consoles.
            {"\t", option},
            {"\t", option | shift},
            {"`", option},
            {" ", option},
            {"\b", option | command},
            {forwardDelete(), option | command},
            {"t", option | command},
            {"l", option | command},
        };
        // With Option alone just these function keys are held back; the loop below reserves all
        // twelve for Option with Command.
        for (int n : {1, 2, 4, 5, 7, 8, 10})
            out.push_back({fn(n), option});
        for (int n = 1; n <= 12; ++n)
            out.push_back({fn(n), option | command});
        // Pointers spare copying the strings while looping. Each arrow adds four rows, sixteen in
        // all: Option or Control, each joined with Command, with and without Shift.
        for (const std::string* arrow : {&up(), &down(), &left(), &right()}) {
            out.push_back({*arrow, option | command});
            out.push_back({*arrow, option | command | shift});
            out.push_back({*arrow, control | command});
            out.push_back({*arrow, control | command | shift});
        }
        return out;
    }();
    return table;
}

// A command that has aliases alone, such as playTime on F6, has no menu key and gives none.
std::optional<Binding> menuKey(Command command) {
    for (const auto& b : bindings(command))
        if (b.primary)
            return b;
    return std::nullopt;
}

// Builds a comparison string from the modifier bits in decimal, a colon, and the key's code points
// in decimal joined by dots. The up arrow without modifiers gives "0:63232". The separators keep
// neighbouring numbers apart, so different keys cannot run together into the same string. It does
// not fold the colon and plus; canonical() does that before calling it.
std::string identity(std::string_view key, std::uint32_t mods) {
    std::string out = std::to_string(mods & mask) + ":";
    bool first = true;
    for (char32_t c : scalars(Unicode::lower(key))) {
        if (!first)
            out += '.';
        out += std::to_string(static_cast<std::uint32_t>(c));
        first = false;
    }
    return out;
}

// The key code is tried before the characters, so an arrow, paging or function key is recognised
// whatever text the event carries. A key without a code here, such as forward delete, is known by
// its base characters alone.
std::optional<std::string> eventKey(std::uint16_t keyCode, std::string_view base) {
    switch (keyCode) {
    case 115:
        return home();
    case 116:
        return pageUp();
    case 119:
        return end();
    case 121:
        return pageDown();
    case 123:
        return left();
    case 124:
        return right();
    case 125:
        return down();
    case 126:
        return up();
    default:
        break;
    }
    // Pairs of key code and function-key number. The codes do not follow the order of the numbers,
    // so they need a table and cannot be worked out.
    static const std::map<std::uint16_t, int> functionKeys{{122, 1}, {120, 2},  {99, 3},   {118, 4},
                                                           {96, 5},  {97, 6},   {98, 7},   {100, 8},
                                                           {101, 9}, {109, 10}, {103, 11}, {111, 12}};
    if (auto it = functionKeys.find(keyCode); it != functionKeys.end())
        return fn(it->second);
    // Without a known code or any characters there is nothing to compare; callers take this as no
    // match.
    if (base.empty())
        return std::nullopt;
    return Unicode::lower(base);
}

std::optional<std::string> eventKey(const KeyPress& press) {
    return eventKey(press.keyCode(), press.base());
}

std::optional<Command> aliasCommand(const KeyPress& press) {
    return aliasCommand(press.keyCode(), press.base(), press.mods());
}

// Sorts the built-in bindings once into a set of primary identities and a map from alias
// identities to commands, then looks the pressed key up in both. Later calls reuse the result, so
// it reflects the table as it stood on the first call.
std::optional<Command> aliasCommand(std::uint16_t keyCode, std::string_view base, std::uint32_t mods) {
    const auto key = eventKey(keyCode, base);
    if (!key)
        return std::nullopt;
    static const auto lookup = [] {
        std::set<std::string> primaries;
        std::map<std::string, Command> aliases;
        // Both kinds go through canonical(), the same as the pressed key below. emplace() keeps
        // the first command if two aliases share a key, so the row order would decide.
        for (const auto& [c, list] : bindings())
            for (const auto& b : list)
                if (b.primary)
                    primaries.insert(canonical(b.key, b.mods));
                else
                    aliases.emplace(canonical(b.key, b.mods), c);
        return std::pair{primaries, aliases};
    }();
    // Modifiers must match exactly: F1 with Shift held is no alias.
    const std::string id = canonical(*key, mods);
    // Primaries are tested first because the menu bar runs them; answering here as well would run
    // the command twice. Command with a keypad plus becomes Shift and "=" with Command, which is
    // not the primary of biggerText but matches its "+" alias, so that press is answered here.
    if (lookup.first.contains(id))
        return std::nullopt;
    if (auto it = lookup.second.find(id); it != lookup.second.end())
        return it->second;
    return std::nullopt;
}

// Unlike aliasCommand(), this accepts primaries too: for help, both Command with the slash and F1
// answer true. Modifiers must match exactly, as both sides go through canonical().
bool isKeyOf(Command command, std::uint16_t keyCode, std::string_view base, std::uint32_t mods) {
    const auto key = eventKey(keyCode, base);
    if (!key)
        return false;
    const std::string id = canonical(*key, mods);
    const auto& list = bindings(command);
    return std::any_of(list.begin(), list.end(),
                       [&](const Binding& b) { return canonical(b.key, b.mods) == id; });
}

bool isKeyOf(Command command, const KeyPress& press) {
    return isKeyOf(command, press.keyCode(), press.base(), press.mods());
}

// The order of these tests fixes the order of the words in every spelling built here. Bits other
// than the four are passed over, and with none of the four set the result is empty, so a key name
// can be appended directly.
std::string modifierWords(std::uint32_t mods, char separator) {
    std::string out;
    auto word = [&out, separator](std::string_view w) {
        out += w;
        out += separator;
    };
    if (mods & control)
        word(PlatformWords::controlKey);
    if (mods & option)
        word(PlatformWords::optionKey);
    if (mods & command)
        word(PlatformWords::commandKey);
    if (mods & shift)
        word("Shift");
    return out;
}

namespace {

// The written form of one key; with words, a punctuation key is named.
std::string written(std::string_view key, std::uint32_t mods, bool words) {
    std::string k(key);
    // The same folding as in canonical(), so one key has one spelling: "+" with Command is written
    // "Control+Shift+=", just like "=" with Shift and Command.
    if (k == ":") {
        mods |= shift;
        k = ";";
    } else if (k == "+") {
        mods |= shift;
        k = "=";
    }
    std::string out = modifierWords(mods, '+');

    static const std::vector<std::pair<std::string, std::string>> names{
        {"\r", "Return"},
        {" ", "Space"},
        {"\t", "Tab"},
        {"\b", std::string(PlatformWords::backspaceKey)},
        {"\x1b", "Escape"},
        {up(), "Up"},
        {down(), "Down"},
        {left(), "Left"},
        {right(), "Right"},
        {pageUp(), "Page Up"},
        {pageDown(), "Page Down"},
        {home(), "Home"},
        {end(), "End"},
        {forwardDelete(), std::string(PlatformWords::forwardDeleteKey)},
        {insert(), "Insert"},
    };
    // Named keys come before the fallback at the end, because their characters are blanks, control
    // characters or private-use characters that would show nothing useful in a text.
    for (const auto& [ch, name] : names)
        if (k == ch)
            return out + name;
    for (int n = 1; n <= 20; ++n)
        if (k == fnKey(n))
            return out + "F" + std::to_string(n);
    // An empty word means the key has no name in words, and the key then falls through to its own
    // character in upper case.
    if (words)
        if (const auto w = PlatformWords::keyWord(k); !w.empty())
            return out + std::string(w);
    return out + Unicode::upper(k);
}

// Joins the spellings in table order, as in "Control+/ or F1" for help. Without aliases, a command
// that has no primary key gives an empty string, which callers must be ready for.
std::string joined(Command command, bool includeAliases, bool words) {
    std::string out;
    for (const auto& b : bindings(command)) {
        if (!b.primary && !includeAliases)
            continue;
        if (!out.empty())
            out += " or ";
        out += written(b.key, b.mods, words);
    }
    return out;
}

} // namespace

std::string spell(std::string_view key, std::uint32_t mods) {
    return written(key, mods, false);
}

std::string spell(Command command, bool includeAliases) {
    return joined(command, includeAliases, false);
}

std::string spoken(std::string_view key, std::uint32_t mods) {
    return written(key, mods, true);
}

std::string spoken(Command command, bool includeAliases) {
    return joined(command, includeAliases, true);
}

std::string inWords(std::string_view text) {
    // A symbol is a key when a plus sign comes before it and the combination
    // ends after it: at the end, before a space, a comma or a colon.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The character is copied before the test, so the plus sign stays in the text and just the
        // symbol after it is replaced.
        out += text[i];
        // A plus sign at the very end has no symbol after it and is left as it is.
        if (text[i] != '+' || i + 1 >= text.size())
            continue;
        const std::string_view symbol = text.substr(i + 1, 1);
        const auto word = PlatformWords::keyWord(symbol);
        // A closing bracket ends a combination as well. In "Alt+F1" the F is followed by a 1, so
        // the combination has not ended and the name is left alone.
        const bool ends = i + 2 >= text.size() || text[i + 2] == ' ' || text[i + 2] == ',' ||
                          text[i + 2] == ':' || text[i + 2] == ')';
        if (!word.empty() && ends) {
            out += word;
            // Steps over the symbol, which the word has just replaced; otherwise the next round
            // would copy it too and give "Slash/".
            ++i;
        }
    }
    return out;
}

std::string sayKey(std::string_view written) {
    // The symbols must be named while the plus signs are still there, since inWords() finds a
    // symbol by the plus before it. "Control+/" becomes "Control+Slash" and then "Control Slash".
    std::string out = inWords(written);
    std::replace(out.begin(), out.end(), '+', ' ');
    return out;
}

// The text from spoken() already has its punctuation in words. The second pass in sayKey() leaves
// "Control+Slash" alone, because the S is not followed by the end of a combination. By default
// aliases are left out, so a command with aliases alone says nothing.
std::string say(Command command, bool includeAliases) {
    return sayKey(spoken(command, includeAliases));
}

std::vector<std::string> dump() {
    // The set sorts the spellings and merges equal ones, so the list does not depend on the order
    // of the tables.
    std::set<std::string> all(screenKeys().begin(), screenKeys().end());
    for (const auto& [c, list] : bindings())
        for (const auto& b : list)
            all.insert(spell(b.key, b.mods));
    return {all.begin(), all.end()};
}

// Walks the commands in the order of Commands::all() and remembers which command last held each
// identity. Comparing identities and not stored keys also finds a clash between a colon in one row
// and Shift with a semicolon in another.
std::vector<std::string> duplicates(const Table& table) {
    std::vector<std::string> messages;
    std::map<std::string, Command> seen;
    for (Command c : Commands::all()) {
        for (const auto& b : bindingsIn(table, c)) {
            const std::string id = canonical(b.key, b.mods);
            // A command that lists the same key twice is not reported; a message needs two
            // different commands.
            if (auto it = seen.find(id); it != seen.end() && it->second != c)
                messages.push_back(spell(b.key, b.mods) + " is on both " +
                                   std::string(Commands::rawValue(it->second)) + " and " +
                                   std::string(Commands::rawValue(c)));
            // The later command replaces the earlier one, so three commands on one key give two
            // messages: the first with the second, then the second with the third.
            seen[id] = c;
        }
    }
    return messages;
}

// The tests are independent, so one binding can give several messages: Control with Space is
// reported once for using Control alone and once more as a reserved key. An empty result means
// that no binding broke a rule.
std::vector<std::string> forbidden(const Table& table) {
    std::vector<std::string> messages;
    for (Command c : Commands::all()) {
        const std::string name(Commands::rawValue(c));
        for (const auto& b : bindingsIn(table, c)) {
            const std::uint32_t mods = b.mods & mask;
            if ((mods & control) && (mods & option))
                messages.push_back(name + " uses " + std::string(PlatformWords::controlKey) + "+" +
                                   std::string(PlatformWords::optionKey) +
                                   ", which the desktop keeps for its accessibility keys");
            // Super with nothing but Shift is the desktop's own (overview, tiling, launchers).
            if ((mods & control) && !(mods & (option | command)))
                messages.push_back(name + " uses " + std::string(PlatformWords::controlKey) +
                                   " alone, which the desktop keeps");
            // Tested without regard to the modifiers, so Insert is refused in any combination.
            if (Unicode::lower(b.key) == insert())
                messages.push_back(name + " uses Insert, which is " +
                                   std::string(PlatformWords::screenReader) + "'s modifier");
            // Reserved rows are folded in the same way as the binding, so a key stored in its
            // shifted form is still found. The message spells the reserved row, not the binding.
            const std::string id = canonical(b.key, b.mods);
            for (const auto& r : reserved())
                if (canonical(r.key, r.mods) == id)
                    messages.push_back(name + " is on the reserved key " + spell(r.key, r.mods));
        }
    }
    return messages;
}

} // namespace KeyMap
