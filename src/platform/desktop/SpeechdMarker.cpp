/*
 * Times a silent message's turn at the speech server: post() files a callback under a new tag, the
 * client reports that tag from its own threads, and reach() runs the callback on the main thread,
 * with no time if the message failed.
 */
#include "platform/desktop/SpeechdMarker.h"

#include "platform/Dispatch.h"
#include "platform/Uptime.h"
#include "platform/desktop/SpeechdClient.h"

void SpeechdMarker::State::reach(std::uint64_t tag, std::optional<double> at) {
    auto it = waiting.find(tag);
    if (it == waiting.end())
        return;
    auto reached = std::move(it->second);
    // Erased before the call, so later events of the same tag find nothing and the callback runs
    // at most once.
    waiting.erase(it);
    if (reached)
        reached(at);
}

SpeechdMarker::SpeechdMarker()
    : state_(std::make_shared<State>())
    , client_(std::make_unique<SpeechdClient>("marker", false)) {
    std::weak_ptr<State> weak = state_;
    client_->onEvent = [weak](std::uint64_t tag, platform::SpeechEvent) {
        // Its first event is the moment its turn came; the clock is read here,
        // on the server's event thread, not when the main thread gets to it.
        const double at = platform::uptime();
        Dispatch::toMain([weak, tag, at] {
            if (auto state = weak.lock())
                state->reach(tag, at);
        });
    };
    client_->onFailed = [weak](std::uint64_t tag) {
        Dispatch::toMain([weak, tag] {
            if (auto state = weak.lock())
                state->reach(tag, std::nullopt);
        });
    };
    client_->connectSoon();
}

SpeechdMarker::~SpeechdMarker() {
    client_.reset();
}

void SpeechdMarker::post(std::function<void(std::optional<double>)> reached) {
    // The map has no lock and reach() changes it on the main thread, so post() belongs there too.
    const std::uint64_t tag = ++state_->next;
    state_->waiting[tag] = std::move(reached);
    SpeechdClient::VoiceSettings silent;
    silent.rate = 100;
    silent.volume = -100;
    client_->say(" ", silent, tag);
}
