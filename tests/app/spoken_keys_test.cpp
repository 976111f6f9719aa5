// Key names are read aloud, and a speech server at its default punctuation
// level says nothing for a bare "," or "[": every key a help page or the user
// guide names must end in a word, not a punctuation mark.
#include "TestPaths.h"
#include "app/HelpText.h"
#include "app/Shell.h"
#include "data/WordData.h"
#include "platform/ModifierFlags.h"
#include "platform/PlatformWords.h"
#include "ui/KeyMap.h"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every "Modifier+key" of a line, read with the platform's modifier words; the
// key is the first character after the last plus sign.
std::vector<std::string> bareSymbolKeys(const std::string& line) {
    static const std::regex combination = [] {
        std::string modifiers;
        for (std::string_view m :
             {PlatformWords::commandKey, PlatformWords::optionKey, PlatformWords::controlKey,
              std::string_view("Shift"), std::string_view("Fn"), PlatformWords::screenReader})
            modifiers += (modifiers.empty() ? "" : "|") + std::string(m);
        return std::regex("\\b((?:(?:" + modifiers + ")\\+)+)(.)");
    }();
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), combination); it != std::sregex_iterator();
         ++it) {
        const std::string key = (*it)[2].str();
        if (!PlatformWords::keyWord(key).empty())
            found.push_back((*it)[0].str());
    }
    return found;
}

std::vector<std::string> guide() {
    std::ifstream in(testpaths::testsDir().parent_path() / "resources" / "Guide.md", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return Shell::guideLines(text.str());
}

class SpokenKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() { WordData::shared().loadSmall(); }
};

} // namespace

TEST_F(SpokenKeys, HelpPagesNameNoPunctuationKeyByItsSymbol) {
    std::size_t combinations = 0;
    for (const auto& [title, lines] : HelpText::pages())
        for (const auto& line : lines) {
            for (const auto& bare : bareSymbolKeys(line))
                ADD_FAILURE() << title << ": \"" << bare << "\" in \"" << line << "\"";
            combinations += line.find('+') != std::string::npos;
        }
    // The pages do name keys with modifiers, so the search above saw them.
    EXPECT_GT(combinations, 20u);
}

TEST_F(SpokenKeys, TheGuideAsReadAloudNamesNoPunctuationKeyByItsSymbol) {
    const auto lines = guide();
    ASSERT_FALSE(lines.empty());
    for (const auto& line : lines)
        for (const auto& bare : bareSymbolKeys(line))
            ADD_FAILURE() << "\"" << bare << "\" in \"" << line << "\"";
}

TEST_F(SpokenKeys, EveryBoundKeyHasAWholeSpokenName) {
    for (const auto& [command, list] : KeyMap::bindings())
        for (const auto& b : list) {
            const std::string said = KeyMap::spoken(b.key, b.mods);
            EXPECT_TRUE(bareSymbolKeys(said).empty()) << said;
            EXPECT_EQ(KeyMap::inWords(KeyMap::spell(b.key, b.mods)), said);
        }
}

TEST_F(SpokenKeys, PunctuationKeysAreNamedInWordsOnlyWhereTheyAreSpoken) {
    using namespace ModifierFlags;
    const struct {
        Command command;
        const char* written;
        const char* spoken;
    } cases[] = {
        {Command::preferences, "Control+,", "Control+Comma"},
        {Command::smallerText, "Control+-", "Control+Minus"},
        {Command::back, "Control+[", "Control+Left Bracket"},
        {Command::checkSpelling, "Control+Shift+;", "Control+Shift+Semicolon"},
        {Command::help, "Control+/ or F1", "Control+Slash or F1"},
        {Command::biggerText, "Control+= or Control+Shift+=", "Control+Equals or Control+Shift+Equals"},
        {Command::stopSpeaking, "Alt+Control+.", "Alt+Control+Period"},
        {Command::hint, "Control+Shift+H", "Control+Shift+H"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyMap::spell(c.command), c.written);
        EXPECT_EQ(KeyMap::spoken(c.command), c.spoken);
        EXPECT_EQ(KeyMap::inWords(c.written), c.spoken);
    }
    EXPECT_EQ(KeyMap::say(Command::checkSpelling), "Control Shift Semicolon");
    EXPECT_EQ(KeyMap::sayKey("Alt+R or Control+R"), "Alt R or Control R");
    EXPECT_EQ(KeyMap::sayKey("Escape or Control+.: back"), "Escape or Control Period: back");
    EXPECT_EQ(KeyMap::spoken(".", command), "Control+Period");
    // A plus sign in prose is no key.
    EXPECT_EQ(KeyMap::inWords("2 + 2 = 4"), "2 + 2 = 4");
}
