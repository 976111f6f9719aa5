#pragma once

class SelfTester;

// The self-test suites of the word games, run in their fixed order.
namespace GamesTests {

void run(SelfTester& t);

} // namespace GamesTests
