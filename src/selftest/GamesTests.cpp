#include "selftest/GamesTests.h"

#include "selftest/GameSaveTests.h"

namespace GamesTests {

void run(SelfTester& t) {
    // The suites of each game come first, the game screens' suite after the
    // saved games; each joins here in that order as its game arrives.
    GameSaveTests::run(t);
}

} // namespace GamesTests
