#pragma once

#include "platform/ScreenReaderChannel.h"

#include <memory>

class SpeechdClient;

// Announcements for screen reader users: a speech-dispatcher connection of its
// own at message priority, in the voice, rate and pitch the user set up for
// the speech server, so they queue and interrupt alongside the screen reader.
class SpeechdAnnouncer : public platform::ScreenReaderChannel {
public:
    SpeechdAnnouncer();
    ~SpeechdAnnouncer() override;

    void announce(const std::string& text, int priority) override;

    SpeechdClient& client() { return *client_; }

private:
    struct State {
        SpeechdAnnouncer* owner = nullptr;
        bool toldUnavailable = false;
    };
    std::shared_ptr<State> state_;
    std::unique_ptr<SpeechdClient> client_;
};
