#pragma once

#include "platform/ScreenReaderChannel.h"

#include <memory>

class SpeechdClient;

// Announcements for screen reader users when the accessibility bus cannot
// carry them: a speech-dispatcher connection of its own, in the voice, rate
// and pitch the user set up for the speech server. Its speech stops with the
// program's Stop Speaking and with any key the program sees; a high priority
// announcement cuts off the one before.
class SpeechdAnnouncer : public platform::ScreenReaderChannel {
public:
    SpeechdAnnouncer();
    ~SpeechdAnnouncer() override;

    void announce(const std::string& text, int priority) override;
    void stop() override;

    SpeechdClient& client() { return *client_; }

private:
    struct State {
        SpeechdAnnouncer* owner = nullptr;
        bool toldUnavailable = false;
    };
    std::shared_ptr<State> state_;
    std::unique_ptr<SpeechdClient> client_;
};
