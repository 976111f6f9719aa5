#pragma once

#include "platform/SpeechEngine.h"

#include <cstdint>
#include <memory>

class SpeechdClient;

// The program's own voice through speech-dispatcher: the user's rate, pitch and
// voice from the settings, and the speaking state from the server's begin, end
// and cancel events, which are handed to the main thread. A server that takes
// texts and never begins one (it cannot open the sound device) is told apart
// from one that cannot be reached: onSilent, not onUnavailable.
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

    // A text the server has taken but not begun to say after this long, while
    // nothing else is being said, means it has no sound.
    static constexpr double silentSeconds = 4.0;

private:
    // Main-thread state, shared with the callbacks so they can tell when the voice is gone.
    struct State {
        SpeechdVoice* owner = nullptr;
        std::uint64_t epoch = 1; // raised by every stop; older messages no longer count
        int outstanding = 0;
        bool toldUnavailable = false;
        // Whether texts are heard: messages the server has taken, how many of
        // them had been taken at the latest begin, and a begin not ended yet.
        std::uint64_t queued = 0;
        std::uint64_t begunThrough = 0;
        bool sounding = false;
        bool toldSilent = false;
    };

    std::shared_ptr<State> state_;
    std::unique_ptr<SpeechdClient> client_;
};
