#pragma once

class SelfTester;

// Small suites that pin down how the games behave where it is easy to go
// wrong: Speed Spell behind a dialog, only a to z reaching a game or a save,
// a resumed game's play time, Hangman between words, plurals and labels.
namespace ReviewFixTests {

void run(SelfTester& t);
void countdown(SelfTester& t);
void plainLetters(SelfTester& t);
void resumeClock(SelfTester& t);
void hangman(SelfTester& t);
void wording(SelfTester& t);

} // namespace ReviewFixTests
