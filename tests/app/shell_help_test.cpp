/*
 * Holds the wording of the built-in help to literal text and checks the two string helpers of
 * GuideCheck. The HelpPages tests read titles, line counts and single lines from HelpText, then
 * sweep its pages for text that must not occur; a change of wording or length there has to be
 * matched here. The GuideCheck tests need no fixture and compare phrases and one sentence with the
 * expected result.
 */
#include "app/GuideCheck.h"
#include "app/HelpText.h"
#include "data/WordData.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class HelpPages : public ::testing::Test {
protected:
    // Runs once, before the first HelpPages test. The achievement count below is read from this
    // same shared word data.
    static void SetUpTestSuite() { WordData::shared().loadSmall(); }
};

} // namespace

TEST_F(HelpPages, ElevenPagesWithTheirTitlesAndLengths) {
    const struct {
        const char* title;
        std::size_t lines;
    } want[] = {
        {"Navigation Help", 23},   {"Global Keys", 35},          {"Games Help", 18},
        {"Typing Help", 14},       {"Dictionary Help", 13},      {"Journal Help", 14},
        {"Achievements Help", 14}, {"Visual Settings Help", 15}, {"Speech Help", 16},
        {"Learn to Play", 44},     {"How to Play", 21},
    };
    const auto pages = HelpText::pages();
    // Must stop the test on a mismatch: the loop indexes want by page number, so a twelfth page
    // would read past the array.
    ASSERT_EQ(pages.size(), std::size(want));
    for (std::size_t i = 0; i < pages.size(); ++i) {
        EXPECT_EQ(pages[i].first, want[i].title);
        EXPECT_EQ(pages[i].second.size(), want[i].lines) << want[i].title;
    }
}

TEST_F(HelpPages, KeysComeFromTheKeyMapInLinuxWords) {
    const auto global = HelpText::globalKeys();
    // Index 3 is the fourth line of the page. A line added above it moves it, and changes the 35
    // in the table of lengths as well.
    EXPECT_EQ(global[3], "Control+Slash or F1: Open this Help");
    // A page that lists primary keys only.
    EXPECT_EQ(HelpText::navigation()[10], "Control+R: Say where you are again");
    // The website has only a function key.
    EXPECT_EQ(HelpText::learnToPlay()[13], "F7: The Ostrand website");
    EXPECT_EQ(HelpText::games()[9],
              "Alt+H or Control+Shift+H: A hint (Word Scramble, Hangman, Category Challenge)");
    EXPECT_EQ(HelpText::infoHowToPlay()[20], "Quick Tip: Press Control+Slash or F1 any time for help");
}

TEST_F(HelpPages, ACommandWithoutAKeyIsNamedNotLeftDangling) {
    // Index 34 is the last of the 35 lines that the table above requires of Global Keys.
    EXPECT_EQ(HelpText::globalKeys()[34], "Export Statistics: Export your statistics (File menu)");
    for (const auto& [title, lines] : HelpText::pages())
        for (const auto& line : lines) {
            // These three checks look for what an empty key name would leave behind: nothing
            // before the colon, an empty pair of brackets, or an "or" with no second key.
            EXPECT_FALSE(line.starts_with(":")) << title << ": " << line;
            EXPECT_EQ(line.find("()"), std::string::npos) << title << ": " << line;
            EXPECT_EQ(line.find(" or :"), std::string::npos) << title << ": " << line;
        }
}

TEST_F(HelpPages, SpeakNoOtherPlatformsWords) {
    for (const auto& [title, lines] : HelpText::pages())
        for (const auto& line : lines)
            for (const char* word : {"Option+", "Option key", "Command+", "Cmd", "VoiceOver", "VO+", "Mac ",
                                     "Mac.", "Finder", "System Settings", "Alt plus", "Ctrl"})
                EXPECT_EQ(line.find(word), std::string::npos) << title << ": " << line;
}

TEST_F(HelpPages, AchievementCountIsTheBuiltInOne) {
    const std::string want = "View them from the main menu. There are " +
                             std::to_string(WordData::shared().achievements.size()) +
                             " achievements to unlock!";
    EXPECT_EQ(HelpText::achievements().back(), want);
    // With an empty list the sentence above would still match, saying 0 achievements.
    EXPECT_GT(WordData::shared().achievements.size(), 0u);
}

TEST_F(HelpPages, DumpFramesEveryPage) {
    const std::string text = HelpText::dump();
    EXPECT_TRUE(text.starts_with("== Navigation Help\nGENERAL NAVIGATION\n\n"));
    EXPECT_TRUE(text.ends_with("any time for help\n\n"));
    std::size_t frames = 0;
    // The first search finds the frame at position 0. Later ones ask for a newline in front, so
    // "== " inside a line is not counted, and pos + 1 steps past the frame just found.
    for (std::size_t pos = text.find("== "); pos != std::string::npos; pos = text.find("\n== ", pos + 1))
        ++frames;
    EXPECT_EQ(frames, 11u);
}

TEST(GuideCheck, RecognisesKeyPhrases) {
    const struct {
        const char* phrase;
        bool key;
    } cases[] = {
        {"Control+Shift+Page Down", true},
        {"Alt+F5", true},
        {"Control+.", true},
        {"Orca+I", true},
        {"Fn+Left", true},
        {"a", true},
        {"7", true},
        {"F12", true},
        {"Page Up", true},
        {".", false},
        {"Shift+Cmd+S", false},
        {"Option+H", false}, // another platform's modifier
        {"Control+Alt", false},
        {"Control+", false},
        {"+", false},
        {"", false},
        {"Cmd", false},
        {"Escape key", false},
        {"F1x", false},
        {"visual_settings.json", false},
        {"~/.local/share/Tarvelo", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuideCheck::looksLikeKey(c.phrase), c.key) << '"' << c.phrase << '"';
}

TEST(GuideCheck, CodeSpansAreTakenLeftToRight) {
    // An empty pair holds nothing, and its second backtick opens the next span.
    const std::vector<std::string> want{"F1", "b c", " and ", " but not "};
    // After the empty pair the spans fall out of step: " and " ends at the backtick before x, and
    // the one after x opens " but not ". So x itself is never returned, and neither is "open",
    // which no backtick closes.
    EXPECT_EQ(GuideCheck::codeSpans("Press `F1`, then `b c`; `` and `x` but not `open"), want);
    EXPECT_TRUE(GuideCheck::codeSpans("no spans here").empty());
}
