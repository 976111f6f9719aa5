/*
 * Drives the real menu screens on a test window, from the main menu through the games menu to a
 * game's own menu and into a running game, and checks titles, rows, speech and sounds along the
 * way. Most tests push a menu, pick rows by their text and then look at whatever screen is on top.
 * State passes through the shared App settings and scores, the GameLauncher hooks and the save
 * file on disk, so a save, setting or hook has to be in place before the row that starts a game is
 * chosen. Delayed steps happen only when a test advances the dispatcher.
 */
#include "GameScreenFixture.h"
#include "app/Areas.h"
#include "games/GameChoiceMenu.h"
#include "games/GamesArea.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "selftest/GameSaveTests.h"

#include <filesystem>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string savePath() {
    return SavedGames::path("word_chain");
}

} // namespace

class GamesMenuTest : public GameScreenTest {
protected:
    ListScreen* list() const { return dynamic_cast<ListScreen*>(window->top()); }
    GameScreen* game() const { return dynamic_cast<GameScreen*>(window->top()); }
    // Activates the first row whose text equals the label exactly. The assertion returns only from
    // this helper, so after a missing label the calling test carries on with the screen unchanged.
    // The top screen has to be a ListScreen, because list() is null for anything else.
    void choose(const std::string& label) {
        const auto labels = rows(window->top());
        const auto at = std::find(labels.begin(), labels.end(), label);
        ASSERT_NE(at, labels.end()) << label;
        list()->activate(at - labels.begin());
    }
    // Pushes the games menu directly, without the main menu below it, so backing out of the
    // submenu leads to the games menu.
    void openSubmenu(const std::string& name) {
        window->push(GamesArea::gamesMenu());
        choose(name);
    }
};

TEST_F(GamesMenuTest, TheMainMenuOpensTheGamesAndEachGamesOwnMenu) {
    GameLauncher::factoryOverride = nullptr;
    window->push(Shell::mainMenu());
    choose("Games");
    EXPECT_EQ(window->top()->title, "Games");
    EXPECT_EQ(rows(window->top()), (std::vector<std::string>{"Word Scramble", "Hangman", "Speed Spell",
                                                             "Category Challenge", "Word Chain", "Back"}));
    choose("Hangman");
    EXPECT_EQ(window->top()->title, "Hangman");
    EXPECT_EQ(window->top()->music, MusicChoice::bed("hangman_music"));
    EXPECT_EQ(rows(window->top()),
              (std::vector<std::string>{"Learn to Play", "Difficulty: Medium", "Start Game", "Go Back"}));
    EXPECT_EQ(list()->rowHint(1), "Use Left and Right to change.");
    choose("Go Back");
    choose("Back");
    EXPECT_EQ(window->top()->title, "Vantrel's Menu");
}

// The order is easy, medium, hard and wraps at both ends: one step up from hard gives easy, and
// one step down from easy gives hard again.
TEST_F(GamesMenuTest, DifficultyCyclesWithWrapAndIsSavedAtOnce) {
    App::shared().settings.difficulty = "hard";
    openSubmenu("Word Chain");
    list()->adjust(1, +1);
    EXPECT_EQ(App::shared().settings.difficulty, "easy");
    EXPECT_EQ(list()->rowText(1), "Difficulty: Easy");
    EXPECT_EQ(said.back(), "Difficulty: Easy");
    // The file is read right after the adjustment, with no dispatcher time in between, so a
    // delayed write would fail here.
    EXPECT_NE(ScratchDir::read(file("visual_settings.json")).find("\"difficulty\": \"easy\""),
              std::string::npos);
    list()->adjust(1, -1);
    EXPECT_EQ(App::shared().settings.difficulty, "hard");
    App::shared().settings.difficulty = "extreme";
    list()->adjust(1, +1);
    // "extreme" is taken as medium, and one step up from medium is hard.
    EXPECT_EQ(App::shared().settings.difficulty, "hard") << "an unknown difficulty counts as medium";
    // Activating the row only speaks the current value; changing it is left to the left and right
    // arrows.
    list()->activate(1);
    EXPECT_EQ(said.back(), "Current difficulty: Hard. Use left and right arrows to change.");
}

TEST_F(GamesMenuTest, AGameNotInThisBuildSaysSoAndLeavesItsSaveAlone) {
    // A factory that returns null is how the launcher learns that a game is not available.
    GameLauncher::factoryOverride = [](const std::string&, const std::string&, Scores&) { return nullptr; };
    // Damaged text on purpose: starting a game with such a save moves it aside, so finding it
    // unchanged afterwards shows that the missing game is noticed before the save is touched.
    ScratchDir::write(savePath(), "{not json");
    openSubmenu("Word Chain");
    choose("Start Game");
    EXPECT_EQ(said.back(), "Word Chain is not in this build yet.");
    EXPECT_EQ(window->top()->title, "Word Chain");
    EXPECT_EQ(ScratchDir::read(savePath()), "{not json");
}

TEST_F(GamesMenuTest, WithoutASaveANewGameStartsWithItsOpeningLineInterrupting) {
    openSubmenu("Word Chain");
    choose("Start Game");
    ASSERT_NE(game(), nullptr);
    EXPECT_TRUE(game()->engine->introInterrupt);
    EXPECT_TRUE(game()->engine->started);
    EXPECT_NE(game()->engine->saveSlot, nullptr);
}

TEST_F(GamesMenuTest, ASavedGameIsOfferedAndResumesAtItsOwnDifficulty) {
    // Differs from the saved game's medium, so the difficulty checked below can only have come
    // from the save.
    App::shared().settings.difficulty = "easy";
    ASSERT_TRUE(SaveSlot::atomicWrite(GameSaveTests::chainSave({"apple", "egg"}), savePath()));
    openSubmenu("Word Chain");
    choose("Start Game");
    EXPECT_EQ(window->top()->title, "Word Chain: you have a saved game.");
    EXPECT_EQ(rows(window->top()), (std::vector<std::string>{"Resume your chain: 2 words, last word egg",
                                                             "Start a new chain", "Back"}));
    EXPECT_EQ(list()->selectedRow(), 0);
    choose("Resume your chain: 2 words, last word egg");
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(game()->engine->difficulty, "medium");
    EXPECT_EQ(App::shared().scores.currentScore, 1234);
    // The cast is unchecked and relies on the factory in use having built a MiniGame.
    EXPECT_EQ(static_cast<MiniGame&>(*game()->engine).chain, (std::vector<std::string>{"apple", "egg"}));
    // The last word is "egg", so the chain goes on from its final letter, G.
    EXPECT_EQ(said.back(), "Welcome back. Next letter: G.");
    // A single pop is the test: had the resume menu stayed under the game, its title would show
    // here instead of the submenu's.
    window->pop();
    EXPECT_EQ(window->top()->title, "Word Chain") << "the resume menu was replaced, never left below";
}

TEST_F(GamesMenuTest, StartingAfreshAsksFirstAndNoKeepsTheSave) {
    ASSERT_TRUE(SaveSlot::atomicWrite(GameSaveTests::chainSave({"apple", "egg"}), savePath()));
    openSubmenu("Word Chain");
    choose("Start Game");
    choose("Start a new chain");
    EXPECT_EQ(window->top()->title, "Delete your saved chain of 2 words and start a new chain?");
    EXPECT_EQ(rows(window->top()), (std::vector<std::string>{"Yes", "No"}));
    // "No" is selected to begin with, so pressing Enter without listening keeps the save.
    EXPECT_EQ(list()->selectedRow(), 1);
    choose("No");
    EXPECT_EQ(window->top()->title, "Word Chain: you have a saved game.");
    EXPECT_EQ(list()->selectedRow(), 0);
    choose("Start a new chain");
    // Cancelling the question counts as "No": it leads back to the resume menu and the file stays.
    window->top()->cancel();
    EXPECT_EQ(window->top()->title, "Word Chain: you have a saved game.");
    EXPECT_TRUE(fs::exists(savePath()));
    choose("Start a new chain");
    choose("Yes");
    EXPECT_FALSE(fs::exists(savePath()));
    ASSERT_NE(game(), nullptr);
    EXPECT_TRUE(game()->engine->introInterrupt);
    window->top()->cancel(); // nothing to save yet: the quit question
    closeDialogs();
    dispatch->runPending();
}

// Every case must speak its notice first, still start a game, and leave the player's data readable
// somewhere. Files that cannot be understood move to a new name, while a newer save or a folder
// stays where it is.
TEST_F(GamesMenuTest, ASaveThatCannotBeUsedIsExplainedBeforeANewGameStarts) {
    const struct {
        const char* label;
        std::function<void()> prepare;
        std::string notice;
        // Suffix of the name the file is moved to; an empty string means it stays at its own path.
        const char* keptAs;
    } cases[] = {
        {"damaged", [] { ScratchDir::write(savePath(), "{not json"); },
         SavedGames::corruptMessage("Word Chain"), ".corrupt-1"},
        {"not a save", [] { ScratchDir::write(savePath(), R"({"hello": "world"})"); },
         SavedGames::corruptMessage("Word Chain"), ".bad"},
        // A good save with one more key nested a million levels deep: once
        // read, every copy of it on the way to the resume menu overflowed the stack.
        {"nested a million levels deep",
         [] {
             // Dropping the closing brace reopens the object so that one more key can be appended:
             // {"a":1} becomes {"a":1,"extra":[[...]]}. The text is built by hand, so the test
             // itself never holds a json value that deep.
             std::string text = GameSaveTests::chainSave({"apple"}).dump();
             text.pop_back();
             ScratchDir::write(savePath(), text + R"(,"extra":)" + std::string(1000000, '[') +
                                               std::string(1000000, ']') + "}");
         },
         SavedGames::corruptMessage("Word Chain"), ".corrupt-1"},
        {"newer",
         [] {
             // Well formed apart from its version, so it gets the message for newer saves and not
             // the one for damage.
             SaveSlot::atomicWrite(GameSaveTests::chainSave({"apple"}, [](json& s) { s["version"] = 2; }),
                                   savePath());
         },
         SavedGames::newerMessage("Word Chain"), ""},
        {"a folder", [] { fs::create_directories(savePath()); }, SavedGames::unreadableMessage("Word Chain"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::error_code ec;
        // The "newer" case leaves its file in place, and the folder case after it could not create
        // a directory over that file.
        fs::remove_all(savePath(), ec);
        c.prepare();
        const std::string before = fs::is_regular_file(savePath()) ? ScratchDir::read(savePath()) : "";
        openSubmenu("Word Chain");
        // Both logs are emptied after the submenu has spoken, so entry 0 is the notice and entry 1
        // the game's opening line.
        said.clear();
        recorder->clear();
        choose("Start Game");
        ASSERT_NE(game(), nullptr);
        EXPECT_EQ(said.at(0), c.notice);
        EXPECT_FALSE(game()->engine->introInterrupt);
        EXPECT_EQ(recorder->entries().at(1).text, "Mini! Starting letter: S.");
        EXPECT_FALSE(recorder->entries().at(1).interrupt) << "the opening line waits behind the notice";
        // Tests the first character, so an empty suffix goes on to the branches for a save that
        // was left in place.
        if (*c.keptAs)
            EXPECT_EQ(ScratchDir::read(savePath() + c.keptAs), before) << "kept as it was";
        else if (fs::is_regular_file(savePath()))
            EXPECT_EQ(ScratchDir::read(savePath()), before) << "left as it was";
        else
            EXPECT_TRUE(fs::is_directory(savePath()));
        window->popToRoot();
        // With the old copy gone, the next damaged save gets the suffix .corrupt-1 again and not a
        // higher number.
        fs::remove(savePath() + ".corrupt-1", ec);
        fs::remove(savePath() + ".bad", ec);
    }
}

TEST_F(GamesMenuTest, ADamagedSaveThatCannotBeMovedAsideIsNeverOverwritten) {
    ScratchDir::write(savePath(), "{not json");
    // Takes every name from .corrupt-1 to .corrupt-99, so the damaged file has nowhere to go.
    for (int n = 1; n <= 99; ++n)
        ScratchDir::write(savePath() + ".corrupt-" + std::to_string(n), "older");
    openSubmenu("Word Chain");
    said.clear();
    choose("Start Game");
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(said.at(0), SavedGames::corruptMessage("Word Chain") + " This game will not be saved.");
    // Gives the game a move worth keeping, so the failed save below is not just a game with
    // nothing to save.
    static_cast<MiniGame&>(*game()->engine).submit("sun");
    EXPECT_FALSE(game()->engine->saveNow());
    EXPECT_EQ(ScratchDir::read(savePath()), "{not json");
}

TEST_F(GamesMenuTest, SpeedSpellNeverOffersASavedGame) {
    // A file lies at the path a Speed Spell save would have, yet the game starts without a resume
    // menu and gets no slot.
    ScratchDir::write(SavedGames::path("speed_spell"), R"({"format": "tarvelo-saved-game"})");
    openSubmenu("Speed Spell");
    choose("Start Game");
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(game()->engine->saveSlot, nullptr);
}

TEST_F(GamesMenuTest, QuickPlayPressedTwiceStartsOneGame) {
    window->push(Shell::mainMenu());
    // The chooser returns an index into the games in menu order, counted from 0: 4 is Word Chain,
    // and 1 in the next test is Hangman.
    GameLauncher::chooser = [](std::size_t) { return std::size_t{4}; };
    said.clear();
    choose("Quick Play");
    // The second press comes while the first is still waiting for its delay and is dropped, which
    // is why the dice roll is heard once.
    Areas::quickPlay();
    EXPECT_EQ(plays("dice_roll"), 1u);
    // At 0.4 seconds the game has been announced; by 0.9 seconds in total its screen is open.
    dispatch->advance(0.4);
    EXPECT_EQ(plays("quick_play"), 1u);
    EXPECT_EQ(said, std::vector<std::string>{"Quick Play! Starting Word Chain!"});
    dispatch->advance(0.5);
    ASSERT_NE(game(), nullptr);
    // The main menu and one game on top of the screen that was there before; a second game would
    // make four.
    EXPECT_EQ(window->stack.size(), 3u);
    EXPECT_FALSE(GameLauncher::quickPlayStarting);
}

TEST_F(GamesMenuTest, QuickPlayWithoutTheGamesSaysOneSentenceMore) {
    GameLauncher::factoryOverride = [](const std::string&, const std::string&, Scores&) { return nullptr; };
    GameLauncher::chooser = [](std::size_t) { return std::size_t{1}; };
    window->push(Shell::mainMenu());
    said.clear();
    choose("Quick Play");
    dispatch->advance(1);
    EXPECT_EQ(said, (std::vector<std::string>{"Quick Play! Starting Hangman!",
                                              "Hangman is not in this build yet."}));
    EXPECT_EQ(window->top()->title, "Vantrel's Menu");
}

TEST_F(GamesMenuTest, AGameWithoutWordsSaysSoOnceAndTheMenusStayUsable) {
    GameLauncher::factoryOverride = [](const std::string&, const std::string& difficulty, Scores& scores) {
        auto game = std::make_shared<MiniGame>(difficulty, scores);
        // Set before the game is handed over, since the engine decides at its start whether it can
        // be played.
        game->noWords = true;
        return game;
    };
    openSubmenu("Word Chain");
    said.clear();
    choose("Start Game");
    ASSERT_NE(game(), nullptr);
    // The first line is the game screen's title and the second the explanation; an exact
    // comparison rules out a repeat.
    EXPECT_EQ(said, (std::vector<std::string>{"Word Chain",
                                              "Word Chain cannot be played: its built-in word list is "
                                              "empty or damaged."}));
    EXPECT_TRUE(game()->engine->finished);
    // The game screen closes itself after a short delay, which uncovers the submenu.
    dispatch->advance(0.2);
    EXPECT_EQ(window->top()->title, "Word Chain");
    EXPECT_TRUE(App::shared().session.gamesPlayedThisSession.empty());
    EXPECT_EQ(App::shared().scores.gamesPlayed, 0);
    choose("Start Game");
    EXPECT_NE(game(), nullptr) << "the menu still starts games";
}
