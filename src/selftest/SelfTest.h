#pragma once

#include <cstdint>

// The built-in self-test: runs every suite offline and silently in a scratch
// data folder, prints one line per check and returns the process exit code.
class SelfTest {
public:
    std::int32_t run();
};
