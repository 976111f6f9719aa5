#pragma once

#include <functional>

// The navigation shell's one-shot actions.
namespace Shell {

// The spoken goodbye that ends every quit; done runs once when it ends.
void goodbye(std::function<void()> done);
// How long the goodbye waits: the logo's length and a little, within 1.5 to 8 seconds.
double goodbyeSeconds();

} // namespace Shell
