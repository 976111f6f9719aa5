#pragma once

#include "platform/Dispatch.h"
#include "platform/SpeechEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One connection to speech-dispatcher, owned by a worker thread of its own:
// connecting (which may start the server) and every request happen there, so
// the main thread never waits on the speech server. Requests are sent in the
// order they were made.
//
// The speech library waits for every answer without a time limit, so each call
// into it is watched: a server that leaves a request unanswered for
// answerSeconds counts as not answering. Its connection is cut, the texts
// waiting for it are given up, onUnavailable is called and the client tries
// again in the background, a little less often each time. Nothing here ever
// waits for the server without a bound, the destructor included.
class SpeechdClient {
public:
    // Voice settings sent with an utterance of the program's own voice.
    struct VoiceSettings {
        int rate = 0;  // -100..100
        int pitch = 0; // -100..100
        std::string voice;
        std::string language;
        std::optional<int> volume; // -100..100; the server's own volume when not set
        bool operator==(const VoiceSettings&) const = default;
    };

    // An answer that takes longer than this means the server is not answering.
    static constexpr double answerSeconds = 2.0;
    // Connecting may first start the server, which takes a moment of its own.
    static constexpr double connectSeconds = 5.0;
    // The voice list of a large synthesizer runs to thousands of lines.
    static constexpr double listSeconds = 20.0;

    // Only the own voice needs the voice list (listVoices() does nothing otherwise).
    SpeechdClient(std::string connectionName, bool listVoices);
    ~SpeechdClient();
    SpeechdClient(const SpeechdClient&) = delete;
    SpeechdClient& operator=(const SpeechdClient&) = delete;

    // Queues a message; `tag` comes back with its events. Without settings the
    // message is said in the voice the user set up for speech-dispatcher.
    void say(std::string text, std::optional<VoiceSettings> settings, std::uint64_t tag);
    // Drops the requests not sent yet, stops the message being said and
    // discards the ones queued in the server.
    void cancel();
    // Starts connecting now, so the first text does not wait for it.
    void connectSoon();
    // Reads the server's voices once, on a connection of its own in the
    // background, so speech never waits for the (long) list; onVoicesListed
    // tells when it is there. Asking again while it is read does nothing.
    void listVoices();
    // The server's voices, as listed; empty until then.
    std::vector<platform::SpeechVoice> voices() const;
    bool voicesListed() const;
    // Whether the server has the voice; nullopt until the voices are listed.
    std::optional<bool> hasVoice(const std::string& identifier) const;
    bool connected() const;

    // The engine's rate and pitch scales mapped onto speech-dispatcher's -100..100.
    static int rateValue(float rate);
    static int pitchValue(float pitch);

    // Called on speech-dispatcher's event thread, or on the worker thread for
    // events that came before their message's id; in order for each message.
    // It must only pass the event on, never call back into this client.
    std::function<void(std::uint64_t tag, platform::SpeechEvent event)> onEvent;
    // Called on a worker thread: a message could not be handed over, or was
    // given up because the server did not answer.
    std::function<void(std::uint64_t tag)> onFailed;
    // Called on a worker thread when connecting failed or the server stopped answering.
    std::function<void()> onUnavailable;
    // Called on the worker thread right before a message is written to the server.
    std::function<void()> beforeSend;
    // Called on the worker thread once the server has taken a message, before
    // any of that message's events are handed on.
    std::function<void(std::uint64_t tag)> onQueued;
    // Called on a worker thread once the voices have been listed.
    std::function<void()> onVoicesListed;

    struct Core; // shared with the threads, which may outlive the client

private:
    std::shared_ptr<Core> core_;
};

// Hands a client's failure to connect to its owner on the main thread, once:
// the user hears it the first time, not at every retry. State holds the owner
// (null once it is gone) and the toldUnavailable flag.
template <class State>
void reportUnavailableOnce(SpeechdClient& client, std::weak_ptr<State> weak) {
    client.onUnavailable = [weak] {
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
