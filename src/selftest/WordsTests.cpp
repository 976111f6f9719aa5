/*
 * Saves the data-folder override before the journal suite moves it, and restores it after the last
 * suite.
 */
#include "selftest/WordsTests.h"

#include "data/Paths.h"
#include "selftest/WordsServiceTests.h"

namespace WordsTests {

void run(SelfTester& t) {
    const auto remembered = Paths::overrideDataDir;
    journal(t);
    spelling(t);
    dictionary(t);
    WordsServiceTests::run(t);
    Paths::overrideDataDir = remembered;
}

} // namespace WordsTests
