#pragma once

#include "ui/ListItem.h"
#include "ui/MainWindow.h"
#include "ui/Screen.h"

#include <functional>
#include <memory>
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

// "Back": leaves the list it stands in.
inline ListItem backRow(std::weak_ptr<Screen> list) {
    return row("Back", [list = std::move(list)] {
        if (auto self = list.lock(); self && self->window)
            self->window->pop();
    });
}

} // namespace ShellRows
