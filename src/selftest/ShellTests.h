#pragma once

class SelfTester;

// The shell as the user meets it: the menus, the help pages, the spoken texts
// of rows, the window's size at every text size, list positions and the goodbye.
namespace ShellTests {
void run(SelfTester& t);
void layout(SelfTester& t);
void keepsRow(SelfTester& t);
} // namespace ShellTests
