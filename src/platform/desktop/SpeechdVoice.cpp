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
            // The server answers and speaks again: a later outage is told anew.
            if (event == platform::SpeechEvent::begin) {
                state->toldUnavailable = false;
                state->toldSilent = false;
                state->begunThrough = state->queued;
            }
            state->sounding = event == platform::SpeechEvent::begin;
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
    client_->onQueued = [weak](std::uint64_t tag) {
        Dispatch::toMain([weak, tag] {
            auto state = weak.lock();
            if (!state || tag != state->epoch)
                return;
            const std::uint64_t mark = ++state->queued;
            // Only the latest text is watched: one that follows (or a stop) starts its own wait.
            Dispatch::after(silentSeconds, [weak, tag, mark] {
                auto state = weak.lock();
                if (!state || !state->owner || tag != state->epoch || mark != state->queued)
                    return;
                if (state->sounding || state->begunThrough >= mark || state->toldSilent ||
                    state->toldUnavailable)
                    return;
                state->toldSilent = true;
                if (state->owner->onSilent)
                    state->owner->onSilent();
            });
        });
    };
    reportUnavailableOnce(*client_, weak);
    client_->onVoicesListed = [weak] {
        Dispatch::toMain([weak] {
            if (auto state = weak.lock(); state && state->owner->onVoicesListed)
                state->owner->onVoicesListed();
        });
    };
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
                                              SpeechdClient::pitchValue(u.pitch), u.voice, u.language,
                                              std::nullopt},
                 state_->epoch);
}

void SpeechdVoice::stop() {
    ++state_->epoch;
    state_->outstanding = 0;
    state_->sounding = false;
    client_->cancel();
}

bool SpeechdVoice::isSpeaking() const {
    return state_->outstanding > 0;
}

std::vector<platform::SpeechVoice> SpeechdVoice::voices() {
    // Read in the background when first asked for; onVoicesListed tells when.
    client_->listVoices();
    return client_->voices();
}

std::optional<bool> SpeechdVoice::hasVoice(const std::string& identifier) {
    // Until the list is there the voice is passed on as chosen; the server
    // falls back to the language's voice when it lacks it.
    client_->listVoices();
    return client_->hasVoice(identifier);
}
