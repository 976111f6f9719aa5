#pragma once

#include <memory>
#include <string>

namespace platform {

// Handing things to the desktop: a web page or a mail link to the user's
// default programs, a folder to the file manager. Each answers whether the
// desktop took the request, so a caller never reports an open that failed.
class DesktopActions {
public:
    virtual ~DesktopActions() = default;

    virtual bool openURL(const std::string& url) = 0;
    // Shows the folder in the file manager, with the item selected when one is named and can be.
    virtual bool showFolder(const std::string& folder, const std::string& selectItem = {}) = 0;

    // Until the desktop installs its own, every request fails: nothing can open.
    static DesktopActions& current();
    // None puts the failing stand-in back.
    static void install(std::shared_ptr<DesktopActions> actions);
};

} // namespace platform
