#pragma once

#include "ui/ListScreen.h"

// The journal's menu: New Entry, Recent Entries, All Entries, Back. Its
// heading counts the entries again each time it is shown.
class JournalMenuScreen : public ListScreen {
public:
    JournalMenuScreen();

    // "Vantrel's Journal (12 entries)".
    static std::string heading();

    void didAppear() override;
    void cancel() override;
};
