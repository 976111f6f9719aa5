#pragma once

class SelfTester;

// The typing tutor's ways in: the Typing menu for the main menu, and the
// tutor's self-test suites.
namespace TypingArea {

// Connects the tutor to this desktop once: the live keyboard layout and the
// key map's repeat and spell keys.
void prepare();

void selfTest(SelfTester& t);

} // namespace TypingArea
