#pragma once

#include "typing/TypingOutput.h"

#include <string>
#include <vector>

class SelfTester;

// The typing tutor's suites, in the order run() calls them.
namespace TypingTests {

void guidance(SelfTester& t);

void run(SelfTester& t);

// The texts of the say events, and the names of the sound events, in order.
std::vector<std::string> says(const TypingOutputs& outputs);
std::vector<std::string> sounds(const TypingOutputs& outputs);

} // namespace TypingTests
