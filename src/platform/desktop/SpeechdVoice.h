#pragma once

#include "platform/SpeechEngine.h"

#include <cstdint>
#include <memory>

class SpeechdClient;

// The program's own voice through speech-dispatcher: the user's rate, pitch and
// voice from the settings, and the speaking state from the server's begin, end
// and cancel events, which are handed to the main thread.
class SpeechdVoice : public platform::SpeechEngine {
public:
    SpeechdVoice();
    ~SpeechdVoice() override;

    void speak(const platform::Utterance& utterance) override;
    void stop() override;
    bool isSpeaking() const override;
    std::vector<platform::SpeechVoice> voices() override;
    std::optional<bool> hasVoice(const std::string& identifier) override;

    SpeechdClient& client() { return *client_; }

private:
    // Main-thread state, shared with the callbacks so they can tell when the voice is gone.
    struct State {
        SpeechdVoice* owner = nullptr;
        std::uint64_t epoch = 1; // raised by every stop; older messages no longer count
        int outstanding = 0;
        bool toldUnavailable = false;
    };

    std::shared_ptr<State> state_;
    std::unique_ptr<SpeechdClient> client_;
};
