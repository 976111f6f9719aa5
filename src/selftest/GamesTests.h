#pragma once

class SelfTester;

// The self-test suites of the word games, run in their fixed order.
namespace GamesTests {

void run(SelfTester& t);
void scramble(SelfTester& t);
void hangman(SelfTester& t);
void speedSpell(SelfTester& t);
void category(SelfTester& t);
void wordChain(SelfTester& t);
// The Games menu, a game's menu, How to Play and the progress screens.
void screens(SelfTester& t);

} // namespace GamesTests
