#include "platform/desktop/SpeechdAnnouncer.h"

#include "platform/Dispatch.h"
#include "platform/desktop/SpeechdClient.h"

SpeechdAnnouncer::SpeechdAnnouncer()
    : state_(std::make_shared<State>())
    , client_(std::make_unique<SpeechdClient>("announcements", false)) {
    state_->owner = this;
    std::weak_ptr<State> weak = state_;
    client_->onUnavailable = [weak] {
        Dispatch::toMain([weak] {
            auto state = weak.lock();
            if (!state || state->toldUnavailable)
                return;
            state->toldUnavailable = true;
            if (state->owner->onUnavailable)
                state->owner->onUnavailable();
        });
    };
}

SpeechdAnnouncer::~SpeechdAnnouncer() {
    client_.reset();
    state_->owner = nullptr;
}

void SpeechdAnnouncer::announce(const std::string& text, int priority) {
    if (priority >= highPriority)
        client_->cancel();
    client_->say(text, std::nullopt, 0);
}
