// The key map suite: the table's own rules, a few pinned key texts, and the
// help pages and the user guide agreeing with the keys in force.
#include "app/GuideCheck.h"
#include "app/HelpText.h"
#include "data/Paths.h"
#include "lookup/LookupText.h"
#include "selftest/CoreTests.h"
#include "selftest/SelfTester.h"
#include "ui/Command.h"
#include "ui/KeyMap.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives empty text when the guide cannot be opened. The caller checks for that first, so a guide
// that did not ship is reported as such.
std::string readGuide() {
    std::ifstream in(Paths::resource("Guide.md"), std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The titles are a sequence of pairs, searched from the start for the command. The title itself is
// not looked at.
bool hasTitle(Command c) {
    const auto& titles = KeyMap::titles();
    return std::any_of(titles.begin(), titles.end(), [c](const auto& entry) { return entry.first == c; });
}

} // namespace

namespace CoreTests {

void keyMap(SelfTester& t) {
    t.section("Key map");

    const auto duplicates = KeyMap::duplicates();
    t.check("no two commands on one key", duplicates.empty(),
            [&] { return LookupText::join(duplicates, "; "); });
    const auto forbidden = KeyMap::forbidden();
    t.check("no Control+Option, no reserved key", forbidden.empty(),
            [&] { return LookupText::join(forbidden, "; "); });

    // Goes through the full command list, not the title table, so a newly added command without a
    // title is caught here.
    std::vector<std::string> untitled;
    for (Command c : Commands::all())
        if (!hasTitle(c))
            untitled.emplace_back(rawValue(c));
    t.check("every command has a menu item", untitled.empty(),
            [&] { return LookupText::join(untitled, ", "); });

    // A binding that is not primary is an extra key for its command. A command with such a key
    // must also have a title, or it is listed by its raw name.
    std::vector<std::string> hiddenAliases;
    for (const auto& [c, list] : KeyMap::bindings())
        if (std::any_of(list.begin(), list.end(), [](const Binding& b) { return !b.primary; }) &&
            !hasTitle(c))
            hiddenAliases.emplace_back(rawValue(c));
    t.check("every F-key command is also a menu item", hiddenAliases.empty(),
            [&] { return LookupText::join(hiddenAliases, ", "); });

    // These texts are pinned in full, so a change of key, of modifier order or of the word between
    // two keys shows up here. A deliberate change of key needs the matching line changed too.
    t.equal("help is F1 and Control+/", KeyMap::spell(Command::help), std::string("Control+/ or F1"));
    t.equal("hint", KeyMap::spell(Command::hint), std::string("Control+Shift+H"));
    t.equal("main menu", KeyMap::spell(Command::mainMenu), std::string("Control+Shift+M"));
    // The desktop keeps Ctrl+Alt+arrows for workspaces, so the volumes live on function keys alone.
    t.equal("music louder", KeyMap::spell(Command::musicUp), std::string("F3"));
    t.equal("effects louder", KeyMap::spell(Command::effectsUp), std::string("F5"));
    t.equal("switch voice", KeyMap::spell(Command::switchOutput, false), std::string("Alt+Control+V"));
    t.equal("spell check", KeyMap::spell(Command::checkSpelling), std::string("Control+Shift+;"));

    // All help pages are joined into one text, so a key may be named on any page. The line break
    // after each line keeps a match from running across two lines.
    std::string helpText;
    for (const auto& [title, lines] : HelpText::pages())
        for (const auto& line : lines)
            helpText += line + "\n";
    for (Command c : Commands::all()) {
        const auto menuKey = KeyMap::menuKey(c);
        // A command without a menu key has nothing for the help to name, so it is passed over.
        if (!menuKey)
            continue;
        const std::string said = KeyMap::spoken(menuKey->key, menuKey->mods);
        t.check("help names " + said + " (" + std::string(rawValue(c)) + ")",
                helpText.find(said) != std::string::npos);
    }

    const std::string guide = readGuide();
    t.check("the guide ships", !guide.empty());

    // The guide is read aloud, so it names the keys as they are spoken.
    std::set<std::string> bound;
    // The bound keys are turned into the spoken form, because the set is compared with the guide's
    // text as it stands. Left as written, a key whose two forms differ would be reported as
    // unbound.
    for (const auto& written : KeyMap::dump())
        bound.insert(KeyMap::inWords(written));
    // A code span is reported only when it looks like a key, is not bound and is not among the
    // explained exceptions. Other code spans, such as ones that are not keys at all, pass.
    std::vector<std::string> unbound;
    for (const auto& span : GuideCheck::codeSpans(guide))
        if (GuideCheck::looksLikeKey(span) && !bound.contains(span) &&
            !GuideCheck::explained().contains(span))
            unbound.push_back(span);
    t.check("every key the guide names is bound", unbound.empty(),
            [&] { return LookupText::join(unbound, ", "); });

    // The reverse of the check above: each menu key must appear in the guide. The backticks are
    // part of the search, so the key has to be a code span of its own and not a piece of a longer
    // one.
    for (Command c : Commands::all()) {
        const auto menuKey = KeyMap::menuKey(c);
        if (!menuKey)
            continue;
        const std::string said = KeyMap::spoken(menuKey->key, menuKey->mods);
        t.check("guide names " + said, guide.find("`" + said + "`") != std::string::npos);
    }
}

} // namespace CoreTests
