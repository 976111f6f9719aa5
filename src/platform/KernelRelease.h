#pragma once

#include <string>
#include <string_view>

namespace platform {

// The running kernel's version as exactly `numbers` numbers joined by dots
// ("6.1.0" from uname's "6.1.0-18-amd64"). The build suffix is left out: it
// says nothing about the system that a report needs, and a custom one can
// name the machine.
std::string kernelRelease(int numbers);

// The same for any release text: "6.8-rc1" with 3 gives "6.8.0", "4.19.0.1-x" gives "4.19.0".
std::string releaseNumbers(std::string_view release, int numbers);

} // namespace platform
