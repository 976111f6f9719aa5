#pragma once

#include "platform/DesktopActions.h"

namespace platform {

// Opens through the desktop's own handlers (xdg-open behind QDesktopServices);
// a folder with an item to select goes to the file manager's D-Bus interface first.
class QtDesktopActions : public DesktopActions {
public:
    bool openURL(const std::string& url) override;
    bool showFolder(const std::string& folder, const std::string& selectItem = {}) override;
};

} // namespace platform
