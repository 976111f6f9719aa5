#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Announcements handed to the screen reader the user runs. A high priority
// announcement cuts off the announcements still queued; a medium one waits.
class ScreenReaderChannel {
public:
    static constexpr int mediumPriority = 50;
    static constexpr int highPriority = 90;

    virtual ~ScreenReaderChannel() = default;
    virtual void announce(const std::string& text, int priority) = 0;
    // The arrival at a list: its heading, the row that has just become the
    // selected one and its position, all as `whole`. A screen reader that
    // reads that row itself, as focus, hears `before`, then its own reading
    // of the row, then `after`, so the row is heard once.
    virtual void announceAround(const std::string& before, const std::string& after, const std::string& whole,
                                int priority) {
        (void)before;
        (void)after;
        announce(whole, priority);
    }
    // True when the screen reader never cuts its own speech for a new text
    // (Orca 43): an interrupting text then leaves what was gathered to be said
    // first instead of dropping it, so nothing is lost; the user's key has
    // already cut off what was being said.
    virtual bool keepsGathered() const { return false; }
    // Silences what the program itself still says (the screen reader's own
    // speech stops with its own keys).
    virtual void stop() {}
    // Calls `heard` once, on the main thread, when everything announced so
    // far has been spoken or cut off, with the uptime moment it ended. While
    // that cannot be seen it calls it after `fallback` seconds. False when
    // this channel cannot tell at all; then nothing is called.
    virtual bool whenSpoken(double fallback, std::function<void(double)> heard) {
        (void)fallback;
        (void)heard;
        return false;
    }
    // The rate the screen reader speaks at, on speech-dispatcher's scale
    // (-100 to 100, 0 the voice's normal rate), when known.
    virtual std::optional<int> speechRate() const { return std::nullopt; }

    // Once, on the main thread, when announcements cannot be delivered at all.
    std::function<void()> onUnavailable;
    // Set by the speaker: hands over at once the texts it is still gathering,
    // for a moment when they must reach the screen reader before what follows.
    std::function<void()> flushGathered;
};

} // namespace platform
