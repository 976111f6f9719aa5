#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// One row of a list screen. Written with designated initialisers:
//   ListItem{.label = "Games", .action = [] { ... }}
struct ListItem {
    std::string label = {};
    std::function<void()> action = {};             // run when the row is chosen
    std::function<void(std::int64_t)> adjust = {}; // run with -1 or +1 on Left or Right
    bool gapBefore = false;                        // extra space above the row
    std::optional<std::string> hint = {};          // the row's help text
};
