#pragma once

#include "typing/TypingOutput.h"
#include "ui/KeyPress.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LessonRun;
class SelfTester;

// The typing tutor's suites, in the order run() calls them. Each drives the
// real runs, lists and screens with chosen times and synthetic key presses.
namespace TypingTests {

void sections(SelfTester& t);
void lessons(SelfTester& t);
void preLesson(SelfTester& t);
void speedTests(SelfTester& t);
void sentences(SelfTester& t);
void guidance(SelfTester& t);
void reviewFixes(SelfTester& t);
void progress(SelfTester& t);

void run(SelfTester& t);

// The texts of the say events, and the names of the sound events, in order.
std::vector<std::string> says(const TypingOutputs& outputs);
std::vector<std::string> sounds(const TypingOutputs& outputs);
// A list of events as a failure note shows it: say("text", interrupt) and sound("name", volume).
std::string show(const TypingOutputs& outputs);
// The tester's equal() for lists of events.
bool equalOutputs(SelfTester& t, std::string_view name, const TypingOutputs& got, const TypingOutputs& want);
// Types the run to its end from start, one key every step seconds, with five
// seconds more after each exercise; all its outputs in order.
TypingOutputs typeAll(LessonRun& run, double start, double step);
// A key press as the key handling sees one; base none means the characters themselves.
KeyPress event(const std::string& characters, const std::optional<std::string>& base, std::uint32_t mods,
               std::uint16_t keyCode, bool repeating = false);

} // namespace TypingTests
