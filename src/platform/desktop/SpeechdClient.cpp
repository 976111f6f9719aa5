#include "platform/desktop/SpeechdClient.h"

#include "platform/Uptime.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <libspeechd.h>

namespace {

// Speech-dispatcher's callbacks carry no user data, only the client id of the
// connection, so the clients are found through this table.
std::mutex registryLock;
std::map<std::size_t, SpeechdClient*>& registry() {
    static std::map<std::size_t, SpeechdClient*> clients;
    return clients;
}

void report(std::size_t messageId, std::size_t clientId, platform::SpeechEvent event) {
    std::lock_guard lock(registryLock);
    if (auto it = registry().find(clientId); it != registry().end())
        it->second->dispatchEvent(messageId, event);
}

void onBegin(std::size_t messageId, std::size_t clientId, SPDNotificationType) {
    report(messageId, clientId, platform::SpeechEvent::begin);
}
void onEnd(std::size_t messageId, std::size_t clientId, SPDNotificationType) {
    report(messageId, clientId, platform::SpeechEvent::end);
}
void onCancel(std::size_t messageId, std::size_t clientId, SPDNotificationType) {
    report(messageId, clientId, platform::SpeechEvent::cancel);
}

bool finishes(platform::SpeechEvent event) {
    return event != platform::SpeechEvent::begin;
}

SPDConnection* spd(void* connection) {
    return static_cast<SPDConnection*>(connection);
}

// A server that does not come up is asked again after this long, not at every text.
constexpr double retrySeconds = 5.0;

} // namespace

SpeechdClient::SpeechdClient(std::string connectionName, bool listVoices)
    : connectionName_(std::move(connectionName))
    , listVoices_(listVoices) {
    worker_ = std::thread([this] { run(); });
}

SpeechdClient::~SpeechdClient() {
    {
        std::lock_guard lock(queueLock_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

int SpeechdClient::rateValue(float rate) {
    // 0.5 is the voice's normal rate, 0 and 1 the ends of the scale.
    const double span = rate >= platform::defaultSpeechRate
                            ? platform::maximumSpeechRate - platform::defaultSpeechRate
                            : platform::defaultSpeechRate - platform::minimumSpeechRate;
    const double value = (rate - platform::defaultSpeechRate) / span * 100.0;
    return std::clamp(static_cast<int>(std::lround(value)), -100, 100);
}

int SpeechdClient::pitchValue(float pitch) {
    // A multiplier from 0.5 to 1.5 around the voice's own pitch.
    return std::clamp(static_cast<int>(std::lround((pitch - 1.0) * 200.0)), -100, 100);
}

void SpeechdClient::say(std::string text, std::optional<VoiceSettings> settings, std::uint64_t tag) {
    {
        std::lock_guard lock(queueLock_);
        queue_.push_back({Request::Kind::say, std::move(text), std::move(settings), tag});
    }
    wake_.notify_one();
}

void SpeechdClient::cancel() {
    {
        std::lock_guard lock(queueLock_);
        std::erase_if(queue_, [](const Request& r) { return r.kind == Request::Kind::say; });
        queue_.push_back({Request::Kind::cancel, {}, std::nullopt, 0});
    }
    wake_.notify_one();
}

void SpeechdClient::connectSoon() {
    {
        std::lock_guard lock(queueLock_);
        queue_.push_back({Request::Kind::connect, {}, std::nullopt, 0});
    }
    wake_.notify_one();
}

std::vector<platform::SpeechVoice> SpeechdClient::voices() const {
    std::lock_guard lock(messagesLock_);
    return voices_;
}

std::optional<bool> SpeechdClient::hasVoice(const std::string& identifier) const {
    std::lock_guard lock(messagesLock_);
    if (voices_.empty())
        return std::nullopt;
    return voiceIds_.count(identifier) > 0;
}

bool SpeechdClient::connected() const {
    std::lock_guard lock(messagesLock_);
    return connected_;
}

void SpeechdClient::run() {
    // A server that goes away must not end the program: writes to its socket
    // then fail instead of raising SIGPIPE. Speech-dispatcher's own event
    // thread, started from here, inherits this.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    for (;;) {
        Request request;
        {
            std::unique_lock lock(queueLock_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                break;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        switch (request.kind) {
        case Request::Kind::connect:
            ensureConnected();
            break;
        case Request::Kind::cancel:
            if (connection_)
                spd_cancel(spd(connection_));
            break;
        case Request::Kind::say:
            send(request);
            break;
        }
    }
    disconnect();
}

bool SpeechdClient::ensureConnected() {
    if (connection_)
        return true;
    if (platform::uptime() - lastAttempt_ < retrySeconds)
        return false;

    char* error = nullptr;
    SPDConnection* connection =
        spd_open2("tarvelo", connectionName_.c_str(), nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    std::free(error);
    if (!connection) {
        // Counted from the failure: starting the server may itself take seconds.
        lastAttempt_ = platform::uptime();
        if (onUnavailable)
            onUnavailable();
        return false;
    }
    connection->callback_begin = onBegin;
    connection->callback_end = onEnd;
    connection->callback_cancel = onCancel;
    spd_set_notification_on(connection, SPD_BEGIN);
    spd_set_notification_on(connection, SPD_END);
    spd_set_notification_on(connection, SPD_CANCEL);
    const int clientId = spd_get_client_id(connection);

    std::vector<platform::SpeechVoice> voices;
    if (SPDVoice** list = listVoices_ ? spd_list_synthesis_voices(connection) : nullptr) {
        for (SPDVoice** v = list; *v; ++v) {
            const std::string name = (*v)->name ? (*v)->name : "";
            if (!name.empty())
                voices.push_back({name, name, (*v)->language ? (*v)->language : ""});
        }
        free_spd_voices(list);
    }

    connection_ = connection;
    applied_.reset();
    {
        std::lock_guard lock(registryLock);
        registry()[static_cast<std::size_t>(clientId)] = this;
    }
    std::lock_guard lock(messagesLock_);
    clientId_ = clientId;
    voices_ = std::move(voices);
    voiceIds_.clear();
    for (const auto& v : voices_)
        voiceIds_.insert(v.identifier);
    connected_ = true;
    messages_.clear();
    early_.clear();
    return true;
}

void SpeechdClient::disconnect() {
    if (!connection_)
        return;
    {
        std::lock_guard lock(registryLock);
        if (auto it = registry().find(static_cast<std::size_t>(clientId_));
            it != registry().end() && it->second == this)
            registry().erase(it);
    }
    spd_close(spd(connection_));
    connection_ = nullptr;
    std::lock_guard lock(messagesLock_);
    connected_ = false;
}

void SpeechdClient::apply(const VoiceSettings& settings) {
    spd_set_voice_rate(spd(connection_), settings.rate);
    spd_set_voice_pitch(spd(connection_), settings.pitch);
    // A voice the server no longer has falls back to the voice of the language.
    const bool voiceSet =
        !settings.voice.empty() && spd_set_synthesis_voice(spd(connection_), settings.voice.c_str()) == 0;
    if (!voiceSet && !settings.language.empty() &&
        spd_set_language(spd(connection_), settings.language.c_str()) != 0)
        spd_set_language(spd(connection_), settings.language.substr(0, 2).c_str());
    applied_ = settings;
}

void SpeechdClient::send(const Request& request) {
    if (!ensureConnected()) {
        if (onFailed)
            onFailed(request.tag);
        return;
    }
    if (request.settings && request.settings != applied_)
        apply(*request.settings);
    if (beforeSend)
        beforeSend();
    const int id = spd_say(spd(connection_), SPD_MESSAGE, request.text.c_str());
    if (id < 0) {
        // The server went away; the next text connects again.
        disconnect();
        if (onFailed)
            onFailed(request.tag);
        return;
    }
    // Events that beat the reply are handed on before the message is open for
    // the event thread, in the same locked step: its next event (the end of a
    // short text) can then never overtake them.
    std::lock_guard lock(messagesLock_);
    std::vector<platform::SpeechEvent> early;
    if (auto it = early_.find(static_cast<std::size_t>(id)); it != early_.end()) {
        early = std::move(it->second);
        early_.erase(it);
    }
    if (onEvent)
        for (auto event : early)
            onEvent(request.tag, event);
    if (std::none_of(early.begin(), early.end(), finishes))
        messages_[static_cast<std::size_t>(id)] = request.tag;
}

void SpeechdClient::dispatchEvent(std::size_t messageId, platform::SpeechEvent event) {
    std::uint64_t tag = 0;
    {
        std::lock_guard lock(messagesLock_);
        auto it = messages_.find(messageId);
        if (it == messages_.end()) {
            // The event beat the reply that names its message; keep it for send().
            auto& list = early_[messageId];
            if (list.size() < 8)
                list.push_back(event);
            if (early_.size() > 256)
                early_.erase(early_.begin());
            return;
        }
        tag = it->second;
        if (finishes(event))
            messages_.erase(it);
    }
    if (onEvent)
        onEvent(tag, event);
}
