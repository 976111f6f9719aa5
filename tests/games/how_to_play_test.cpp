// The How to Play pages: pinned word for word with the bundled data and the
// default keys, and the live values they read.
#include "GameScreenFixture.h"
#include "TestPaths.h"
#include "games/GameLauncher.h"
#include "games/GamesArea.h"
#include "games/HowToPlay.h"
#include "ui/ReadingScreen.h"

#include <fstream>

namespace {

// A file that cannot be opened gives an empty list and no error, so callers have to check for
// that.
std::vector<std::string> golden(const std::string& key) {
    std::ifstream in(testpaths::testsDir() / "golden" / ("how-to-play-" + key + ".txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Ends each line with a newline, so a failed comparison prints as whole pages and a line broken at
// another place still counts as a difference.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

// The bundled categories, swapped for a test's own while it runs.
class CategoriesAs {
public:
    // Puts the test's categories in place and keeps the old ones in a single step; the destructor
    // writes them back.
    explicit CategoriesAs(std::vector<Category> categories)
        : saved_(std::exchange(WordData::shared().categories, std::move(categories))) {}
    ~CategoriesAs() { WordData::shared().categories = saved_; }

private:
    std::vector<Category> saved_;
};

} // namespace

using HowToPlayTest = GameScreenTest;

TEST_F(HowToPlayTest, EachPageReadsAsItsGoldenFile) {
    for (const char* key : {"word_scramble", "hangman", "speed_spell", "category", "word_chain"}) {
        const auto want = golden(key);
        // Stops with the key's name if the golden file is missing or empty, before the page is
        // compared with nothing.
        ASSERT_FALSE(want.empty()) << key;
        EXPECT_EQ(joined(GamesArea::howToPlay(key)), joined(want)) << key;
    }
}

TEST_F(HowToPlayTest, AnyOtherKeyGivesTheWordChainPage) {
    EXPECT_EQ(GamesArea::howToPlay("something"), GamesArea::howToPlay("word_chain"));
    EXPECT_EQ(GamesArea::howToPlay("something").front(), "WORD CHAIN");
}

TEST_F(HowToPlayTest, LengthsSpanTheShortestAndLongestWord) {
    // Equal lengths are still written as a range, so three words of five letters give "5 to 5
    // letters".
    EXPECT_EQ(HowToPlay::lengths({"apple", "about", "pears"}), "5 to 5 letters");
    EXPECT_EQ(HowToPlay::lengths({"ox", "elephant"}), "2 to 8 letters");
    // Counts letters and not bytes: "café" takes five bytes in UTF-8 but has four letters.
    EXPECT_EQ(HowToPlay::lengths({"café"}), "4 to 4 letters");
    EXPECT_EQ(HowToPlay::lengths({}), "");
}

TEST_F(HowToPlayTest, TheCategoriesLineListsTheBundledNames) {
    const struct {
        std::vector<Category> categories;
        std::string line;
    } cases[] = {
        {{}, "."},
        {{{"Animals", {"cat"}}}, "Animals."},
        {{{"Animals", {"cat"}}, {"Food", {"egg"}}}, "Animals, and Food."},
        {{{"Animals", {"cat"}}, {"Food", {"egg"}}, {"Jobs", {"cook"}}}, "Animals, Food, and Jobs."},
    };
    for (const auto& c : cases) {
        CategoriesAs categories(c.categories);
        // The line is found by its fixed position, so adding or removing a line above it on the
        // page means changing this index.
        EXPECT_EQ(GamesArea::howToPlay("category")[16], c.line);
    }
}

TEST_F(HowToPlayTest, AnEmptyListLeavesItsRangeEmptyAndAnUnboundCommandItsKey) {
    auto& data = WordData::shared();
    const auto easy = std::exchange(data.easy, {});
    HowToPlay::CommandKeys keys;
    // Only the hint key is set; the others stay empty to stand for commands without a key.
    keys.hint = "Control+Shift+H";
    const auto page = HowToPlay::lines("word_scramble", keys);
    // The page is already built as text, so the shared list can go back before the checks.
    data.easy = easy;
    // The empty list contributes an empty range, and the sentence closes directly after "of".
    EXPECT_EQ(page[13], "Easy: common words of.");
    // Compares the first 27 characters, just enough to cover both keys and the start of the
    // description.
    EXPECT_EQ(page[28].substr(0, 27), "Alt+H or Control+Shift+H: A");
    // With no key bound, nothing stands between "or " and the colon.
    EXPECT_EQ(page[29], "Alt+R or : Repeat the scrambled letters.");
}

TEST_F(HowToPlayTest, OnlyTheGamesThatSaveSayTheySaveAsYouPlay) {
    const std::string saved = "Your game is saved as you play. Choose this game again to resume it.";
    for (const char* key : {"word_scramble", "hangman", "category"}) {
        const auto page = GamesArea::howToPlay(key);
        // The search wants the whole line to match, so a page that words it differently counts as
        // not having it.
        EXPECT_NE(std::find(page.begin(), page.end(), saved), page.end()) << key;
    }
    for (const char* key : {"speed_spell", "word_chain"}) {
        const auto page = GamesArea::howToPlay(key);
        EXPECT_EQ(std::find(page.begin(), page.end(), saved), page.end()) << key;
    }
}

// Backspace is the PC keyboard's name for the key that deletes the letter
// before the caret; the Mac's name for it, Delete, is another key here.
TEST_F(HowToPlayTest, TheKeyThatTakesBackALetterIsCalledBackspace) {
    for (const char* key : {"word_scramble", "speed_spell", "category", "word_chain"}) {
        const auto page = GamesArea::howToPlay(key);
        EXPECT_NE(std::find(page.begin(), page.end(), "Backspace: Delete last letter."), page.end()) << key;
        // Looks only at how a line starts, because "Delete" is allowed later in it, as in
        // "Backspace: Delete last letter."
        for (const auto& line : page)
            EXPECT_FALSE(line.starts_with("Delete:") || line.starts_with("Delete key"))
                << key << ": " << line;
    }
}

TEST_F(HowToPlayTest, LearnToPlayOpensThePageFromTheGamesOwnMenu) {
    // Opens the submenu without the games menu, so closing the page has to lead back to this same
    // screen.
    window->push(GameLauncher::submenu("hangman"));
    auto* menu = dynamic_cast<ListScreen*>(window->top());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->rowText(0), "Learn to Play");
    menu->activate(0);
    auto* page = dynamic_cast<ReadingScreen*>(window->top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title, "How to Play Hangman");
    EXPECT_EQ(page->lines, GamesArea::howToPlay("hangman"));
    page->cancel();
    EXPECT_EQ(window->top()->title, "Hangman");
}
