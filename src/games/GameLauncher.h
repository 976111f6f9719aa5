#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

class GameChoiceMenu;
class GameEngine;
class GameScreen;
class ListScreen;
class SaveSlot;
class Scores;

// The way into a game: each game's own menu (Learn to Play, difficulty,
// start), starting a game with the check for a saved one (the resume menu,
// or a spoken notice when the save cannot be used), and Quick Play. Shows
// everything on the application's main window. Main thread only.
namespace GameLauncher {

using Factory = std::function<std::shared_ptr<GameEngine>(const std::string& key,
                                                          const std::string& difficulty, Scores& scores)>;

// True from the moment Quick Play is chosen until its game starts.
inline bool quickPlayStarting = false;
// Picks Quick Play's game: an index below the count given. Uniform by default.
inline std::function<std::size_t(std::size_t count)> chooser;
// When set, makes the engines in place of the built-in games (tests plug their own game in here).
inline Factory factoryOverride;

// A new engine for the game key, or none when that game is not in this build.
std::shared_ptr<GameEngine> make(const std::string& key, const std::string& difficulty, Scores& scores);
// The same with the application's scores.
std::shared_ptr<GameEngine> make(const std::string& key, const std::string& difficulty);
bool isAvailable(const std::string& key);
// The one sentence said when a chosen game cannot be played in this build.
std::string unavailableSentence(const std::string& key);

std::shared_ptr<GameScreen> newGame(const std::string& key, const std::string& difficulty,
                                    std::shared_ptr<SaveSlot> slot, bool introInterrupt);
// Starts a game, offering a saved one first.
void start(const std::string& key, const std::string& difficulty);
std::shared_ptr<GameChoiceMenu> resumeMenu(const std::string& key, const std::string& difficulty,
                                           std::shared_ptr<SaveSlot> slot, const nlohmann::json& data);
std::string resumeLabel(const std::string& key, const nlohmann::json& data);
std::string confirmText(const std::string& key, const nlohmann::json& data);
std::string newLabel(const std::string& key);
std::shared_ptr<ListScreen> submenu(const std::string& key);
void quickPlay();

} // namespace GameLauncher
