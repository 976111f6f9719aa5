/*
 * Keeps the one process-wide desktop handler, which refuses every request until install() puts
 * another in its place.
 */
#include "platform/DesktopActions.h"

namespace platform {

namespace {

class NoDesktop : public DesktopActions {
public:
    bool openURL(const std::string&) override { return false; }
    bool showFolder(const std::string&, const std::string&) override { return false; }
};

std::shared_ptr<DesktopActions>& slot() {
    static std::shared_ptr<DesktopActions> installed = std::make_shared<NoDesktop>();
    return installed;
}

} // namespace

// The reference shares no ownership: a later install() may destroy the object behind it, so fetch
// it anew for each use.
DesktopActions& DesktopActions::current() {
    return *slot();
}

void DesktopActions::install(std::shared_ptr<DesktopActions> actions) {
    slot() = actions ? std::move(actions) : std::make_shared<NoDesktop>();
}

} // namespace platform
