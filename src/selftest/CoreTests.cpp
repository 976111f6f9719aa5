/*
 * Calls each core suite in turn, passing on the caller's one tester.
 */
#include "selftest/CoreTests.h"

namespace CoreTests {

void run(SelfTester& t) {
    data(t);
    textRules(t);
    persistence(t);
    settings(t);
    progress(t);
    keyMap(t);
    sounds(t);
    theme(t);
    wordService(t);
}

} // namespace CoreTests
