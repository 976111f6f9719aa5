#pragma once

#include <memory>
#include <string>
#include <vector>

class ListScreen;

// The games' ways in for the main menu and the self-test.
namespace GamesArea {

// "Games": one row per game, then Back.
std::shared_ptr<ListScreen> gamesMenu();
// A game picked at random, announced and started.
void quickPlay();
// Practice Mode: the practice lists, adding and removing words, the word history.
std::shared_ptr<ListScreen> practiceMode();
// The progress screens: lifetime figures with the export, achievements, top-ten tables.
std::shared_ptr<ListScreen> statistics();
std::shared_ptr<ListScreen> achievements();
std::shared_ptr<ListScreen> highScores();
// A game's How to Play page, with the keys the key map binds now.
std::vector<std::string> howToPlay(const std::string& key);

} // namespace GamesArea
