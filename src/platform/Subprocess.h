#pragma once

#include <string>
#include <vector>

// Runs another program and waits for it, with nothing of its output kept.
namespace Subprocess {

inline constexpr int couldNotStart = -1;
inline constexpr int timedOut = -2;

// The program at this exact path (never looked up in PATH), with the
// arguments after its own name, standard input, output and error on the null
// device and this process's environment. Its exit status; couldNotStart; or
// timedOut when it ran longer than the limit (it is then killed). A program
// ended by a signal counts as status 128 + the signal's number.
int run(const std::string& program, const std::vector<std::string>& arguments, double timeoutSeconds = 0);

} // namespace Subprocess
