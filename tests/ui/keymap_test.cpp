/*
 * Checks the table that ties commands to keys: its consistency, how keys are written and spoken,
 * and how a key press leads back to a command. The table's checks run on the shipped bindings and
 * also on a faulty table, which shows that they do report clashes. Primary bindings are menu keys
 * and the others are aliases; only aliases are found by aliasCommand, while isKeyOf accepts both.
 * The last test covers the modal key handler, a global that has to be put back after each claim.
 */
#include "app/ModalKeys.h"
#include "platform/ModifierFlags.h"
#include "ui/Command.h"
#include "ui/KeyMap.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using namespace ModifierFlags;

namespace {

// The hardware key codes the key router receives for the keys our aliases use.
std::uint16_t keyCodeOf(const std::string& key) {
    // A key added to the bindings as an alias needs a row here if the router knows it by code;
    // otherwise the tests present it as a character.
    static const std::map<std::string, std::uint16_t> codes{
        {KeyMap::fn(1), 122},    {KeyMap::fn(2), 120},      {KeyMap::fn(3), 99},   {KeyMap::fn(4), 118},
        {KeyMap::fn(5), 96},     {KeyMap::fn(6), 97},       {KeyMap::fn(7), 98},   {KeyMap::fn(8), 100},
        {KeyMap::fn(9), 101},    {KeyMap::fn(10), 109},     {KeyMap::fn(11), 103}, {KeyMap::fn(12), 111},
        {KeyMap::pageUp(), 116}, {KeyMap::pageDown(), 121}, {KeyMap::up(), 126},   {KeyMap::down(), 125},
        {KeyMap::home(), 115},   {KeyMap::end(), 119},
    };
    auto it = codes.find(key);
    // 0xFFFF means the key has no row, and callers then pass its character instead. Zero would not
    // do as the mark, because the tests use it as a code that arrives with "a".
    return it == codes.end() ? 0xFFFF : it->second;
}

} // namespace

TEST(Commands, RawValuesRoundTripAndAreCaseSensitive) {
    // The count is fixed here and again below, so adding or removing a command means changing both
    // numbers.
    ASSERT_EQ(Commands::all().size(), 52u);
    std::set<std::string_view> raws;
    for (Command c : Commands::all()) {
        raws.insert(rawValue(c));
        EXPECT_EQ(Commands::fromRaw(rawValue(c)), c) << rawValue(c);
    }
    // A set drops repeats, so a full 52 proves that no two commands share a raw value.
    EXPECT_EQ(raws.size(), 52u);
    EXPECT_EQ(Commands::fromRaw("help"), Command::help);
    EXPECT_EQ(Commands::fromRaw("Help"), std::nullopt);
    EXPECT_EQ(Commands::fromRaw(""), std::nullopt);
    EXPECT_EQ(rawValue(Command::checkUpdates), "checkUpdates");
}

TEST(KeyMap, ShippedTableIsConsistent) {
    EXPECT_EQ(KeyMap::duplicates(), std::vector<std::string>{});
    EXPECT_EQ(KeyMap::forbidden(), std::vector<std::string>{});
    // Every command needs a title that isn't empty, even one without a key, such as about.
    for (Command c : Commands::all()) {
        bool titled = false;
        for (const auto& [command, title] : KeyMap::titles())
            titled = titled || (command == c && !title.empty());
        EXPECT_TRUE(titled) << rawValue(c);
    }
    // Every command whose menu key a desktop takes keeps a key that works.
    for (const auto& [c, list] : KeyMap::bindings())
        EXPECT_FALSE(list.empty()) << rawValue(c);
}

TEST(KeyMap, NoTwoCommandsShareAKey) {
    // Holds the first command seen for each written key. emplace leaves an existing entry alone,
    // so the failure message can name both commands.
    std::map<std::string, Command> seen;
    for (const auto& [c, list] : KeyMap::bindings())
        for (const auto& b : list) {
            // Compare as written, which folds the stored colon and plus into their Shift forms.
            const auto [it, fresh] = seen.emplace(KeyMap::spell(b.key, b.mods), c);
            EXPECT_TRUE(fresh) << KeyMap::spell(b.key, b.mods) << " on " << rawValue(it->second) << " and "
                               << rawValue(c);
        }
}

TEST(KeyMap, ChecksFindClashesInAFaultyTable) {
    // The modifier names differ from the written ones: command is written Control, control is
    // Super and option is Alt. So control | option on "s" is reported as Super+Alt, and option |
    // command on "t" as Alt+Control+T.
    const KeyMap::Table faulty{
        {Command::playTime, {{"t", option | command, true}}},         // the desktop's terminal key
        {Command::faster, {{KeyMap::up(), control | command, true}}}, // switches workspaces
        {Command::hint, {{"h", command | shift, true}}},
        {Command::skip, {{"H", command | shift, true}}}, // same key as hint, other case
        {Command::quote, {{"+", command, false}}},
        {Command::biggerText, {{"=", command | shift, true}}}, // the same key written the other way
        {Command::save, {{"s", control | option, true}}},
        {Command::score, {{"j", control, true}}},
        {Command::website, {{KeyMap::insert(), 0, false}}},
        {Command::help, {{KeyMap::fn(4), option, false}}},
    };
    // Declaration order decides which command is named first.
    const std::vector<std::string> dup{"Control+Shift+= is on both biggerText and quote",
                                       "Control+Shift+H is on both hint and skip"};
    // Plus with command folds into Control+Shift+=, the key biggerText has, and "H" folds together
    // with "h". The whole list is compared, so the order counts too: the = clash comes before the
    // H clash, although hint and skip stand earlier in the table.
    EXPECT_EQ(KeyMap::duplicates(faulty), dup);

    const auto bad = KeyMap::forbidden(faulty);
    // Looks for one whole message, so neither the order of the list nor further findings matter.
    auto has = [&bad](const std::string& message) {
        return std::find(bad.begin(), bad.end(), message) != bad.end();
    };
    EXPECT_TRUE(has("playTime is on the reserved key Alt+Control+T"));
    EXPECT_TRUE(has("faster is on the reserved key Super+Control+Up"));
    EXPECT_TRUE(has("help is on the reserved key Alt+F4"));
    EXPECT_TRUE(has("save uses Super+Alt, which the desktop keeps for its accessibility keys"));
    EXPECT_TRUE(has("score uses Super alone, which the desktop keeps"));
    EXPECT_TRUE(has("website uses Insert, which is Orca's modifier"));
    // A key on two commands is a matter for duplicates(); forbidden() must not report it as
    // reserved.
    EXPECT_FALSE(has("hint is on the reserved key Control+Shift+H"));
}

TEST(KeyMap, WritesAndSaysKeysInLinuxWords) {
    struct Case {
        Command command;
        // True asks for the aliases as well, joined to the menu key with "or". A command with only
        // an alias, such as website, is written as nothing when this is false and as F7 when it is
        // true.
        bool aliases;
        std::string written;
    };
    const Case cases[] = {
        {Command::help, true, "Control+/ or F1"},
        {Command::help, false, "Control+/"},
        {Command::hint, true, "Control+Shift+H"},
        {Command::mainMenu, true, "Control+Shift+M"},
        {Command::checkSpelling, true, "Control+Shift+;"},
        {Command::switchOutput, false, "Alt+Control+V"},
        {Command::switchOutput, true, "Alt+Control+V or F9"},
        {Command::toggleEffects, true, "Alt+Control+Shift+E"},
        {Command::biggerText, true, "Control+= or Control+Shift+="},
        {Command::pitchUp, true, "Shift+Page Up"},
        {Command::slower, true, "Page Down"},
        {Command::playTime, true, "F6"},
        {Command::website, false, ""},
        {Command::website, true, "F7"},
        {Command::about, true, ""},
        {Command::preferences, true, "Control+,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyMap::spell(c.command, c.aliases), c.written) << rawValue(c.command);

    // Speech puts a space where the written form has a plus, and aliases are left out unless asked
    // for.
    EXPECT_EQ(KeyMap::say(Command::quote), "Alt Control U");
    EXPECT_EQ(KeyMap::say(Command::quote, true), "Alt Control U or F8");
    EXPECT_EQ(KeyMap::sayKey("Super+Control+Shift+Up"), "Super Control Shift Up");

    // The modifiers come out in a fixed order: Super, Alt, Control, Shift, then the key.
    EXPECT_EQ(KeyMap::spell(KeyMap::up(), control | option | command | shift), "Super+Alt+Control+Shift+Up");
    EXPECT_EQ(KeyMap::spell("\r", command), "Control+Return");
    EXPECT_EQ(KeyMap::spell("\x1b", 0), "Escape");
    // A PC keyboard's names: Backspace before the cursor, Delete after it.
    EXPECT_EQ(KeyMap::spell("\b", 0), "Backspace");
    EXPECT_EQ(KeyMap::spell(KeyMap::forwardDelete(), 0), "Delete");
    EXPECT_EQ(KeyMap::spell(KeyMap::fn(20), 0), "F20");
    // Capitals are made beyond ASCII too: small e acute is written as its capital.
    EXPECT_EQ(KeyMap::spell("\u00e9", command), "Control+\u00c9");

    for (const auto& line : KeyMap::dump())
        for (const char* foreign : {"Option", "Command", "Cmd"})
            EXPECT_EQ(line.find(foreign), std::string::npos) << line;
}

TEST(KeyMap, MenuKeysAndIdentities) {
    // No menu key is the answer both for website, which has only an alias, and for about, which
    // has no key at all.
    EXPECT_EQ(KeyMap::menuKey(Command::website), std::nullopt);
    EXPECT_EQ(KeyMap::menuKey(Command::biggerText), (Binding{"=", command, true}));
    EXPECT_EQ(KeyMap::menuKey(Command::about), std::nullopt);
    // An identity is the modifier bits, a colon and the character's code: 115 is the small "s".
    // Case is folded first, and bits that aren't modifiers, such as 0x1, are dropped, so the same
    // key always compares equal.
    EXPECT_EQ(KeyMap::identity("s", command), "1048576:115");
    EXPECT_EQ(KeyMap::identity("S", command), KeyMap::identity("s", command));
    EXPECT_EQ(KeyMap::identity("s", command | 0x1), "1048576:115");
    // Function keys are consecutive characters, so F12 is eleven past F1: F704 plus B is F70F in
    // hexadecimal. Numbers outside 1 to 20 give an empty string.
    EXPECT_EQ(KeyMap::fn(1), "\uF704");
    EXPECT_EQ(KeyMap::fn(12), "\uF70F");
    EXPECT_EQ(KeyMap::fn(0), "");
    EXPECT_EQ(KeyMap::fn(21), "");
}

TEST(KeyMap, DumpIsSortedWithoutRepeatsOrBareColonAndPlus) {
    const auto lines = KeyMap::dump();
    ASSERT_FALSE(lines.empty());
    // The order is by character code, so digits come before letters. A new binding that sorts
    // before "1" or after "Y" changes these two ends.
    EXPECT_EQ(lines.front(), "1");
    EXPECT_EQ(lines.back(), "Y");
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
    for (const auto& line : lines) {
        EXPECT_NE(line.back(), ':') << line;
        // A plus may not end a longer line: Control with plus has to appear as Control+Shift+=.
        EXPECT_FALSE(line.size() > 1 && line.back() == '+') << line;
    }
    for (const char* expected :
         {"Control+Shift+;", "Control+Shift+=", "Shift+Page Up", "Alt+H", "Control+.", "Backspace", "Delete"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
}

TEST(KeyMap, EveryAliasIsRecognisedFromItsKey) {
    int aliases = 0;
    for (const auto& [c, list] : KeyMap::bindings())
        for (const auto& b : list) {
            // Menu keys are skipped because aliasCommand gives no command for them, as the next
            // test shows.
            if (b.primary)
                continue;
            ++aliases;
            const std::uint16_t code = keyCodeOf(b.key);
            // Keys without a key code of their own arrive as their characters.
            const std::string base = code == 0xFFFF ? b.key : std::string("\uF8FF");
            // A key with a code is sent with a placeholder character, so the match has to come
            // from the code alone.
            EXPECT_EQ(KeyMap::aliasCommand(code, base, b.mods), c) << KeyMap::spell(b.key, b.mods);
        }
    // Without this, a table with no aliases would pass with nothing checked.
    EXPECT_GT(aliases, 0);
}

TEST(KeyMap, AliasLookupNeedsExactModifiersAndLeavesMenuKeysAlone) {
    struct Case {
        std::uint16_t keyCode;
        // The character that comes with the key. It decides when the code isn't an alias's own:
        // code 24 with "+" and code 69 with "+" both lead to biggerText.
        std::string base;
        std::uint32_t mods;
        std::optional<Command> want;
    };
    const Case cases[] = {
        {122, "", 0, Command::help},
        {122, "", shift, std::nullopt},
        {98, "", 0, Command::website},
        {116, "", 0, Command::faster},
        {116, "", shift, Command::pitchUp},
        {116, "", command, std::nullopt},
        {121, "", shift, Command::pitchDown},
        // Control+= is the menu's key, not an alias.
        {24, "=", command, std::nullopt},
        // Control with the plus sign, from Shift+= or from the keypad, makes text bigger.
        {24, "+", command | shift, Command::biggerText},
        {69, "+", command, Command::biggerText},
        {24, "=", command | shift, Command::biggerText},
        // The colon key is checkSpelling's menu key in either form.
        {41, ":", command | shift, std::nullopt},
        {41, ";", command | shift, std::nullopt},
        {0, "a", 0, std::nullopt},
        {0, "", 0, std::nullopt},
        // Modifier bits outside the four are ignored.
        {122, "", 0x100, Command::help},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyMap::aliasCommand(c.keyCode, c.base, c.mods), c.want)
            << c.keyCode << " " << c.base << " " << c.mods;
}

// A panel that keeps every key still answers the key that opens it, menu key or alias.
TEST(KeyMap, TheKeysOfACommandAreItsMenuKeyAndItsAliases) {
    // The pair is tried both ways round, so each command's keys are also shown not to open the
    // other.
    for (const auto& [own, other] : {std::pair{Command::quickNote, Command::feedback},
                                     std::pair{Command::feedback, Command::quickNote}}) {
        // An empty list would let the loop below pass without checking a key.
        ASSERT_FALSE(KeyMap::bindings(own).empty());
        for (const auto& b : KeyMap::bindings(own)) {
            const std::uint16_t code = keyCodeOf(b.key);
            const std::string base = code == 0xFFFF ? b.key : std::string("\uF8FF");
            EXPECT_TRUE(KeyMap::isKeyOf(own, code, base, b.mods)) << KeyMap::spell(b.key, b.mods);
            // The exclusive or flips Shift, adding it where the binding lacks it and taking it
            // away where it is present. Either way the key must stop matching.
            EXPECT_FALSE(KeyMap::isKeyOf(own, code, base, b.mods ^ shift)) << "the modifiers must match";
            EXPECT_FALSE(KeyMap::isKeyOf(other, code, base, b.mods)) << KeyMap::spell(b.key, b.mods);
        }
    }
    EXPECT_FALSE(KeyMap::isKeyOf(Command::quickNote, 0, "", 0)) << "a key with no name is nobody's";
}

TEST(KeyMap, EventKeyPrefersTheKeyCode) {
    // Code 126 gives Up even though the character says "x". Without a known code the character is
    // used in lower case, and with neither there is no key.
    EXPECT_EQ(KeyMap::eventKey(126, "x"), KeyMap::up());
    EXPECT_EQ(KeyMap::eventKey(111, ""), KeyMap::fn(12));
    EXPECT_EQ(KeyMap::eventKey(0, "A"), "a");
    EXPECT_EQ(KeyMap::eventKey(0, ""), std::nullopt);
}

bool outerHandler(const KeyPress&) {
    return false;
}
bool innerHandler(const KeyPress&) {
    return true;
}

TEST(ModalKeys, ClaimRestoresWhatWasThere) {
    using Fn = bool (*)(const KeyPress&);
    // target gives a pointer only when the stored callable is a plain function pointer of this
    // exact type. An empty handler, or a lambda stored directly, would read as null, which is why
    // the two handlers are free functions.
    auto installed = [] {
        const Fn* f = ModalKeys::current.target<Fn>();
        return f ? *f : nullptr;
    };

    // Starting from no handler shows that claim puts back emptiness too, rather than leaving its
    // own handler installed.
    ModalKeys::current = nullptr;
    Fn inside = nullptr;
    ModalKeys::claim(innerHandler, [&] { inside = installed(); });
    EXPECT_EQ(inside, &innerHandler);
    EXPECT_FALSE(ModalKeys::current);

    ModalKeys::current = outerHandler;
    // With a handler already in place, the inner one takes over only while the body runs, and the
    // outer one is back once claim returns.
    ModalKeys::claim(innerHandler, [&] { inside = installed(); });
    EXPECT_EQ(inside, &innerHandler);
    EXPECT_EQ(installed(), &outerHandler);

    // A body that fails still gives the keyboard back.
    EXPECT_THROW(ModalKeys::claim(innerHandler, [] { throw std::runtime_error("dialog failed"); }),
                 std::runtime_error);
    // The exception passes through claim to the caller, and the outer handler must still be back
    // by then; otherwise keys would keep going to a dialog that is gone.
    EXPECT_EQ(installed(), &outerHandler);
    // The handler is global to the process, so it is cleared here to keep it from reaching later
    // tests.
    ModalKeys::current = nullptr;
}
