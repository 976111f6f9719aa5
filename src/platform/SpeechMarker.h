#pragma once

#include <functional>
#include <optional>

namespace platform {

// A silent message queued at the speech server behind everything the screen
// reader has handed it, at the screen reader's own priority: when its turn
// comes, what was queued before it has been said or cut off.
class SpeechMarker {
public:
    virtual ~SpeechMarker() = default;
    // `reached` runs once, on the main thread, with the uptime moment the
    // marker's turn came; with nothing when the server did not take it.
    virtual void post(std::function<void(std::optional<double>)> reached) = 0;
};

} // namespace platform
