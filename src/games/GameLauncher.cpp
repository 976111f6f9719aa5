/*
 * Leads the player from a game's own menu to a running game screen. submenu() offers the rules,
 * the difficulty and a start row; start() looks for a saved game and shows the resume menu or a
 * new game, and quickPlay() reaches the same start() with a picked key. Engines come from make(),
 * which prefers factoryOverride and can then give null. One SaveSlot is made per start and passes
 * through the menus into the engine, so loading, discarding and later saving share its state.
 */
#include "games/GameLauncher.h"

#include "app/App.h"
#include "data/C.h"
#include "data/SafeJSON.h"
#include "data/Settings.h"
#include "games/CategoryGame.h"
#include "games/GameChoiceMenu.h"
#include "games/GameEngine.h"
#include "games/GameScreen.h"
#include "games/GamesArea.h"
#include "games/HangmanGame.h"
#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "games/ScrambleGame.h"
#include "games/SpeedSpellGame.h"
#include "games/WordChainGame.h"
#include "platform/Dispatch.h"
#include "speech/Audio.h"
#include "speech/Speaker.h"
#include "ui/ListScreen.h"
#include "ui/MainWindow.h"
#include "ui/ReadingScreen.h"

#include <algorithm>
#include <random>

namespace GameLauncher {

namespace {

// Can be null, so callers test it before use.
MainWindow* mainWindow() {
    return App::shared().window;
}

// Swapping instead of pushing keeps the stack depth the same, so leaving the resume menu with
// popTop() returns to the screen the game was started from.
void replaceTop(std::shared_ptr<Screen> screen) {
    if (MainWindow* window = mainWindow())
        window->replaceTop(std::move(screen));
}

void popTop() {
    if (MainWindow* window = mainWindow())
        window->pop();
}

// The count must be above 0, because count - 1 would wrap round at 0. A chooser's index is
// clamped: 7 out of 5 becomes 4.
std::size_t pick(std::size_t count) {
    if (chooser)
        return std::min(chooser(count), count - 1);
    // Seeded once, on the first pick, and kept for later ones.
    static std::mt19937 random{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
}

// The built-in games. A game joins the program by making its engine here.
std::shared_ptr<GameEngine> makeBuiltIn(const std::string& key, const std::string& difficulty,
                                        Scores& scores) {
    if (key == "word_scramble")
        return std::make_shared<ScrambleGame>(difficulty, scores);
    if (key == "hangman")
        return std::make_shared<HangmanGame>(difficulty, scores);
    if (key == "speed_spell")
        return std::make_shared<SpeedSpellGame>(difficulty, scores);
    if (key == "category")
        return std::make_shared<CategoryGame>(difficulty, scores);
    // A key not matched above also lands here, so this function never returns null; only an
    // override can make a game unavailable.
    return std::make_shared<WordChainGame>(difficulty, scores);
}

// Passes a missing engine on as a missing screen, so newGame() and start() need no screen of their
// own for that case.
std::shared_ptr<GameScreen> screenFor(std::shared_ptr<GameEngine> engine) {
    return engine ? std::make_shared<GameScreen>(std::move(engine)) : nullptr;
}

} // namespace

std::shared_ptr<GameEngine> make(const std::string& key, const std::string& difficulty, Scores& scores) {
    if (factoryOverride)
        return factoryOverride(key, difficulty, scores);
    return makeBuiltIn(key, difficulty, scores);
}

std::shared_ptr<GameEngine> make(const std::string& key, const std::string& difficulty) {
    return make(key, difficulty, App::shared().scores);
}

// Finds out by making an engine and dropping it at once. The engine keeps a reference to its
// scores, so it gets a scratch object and the running score stays untouched.
bool isAvailable(const std::string& key) {
    Scores scratch;
    return make(key, "medium", scratch) != nullptr;
}

std::string unavailableSentence(const std::string& key) {
    return std::string(C::gameName(key)) + " is not in this build yet.";
}

std::shared_ptr<GameScreen> newGame(const std::string& key, const std::string& difficulty,
                                    std::shared_ptr<SaveSlot> slot, bool introInterrupt) {
    auto engine = make(key, difficulty);
    if (!engine)
        return nullptr;
    // Both fields are set before the screen exists, so the engine has its slot and its way of
    // opening before it can start.
    engine->saveSlot = std::move(slot);
    engine->introInterrupt = introInterrupt;
    return screenFor(std::move(engine));
}

void start(const std::string& key, const std::string& difficulty) {
    MainWindow* window = mainWindow();
    if (!window)
        return;
    // Before the save is looked at: a game this build cannot play leaves its file alone.
    if (!isAvailable(key)) {
        Speaker::shared().answer(unavailableSentence(key), true);
        return;
    }
    if (!SavedGames::saves(key)) {
        window->push(screenFor(make(key, difficulty)));
        return;
    }
    // The slot that loads the save is also the one the game will save with, so what load() learns,
    // such as canSave, still holds during play.
    auto slot = std::make_shared<SaveSlot>(key);
    const std::string title = SavedGames::title(key);
    auto [status, data] = slot->load();
    std::string notice;
    switch (status) {
    case SaveStatus::none:
        window->push(newGame(key, difficulty, slot, true));
        return;
    case SaveStatus::ok:
        window->push(resumeMenu(key, difficulty, slot, data.value_or(nlohmann::json::object())));
        return;
    case SaveStatus::corrupt:
    case SaveStatus::invalid:
        notice = SavedGames::corruptMessage(title);
        // The damaged file could not be moved aside, so saving would destroy it.
        if (!slot->canSave)
            notice += " " + std::string(SavedGames::notSaved);
        break;
    case SaveStatus::unreadable:
        notice = SavedGames::unreadableMessage(title);
        break;
    case SaveStatus::newer:
        notice = SavedGames::newerMessage(title);
        break;
    }
    // Spoken before the push, so that the notice is already in the speech queue when the new game
    // opens.
    Speaker::shared().answer(notice, true);
    // The opening line queues behind the notice instead of cutting it off.
    window->push(newGame(key, difficulty, slot, false));
}

std::shared_ptr<GameChoiceMenu> resumeMenu(const std::string& key, const std::string& difficulty,
                                           std::shared_ptr<SaveSlot> slot, const nlohmann::json& data) {
    // One copy of the save is shared by every row and the menus they bring
    // back, however often the player goes to and fro.
    auto shared = std::make_shared<const nlohmann::json>(data);
    auto resume = [key, difficulty, slot, shared] {
        // The level stored in the save wins over the current setting: a game saved on "hard"
        // resumes on "hard" even if the menu now says "easy". The setting is used only when the
        // save holds no string there.
        const nlohmann::json* saved = SafeJSON::member(*shared, "difficulty");
        const std::string level = saved && saved->is_string() ? saved->get<std::string>() : difficulty;
        auto engine = make(key, level);
        if (!engine) {
            Speaker::shared().answer(unavailableSentence(key), true);
            return;
        }
        engine->saveSlot = slot;
        auto screen = std::make_shared<GameScreen>(engine);
        // The state goes in, and resuming is set, before replaceTop() shows the screen; otherwise
        // it would appear as a fresh game.
        engine->restore(*shared);
        screen->resuming = true;
        replaceTop(screen);
    };
    auto startAfresh = [key, difficulty, slot, shared] {
        // Answering No builds the resume menu anew from the shared copy; the file has not been
        // touched by then.
        auto again = [key, difficulty, slot, shared] {
            replaceTop(resumeMenu(key, difficulty, slot, *shared));
        };
        // The save is deleted only here, after the player has confirmed. The emptied slot then
        // goes to the new game.
        auto yes = [key, difficulty, slot] {
            slot->discard();
            if (auto screen = newGame(key, difficulty, slot, true))
                replaceTop(screen);
            else
                Speaker::shared().answer(unavailableSentence(key), true);
        };
        replaceTop(std::make_shared<GameChoiceMenu>(confirmText(key, *shared),
                                                    std::vector<GameChoiceMenu::Item>{
                                                        {std::string(SavedGames::confirmYes), yes},
                                                        {std::string(SavedGames::confirmNo), again},
                                                    },
                                                    1, again));
    };
    return std::make_shared<GameChoiceMenu>(SavedGames::resumeTitle(SavedGames::title(key)),
                                            std::vector<GameChoiceMenu::Item>{
                                                {resumeLabel(key, data), resume},
                                                {newLabel(key), startAfresh},
                                                {std::string(SavedGames::resumeBack), popTop},
                                            },
                                            0, popTop);
}

// Any key not named here gets the category game's label, so a further game that saves needs its
// own branch.
std::string resumeLabel(const std::string& key, const nlohmann::json& data) {
    if (key == "word_chain")
        return WordChainGame::resumeLabel(data);
    if (key == "word_scramble")
        return ScrambleGame::resumeLabel(data);
    if (key == "hangman")
        return HangmanGame::resumeLabel(data);
    return CategoryGame::resumeLabel(data);
}

// Only Word Chain words its question from the save's contents; the other games share one fixed
// sentence.
std::string confirmText(const std::string& key, const nlohmann::json& data) {
    if (key == "word_chain")
        return WordChainGame::confirmText(data);
    return "Delete your saved game and start a new one?";
}

std::string newLabel(const std::string& key) {
    return key == "word_chain" ? "Start a new chain" : "Start a new game";
}

std::shared_ptr<ListScreen> submenu(const std::string& key) {
    const std::string name(C::gameName(key));
    Scores throwAway;
    // This engine is made only to ask for its music and is gone when the function returns, before
    // the scores it refers to. Without an engine, the key alone decides the music.
    const auto engine = make(key, App::shared().settings.difficulty, throwAway);
    const std::string music = engine ? engine->musicName() : GameEngine::musicFor(key);
    auto menu = std::make_shared<ListScreen>(name, std::nullopt, MusicChoice::bed(music), nullptr);
    // The menu owns its build function, so a strong pointer captured there would keep the menu
    // alive for ever.
    std::weak_ptr<ListScreen> weak = menu;
    menu->build = [key, name, weak] {
        // The settings are read again on each build, so a rebuilt menu shows the current
        // difficulty.
        const Settings& settings = App::shared().settings;
        std::vector<ListItem> rows;
        rows.push_back(ListItem{.label = "Learn to Play", .action = [key, name] {
                                    if (MainWindow* window = mainWindow())
                                        window->push(std::make_shared<ReadingScreen>(
                                            "How to Play " + name, GamesArea::howToPlay(key), true,
                                            MusicChoice::keep()));
                                }});
        rows.push_back(ListItem{
            .label = "Difficulty: " + settings.difficultyTitle(),
            .action =
                [] {
                    Speaker::shared().answer(
                        "Current difficulty: " + App::shared().settings.difficultyTitle() +
                            ". Use left and right arrows to change.",
                        true);
                },
            .adjust =
                [weak](std::int64_t by) {
                    App& app = App::shared();
                    const auto count = static_cast<std::int64_t>(Settings::difficulties.size());
                    // Moves one step whatever the size of by, and wraps at both ends. With three
                    // difficulties, left from 0 gives (0 - 1 + 3) % 3 = 2, and right from 2 gives
                    // (2 + 1 + 3) % 3 = 0. Adding count keeps the value from going negative, which
                    // % alone would not.
                    const std::int64_t index =
                        (app.settings.difficultyIndex() + (by < 0 ? -1 : 1) + count) % count;
                    app.settings.difficulty =
                        std::string(Settings::difficulties[static_cast<std::size_t>(index)]);
                    app.saveSettings();
                    // Row 1 is this row's place in the list built here; inserting a row above it
                    // means changing this number.
                    if (auto menu = weak.lock())
                        menu->refreshRow(1, "Difficulty: " + app.settings.difficultyTitle());
                },
            .hint = "Use Left and Right to change.",
        });
        // The difficulty is read when the row is chosen, so a change made with the arrows counts
        // without rebuilding the menu.
        rows.push_back(ListItem{.label = "Start Game", .action = [key] {
                                    App& app = App::shared();
                                    app.saveSettings();
                                    start(key, app.settings.difficulty);
                                }});
        rows.push_back(ListItem{.label = "Go Back", .action = popTop});
        return rows;
    };
    // The build function needs the weak pointer and so is set after construction; this call makes
    // the first rows.
    menu->rebuild();
    return menu;
}

void quickPlay() {
    // Ignores further presses during the delays, which would otherwise start a second game on top
    // of the first.
    if (quickPlayStarting)
        return;
    quickPlayStarting = true;
    Audio::shared().play("dice_roll");
    // The game opens about 0.9 seconds after the key press: 0.4 before the announcement and 0.5
    // after it.
    Dispatch::after(0.4, [] {
        const std::string key(C::gameKeys[pick(C::gameKeys.size())]);
        Audio::shared().play("quick_play");
        Speaker::shared().answer("Quick Play! Starting " + std::string(C::gameName(key)) + "!", true);
        Dispatch::after(0.5, [key] {
            // Cleared before start(), so Quick Play works again even when start() returns without
            // opening a game. A saved game still brings up its resume menu.
            quickPlayStarting = false;
            start(key, App::shared().settings.difficulty);
        });
    });
}

} // namespace GameLauncher
