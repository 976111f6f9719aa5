#include "platform/KernelRelease.h"

#include <sys/utsname.h>

namespace platform {

std::string paddedRelease(std::string_view release, int numbers) {
    // The version is the leading run of digits and dots, without a dot at its end.
    std::size_t end = 0;
    while (end < release.size() && ((release[end] >= '0' && release[end] <= '9') || release[end] == '.'))
        ++end;
    while (end > 0 && release[end - 1] == '.')
        --end;
    std::string version(release.substr(0, end));
    if (version.empty())
        version = "0";
    int have = 1;
    for (char c : version)
        have += c == '.';
    for (; have < numbers; ++have)
        version += ".0";
    return version + std::string(release.substr(end));
}

std::string kernelRelease(int numbers) {
    struct utsname name {};
    if (uname(&name) != 0)
        return paddedRelease("", numbers);
    return paddedRelease(name.release, numbers);
}

} // namespace platform
