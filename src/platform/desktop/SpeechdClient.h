#pragma once

#include "platform/Dispatch.h"
#include "platform/SpeechEngine.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// One connection to speech-dispatcher, owned by a worker thread of its own:
// connecting (which may start the server) and every request happen there, so
// the main thread never waits on the speech server. Requests are sent in the
// order they were made.
class SpeechdClient {
public:
    // Voice settings sent with an utterance of the program's own voice.
    struct VoiceSettings {
        int rate = 0;  // -100..100
        int pitch = 0; // -100..100
        std::string voice;
        std::string language;
        bool operator==(const VoiceSettings&) const = default;
    };

    // Only the own voice needs the voice list, which is long and slow to fetch.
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
    // Starts connecting now, so that the voice list is there when it is asked for.
    void connectSoon();
    // The server's voices, as last listed; empty until connected.
    std::vector<platform::SpeechVoice> voices() const;
    std::optional<bool> hasVoice(const std::string& identifier) const;
    bool connected() const;

    // The engine's rate and pitch scales mapped onto speech-dispatcher's -100..100.
    static int rateValue(float rate);
    static int pitchValue(float pitch);

    // Called on speech-dispatcher's event thread, or on the worker thread for
    // events that came before their message's id; in order for each message.
    // It must only pass the event on, never call back into this client.
    std::function<void(std::uint64_t tag, platform::SpeechEvent event)> onEvent;
    // Called on the worker thread: a message could not be handed over.
    std::function<void(std::uint64_t tag)> onFailed;
    // Called on the worker thread when connecting failed.
    std::function<void()> onUnavailable;
    // Called on the worker thread right before a message is written to the server.
    std::function<void()> beforeSend;

    // Speech-dispatcher's event thread reports here.
    void dispatchEvent(std::size_t messageId, platform::SpeechEvent event);

private:
    struct Request {
        enum class Kind { say, cancel, connect } kind = Kind::say;
        std::string text;
        std::optional<VoiceSettings> settings;
        std::uint64_t tag = 0;
    };

    void run();
    bool ensureConnected();
    void disconnect();
    void apply(const VoiceSettings& settings);
    void send(const Request& request);

    std::string connectionName_;
    bool listVoices_ = false;
    std::thread worker_;
    mutable std::mutex queueLock_;
    std::condition_variable wake_;
    std::deque<Request> queue_;
    bool stopping_ = false;

    // Worker thread only.
    void* connection_ = nullptr; // the SPDConnection, kept out of this header
    std::optional<VoiceSettings> applied_;
    double lastAttempt_ = -1e9;

    // Guards the message ids in flight, events that came before their id was
    // known, and the voice list. Never held while talking to the server: its
    // event thread must stay free to deliver replies.
    mutable std::mutex messagesLock_;
    std::map<std::size_t, std::uint64_t> messages_;
    std::map<std::size_t, std::vector<platform::SpeechEvent>> early_;
    std::vector<platform::SpeechVoice> voices_;
    std::set<std::string> voiceIds_;
    int clientId_ = -1;
    bool connected_ = false;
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
