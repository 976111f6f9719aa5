/*
 * Checks the wording and choices a player meets when leaving, resuming or failing to load a saved
 * game. The text builders of SavedGames are compared with literal sentences, and the menus that
 * GameScreen and GameLauncher build are read back row by row and operated as a player would.
 * Footers are checked on games made through the launcher, and last a Scramble game is started
 * against a TestHost to see how its intro is spoken.
 */
#include "data/Scores.h"
#include "games/GameChoiceMenu.h"
#include "games/GameEngine.h"
#include "games/GameLauncher.h"
#include "games/GameScreen.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "games/ScrambleGame.h"
#include "selftest/GameSaveTests.h"
#include "selftest/GamesTestsSupport.h"
#include "selftest/SelfTester.h"
#include "selftest/TestHost.h"

namespace GameSaveTests {

using GamesTestsSupport::endsWith;
using GamesTestsSupport::rowTexts;

void menus(SelfTester& t) {
    t.section("Saved games: menus and text");

    t.equal("leave title", SavedGames::leaveTitle("Word Chain"), std::string("Leave Word Chain?"));
    // One literal list serves both the SavedGames constants and the rows of the built menu, so a
    // label changed in only one of those places fails a check.
    const std::vector<std::string> leaveItems{"Save and leave", "End the game now", "Keep playing"};
    t.equal("leave items",
            std::vector<std::string>{std::string(SavedGames::leaveSave), std::string(SavedGames::leaveEnd),
                                     std::string(SavedGames::leaveContinue)},
            leaveItems);

    std::vector<std::string> choices;
    auto leave =
        GameScreen::leaveMenu("Word Chain", [&](const std::string& choice) { choices.push_back(choice); });
    t.equal("leave menu title", leave->title, std::string("Leave Word Chain?"));
    t.equal("leave menu items", rowTexts(*leave), leaveItems);
    t.equal("the safe choice is focused", leave->selectedRow(), std::int64_t{0});
    // Rows 0, 1 and 2 give "save", "end" and "continue"; the cancel afterwards adds a second
    // "continue", so Escape keeps the game going and four entries are expected.
    for (std::int64_t row = 0; row < 3; ++row)
        leave->activate(row);
    leave->cancel();
    t.equal("each item and Escape choose what they say", choices,
            std::vector<std::string>{"save", "end", "continue", "continue"});

    t.equal("resume title", SavedGames::resumeTitle("Word Chain"),
            std::string("Word Chain: you have a saved game."));
    auto resume = GameLauncher::resumeMenu("word_chain", "easy", std::make_shared<SaveSlot>("word_chain"),
                                           chainSave({"apple", "egg"}));
    // The resume row is the game's own description of its save.
    t.equal(
        "resume items", rowTexts(*resume),
        std::vector<std::string>{"Resume your chain: 2 words, last word egg", "Start a new chain", "Back"});
    t.equal("resume focus", resume->selectedRow(), std::int64_t{0});
    t.equal("new game label for the others", GameLauncher::newLabel("hangman"),
            std::string("Start a new game"));

    // These messages have to agree with what SaveSlot does: slot() expects a corrupt file to be
    // moved aside, while an unreadable or newer one stays put and turns saving off.
    t.equal(
        "corrupt message", SavedGames::corruptMessage("Word Chain"),
        std::string("Your saved Word Chain game could not be read, so it cannot be resumed. A copy was kept "
                    "in your Tarvelo folder. Starting a new game."));
    t.equal(
        "unreadable message", SavedGames::unreadableMessage("Hangman"),
        std::string("Your saved Hangman game could not be opened, so it has been left as it is. This game "
                    "will not be saved."));
    t.equal(
        "newer message", SavedGames::newerMessage("Category Challenge"),
        std::string("Your saved Category Challenge game was made by a newer version of Tarvelo, so it has "
                    "been left as it is. This game will not be saved."));
    t.equal("saved message", SavedGames::savedMessage("Hangman"),
            std::string("Game saved. Choose Hangman from the Games menu to carry on."));
    // The sentence quotes the "End the game now" row, so renaming that row means changing this
    // text too.
    t.equal("save failed", std::string(SavedGames::saveFailed),
            std::string(
                "Your game could not be saved, so it is still open. Try again, or choose End the game now."));

    const std::vector<std::tuple<std::string, std::string, std::string>> footers{
        {"Word Chain footer", "word_chain", "Escape: save or end"},
        {"Scramble footer", "word_scramble", "Escape: save or quit"},
        {"Category footer", "category", "Escape: save or quit"},
    };
    for (const auto& [check, key, tail] : footers) {
        Scores scores;
        const std::string footer = GameLauncher::make(key, "easy", scores)->footer();
        t.check(check, endsWith(footer, tail), [footer = footer] { return footer; });
    }
    Scores scores;
    auto game = std::make_shared<ScrambleGame>("easy", scores, std::vector<std::string>{"cat"});
    // Has to be set before start(), which speaks the intro; the check then expects the first line
    // not to interrupt, leaving an earlier notice to finish.
    game->introInterrupt = false;
    TestHost host;
    game->setHost(host);
    game->start();
    t.check("the intro queues behind a damaged-save notice",
            !host.lines.empty() && !host.lines.front().interrupt, [&] { return host.last(); });
    // Clears whatever the started game saved or queued, so that later tests find no leftover.
    game->slot().discard();
}

} // namespace GameSaveTests
