#include "selftest/CoreTests.h"

namespace CoreTests {

void run(SelfTester& t) {
    persistence(t);
    settings(t);
}

} // namespace CoreTests
