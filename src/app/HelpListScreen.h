#pragma once

#include "ui/ListScreen.h"

#include <functional>

// The Help Topics list; it says when it leaves the stack, so the help command knows help is closed.
class HelpListScreen : public ListScreen {
public:
    using ListScreen::ListScreen;

    std::function<void()> onClose;

    void didClose() override;
};
