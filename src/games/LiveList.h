#pragma once

#include "ui/ListScreen.h"

// A list whose rows are built again each time it is shown, so the counts it
// shows are fresh when the user comes back to it from a screen that changed them.
class LiveList : public ListScreen {
public:
    using ListScreen::ListScreen;

    void didAppear() override;
};
