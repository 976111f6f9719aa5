/*
 * Hands announcements to a speech client's queue and returns without waiting for the server.
 */
#include "platform/desktop/SpeechdAnnouncer.h"

#include "platform/desktop/SpeechdClient.h"

SpeechdAnnouncer::SpeechdAnnouncer()
    : state_(std::make_shared<State>())
    , client_(std::make_unique<SpeechdClient>("announcements", false)) {
    state_->owner = this;
    reportUnavailableOnce(*client_, std::weak_ptr<State>(state_));
}

SpeechdAnnouncer::~SpeechdAnnouncer() {
    // The client goes first: once its destructor returns, its threads make no more callbacks that
    // could need the owner.
    client_.reset();
    state_->owner = nullptr;
}

void SpeechdAnnouncer::announce(const std::string& text, int priority) {
    if (priority >= highPriority)
        client_->cancel();
    client_->say(text, std::nullopt, 0);
}

void SpeechdAnnouncer::stop() {
    client_->cancel();
}
