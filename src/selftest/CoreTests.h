#pragma once

class SelfTester;

// The core suites, in the order the runner calls them.
namespace CoreTests {
void data(SelfTester& t);
void textRules(SelfTester& t);
void persistence(SelfTester& t);
void settings(SelfTester& t);
void progress(SelfTester& t);
void keyMap(SelfTester& t);
void sounds(SelfTester& t);
void theme(SelfTester& t);
void wordService(SelfTester& t);

// Runs the core suites that are built, in the order above.
void run(SelfTester& t);
} // namespace CoreTests
