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

} // namespace GamesTests
