#include "platform/KernelRelease.h"

#include <sys/utsname.h>

namespace platform {

std::string releaseNumbers(std::string_view release, int numbers) {
    std::string out;
    std::size_t at = 0;
    for (int n = 0; n < numbers; ++n) {
        // The next number, while the version's run of digits and dots lasts; a missing one reads 0.
        std::size_t end = at;
        while (end < release.size() && release[end] >= '0' && release[end] <= '9')
            ++end;
        const std::string_view number = release.substr(at, end - at);
        if (n > 0)
            out += '.';
        out += number.empty() ? std::string_view("0") : number;
        at = end < release.size() && release[end] == '.' && !number.empty() ? end + 1 : release.size();
    }
    return out;
}

std::string kernelRelease(int numbers) {
    struct utsname name {};
    if (uname(&name) != 0)
        return releaseNumbers("", numbers);
    return releaseNumbers(name.release, numbers);
}

} // namespace platform
