#include "platform/desktop/SpeechdVoice.h"

#include "platform/Dispatch.h"
#include "platform/desktop/SpeechdClient.h"

SpeechdVoice::SpeechdVoice()
    : state_(std::make_shared<State>())
    , client_(std::make_unique<SpeechdClient>("voice", true)) {
    state_->owner = this;
    std::weak_ptr<State> weak = state_;
    client_->onEvent = [weak](std::uint64_t tag, platform::SpeechEvent event) {
        Dispatch::toMain([weak, tag, event] {
            auto state = weak.lock();
            if (!state)
                return;
            if (event != platform::SpeechEvent::begin && tag == state->epoch && state->outstanding > 0)
                --state->outstanding;
            if (state->owner->onEvent)
                state->owner->onEvent(event);
        });
    };
    client_->onFailed = [weak](std::uint64_t tag) {
        Dispatch::toMain([weak, tag] {
            auto state = weak.lock();
            if (state && tag == state->epoch && state->outstanding > 0)
                --state->outstanding;
        });
    };
    reportUnavailableOnce(*client_, weak);
}

SpeechdVoice::~SpeechdVoice() {
    // The client's threads end first, then the state the callbacks look at.
    client_.reset();
    state_->owner = nullptr;
}

void SpeechdVoice::speak(const platform::Utterance& u) {
    ++state_->outstanding;
    client_->say(u.text,
                 SpeechdClient::VoiceSettings{SpeechdClient::rateValue(u.rate),
                                              SpeechdClient::pitchValue(u.pitch), u.voice, u.language},
                 state_->epoch);
}

void SpeechdVoice::stop() {
    ++state_->epoch;
    state_->outstanding = 0;
    client_->cancel();
}

bool SpeechdVoice::isSpeaking() const {
    return state_->outstanding > 0;
}

std::vector<platform::SpeechVoice> SpeechdVoice::voices() {
    if (!client_->connected())
        client_->connectSoon();
    return client_->voices();
}

std::optional<bool> SpeechdVoice::hasVoice(const std::string& identifier) {
    return client_->hasVoice(identifier);
}
