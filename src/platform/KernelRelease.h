#pragma once

#include <string>
#include <string_view>

namespace platform {

// The running kernel's release as uname(2) gives it ("6.1.0-18-amd64"), its
// leading version padded with ".0" to at least `numbers` numbers.
std::string kernelRelease(int numbers);

// The same padding for any release text: "6.8-rc1" with 3 gives "6.8.0-rc1".
std::string paddedRelease(std::string_view release, int numbers);

} // namespace platform
