#include "selftest/TypingTests.h"

namespace TypingTests {

void run(SelfTester& t) {
    guidance(t);
}

std::vector<std::string> says(const TypingOutputs& outputs) {
    std::vector<std::string> out;
    for (const auto& event : outputs)
        if (event.isSay())
            out.push_back(event.text);
    return out;
}

std::vector<std::string> sounds(const TypingOutputs& outputs) {
    std::vector<std::string> out;
    for (const auto& event : outputs)
        if (event.isSound())
            out.push_back(event.text);
    return out;
}

} // namespace TypingTests
