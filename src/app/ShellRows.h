#pragma once

#include "ui/ListItem.h"

#include <functional>
#include <string>
#include <utility>

// Rows of the shell's lists, named by what they hold.
namespace ShellRows {

inline ListItem row(std::string label, std::function<void()> action, bool gapBefore = false) {
    ListItem item;
    item.label = std::move(label);
    item.action = std::move(action);
    item.gapBefore = gapBefore;
    return item;
}

} // namespace ShellRows
