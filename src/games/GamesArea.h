#pragma once

#include <memory>
#include <string>
#include <vector>

class ListScreen;
class SelfTester;

// The games' ways in for the main menu and the self-test.
namespace GamesArea {

// "Games": one row per game, then Back.
std::shared_ptr<ListScreen> gamesMenu();
// A game picked at random, announced and started.
void quickPlay();
// A game's How to Play page, with the keys the key map binds now.
std::vector<std::string> howToPlay(const std::string& key);
void selfTest(SelfTester& tester);

} // namespace GamesArea
