#include "platform/desktop/SpeechdClient.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <libspeechd.h>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration after(double seconds) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// A server that could not be reached is tried again after this long, then
// twice as long each time, up to a minute.
constexpr double firstRetry = 5.0;
constexpr double longestRetry = 60.0;
// A call whose connection was cut and that still has not come back after this
// long is left behind (the library can miss the wake-up of a broken socket).
constexpr double graceSeconds = 1.0;
// How long the destructor waits for its worker before leaving it behind.
constexpr double leaveSeconds = 0.5;

bool finishes(platform::SpeechEvent event) {
    return event != platform::SpeechEvent::begin;
}

// A server that goes away must not end the program: writes to its socket
// then fail instead of raising SIGPIPE. Speech-dispatcher's own event thread,
// started from the thread that connects, inherits this.
void blockBrokenPipes() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// Closing a connection cancels the library's event thread; the cancellation
// must wait until that thread is back in the library, never land in our code
// while it holds a lock.
class NoCancellation {
public:
    NoCancellation() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &old_); }
    ~NoCancellation() { pthread_setcancelstate(old_, nullptr); }
    NoCancellation(const NoCancellation&) = delete;
    NoCancellation& operator=(const NoCancellation&) = delete;

private:
    int old_ = 0;
};

} // namespace

struct SpeechdClient::Core : std::enable_shared_from_this<SpeechdClient::Core> {
    struct Request {
        enum class Kind { say, cancel, connect } kind = Kind::say;
        std::string text;
        std::optional<VoiceSettings> settings;
        std::uint64_t tag = 0;
    };

    // A connection, as the worker that made it holds it.
    struct Session {
        SPDConnection* connection = nullptr;
        // Our own duplicate of its socket: cutting the connection through it
        // can never hit a descriptor the library closed and the process reused.
        int fd = -1;
        int clientId = -1;
        std::uint64_t token = 0;
        std::optional<VoiceSettings> applied;
    };

    // A call into the library, watched by the monitor.
    struct Call {
        int fd = -1; // the connection's socket, or -1 while connecting
        Clock::time_point deadline;
        std::uint64_t generation = 0;     // of the worker making it; 0 for the voice list
        std::optional<std::uint64_t> tag; // the text it hands over, given up when it hangs
        bool cut = false;
        bool stuck = false;   // a connect left hanging, counted in stuckConnects
        bool givenUp = false; // the monitor gave its text up
        Clock::time_point cutAt;
    };

    // How a watched call ended.
    struct Outcome {
        bool inTime = true;   // answered, and the worker is still the current one
        bool givenUp = false; // its text was given up by the monitor
    };

    Core(std::string name, bool listVoices)
        : connectionName(std::move(name))
        , mayListVoices(listVoices) {}

    const std::string connectionName;
    const bool mayListVoices;

    std::mutex ownerLock;
    SpeechdClient* owner = nullptr;

    // Guards everything below up to messagesLock. Never held while calling the library.
    mutable std::mutex lock;
    std::condition_variable wake;    // the worker: a request, a retry that is due, stopping
    std::condition_variable watched; // the monitor: calls started or ended, stopping
    std::condition_variable left;    // the destructor: the worker ended
    std::deque<Request> queue;
    bool stopping = false;
    std::uint64_t generation = 0;
    bool workerRunning = false;
    std::thread worker;
    std::thread monitor;
    std::map<std::uint64_t, Call> calls;
    std::uint64_t nextCall = 0;
    int stuckConnects = 0;
    bool reconnecting = false;
    Clock::time_point retryAt{};
    double retryDelay = firstRetry;
    bool listing = false;
    Clock::time_point listRetryAt{};
    std::uint64_t nextToken = 0;

    // Guards the message ids in flight, events that came before their id was
    // known, and the voice list. Never held while talking to the server: its
    // event thread must stay free to deliver replies.
    mutable std::mutex messagesLock;
    std::map<std::size_t, std::uint64_t> messages;
    std::map<std::size_t, std::vector<platform::SpeechEvent>> early;
    std::vector<platform::SpeechVoice> voices;
    std::set<std::string> voiceIds;
    bool listed = false;
    bool connected = false;
    std::uint64_t currentToken = 0; // the session whose events count

    template <class F>
    void withOwner(F&& f) {
        std::lock_guard guard(ownerLock);
        if (owner)
            f(*owner);
    }

    void failed(std::uint64_t tag) {
        withOwner([tag](SpeechdClient& c) {
            if (c.onFailed)
                c.onFailed(tag);
        });
    }

    void unavailable() {
        withOwner([](SpeechdClient& c) {
            if (c.onUnavailable)
                c.onUnavailable();
        });
    }

    void push(Request request) {
        {
            std::lock_guard guard(lock);
            if (request.kind == Request::Kind::cancel)
                std::erase_if(queue, [](const Request& r) { return r.kind == Request::Kind::say; });
            queue.push_back(std::move(request));
        }
        wake.notify_all();
    }

    // Lock held.
    void startWorker() {
        const std::uint64_t gen = ++generation;
        workerRunning = true;
        if (worker.joinable())
            worker.detach(); // left behind inside the library; it ends by itself if it ever returns
        worker = std::thread([self = shared_from_this(), gen] { self->run(gen); });
    }

    void start() {
        std::lock_guard guard(lock);
        startWorker();
        monitor = std::thread([self = shared_from_this()] { self->watch(); });
    }

    void stop() {
        std::unique_lock guard(lock);
        stopping = true;
        // Whatever is waiting for the server now stops waiting.
        for (auto& [id, call] : calls)
            if (!call.cut && call.fd >= 0) {
                call.cut = true;
                ::shutdown(call.fd, SHUT_RDWR);
            }
        wake.notify_all();
        watched.notify_all();
        const bool ended = left.wait_for(guard, after(leaveSeconds), [this] { return !workerRunning; });
        std::thread w = std::move(worker);
        std::thread m = std::move(monitor);
        guard.unlock();
        if (w.joinable()) {
            if (ended)
                w.join();
            else
                w.detach();
        }
        if (m.joinable())
            m.join();
    }

    // --- Watched calls ------------------------------------------------------------

    std::uint64_t begin(int fd, double limit, std::uint64_t gen, std::optional<std::uint64_t> tag = {}) {
        std::lock_guard guard(lock);
        const std::uint64_t id = ++nextCall;
        calls[id] = Call{fd, Clock::now() + after(limit), gen, tag, false, false, false, {}};
        watched.notify_all();
        return id;
    }

    Outcome end(std::uint64_t id, std::uint64_t gen) {
        std::lock_guard guard(lock);
        Outcome outcome;
        auto it = calls.find(id);
        bool cut = it == calls.end() || it->second.cut;
        if (it != calls.end()) {
            outcome.givenUp = it->second.givenUp;
            if (it->second.stuck)
                --stuckConnects;
            calls.erase(it);
        }
        watched.notify_all();
        outcome.inTime = !cut && (gen == 0 || gen == generation) && !stopping;
        return outcome;
    }

    template <class F>
    Outcome watchedCall(Session& s, std::uint64_t gen, double limit, F&& work,
                        std::optional<std::uint64_t> tag = {}) {
        const std::uint64_t id = begin(s.fd, limit, gen, tag);
        work();
        return end(id, gen);
    }

    template <class F>
    bool call(Session& s, std::uint64_t gen, double limit, F&& work) {
        return watchedCall(s, gen, limit, std::forward<F>(work)).inTime;
    }

    // The monitor: cuts calls the server leaves unanswered.
    void watch() {
        std::unique_lock guard(lock);
        while (!stopping) {
            std::optional<Clock::time_point> next;
            std::uint64_t due = 0;
            for (const auto& [id, c] : calls) {
                std::optional<Clock::time_point> at;
                if (!c.cut)
                    at = c.deadline;
                else if (c.generation != 0 && c.generation == generation && c.fd >= 0)
                    at = c.cutAt + after(graceSeconds);
                if (at && (!next || *at < *next)) {
                    next = at;
                    due = id;
                }
            }
            if (!next) {
                watched.wait(guard);
                continue;
            }
            if (Clock::now() < *next) {
                watched.wait_until(guard, *next);
                continue;
            }
            Call& c = calls[due];
            std::vector<std::uint64_t> givenUp;
            bool tell = false;
            if (!c.cut) {
                c.cut = true;
                c.cutAt = Clock::now();
                if (c.fd >= 0)
                    ::shutdown(c.fd, SHUT_RDWR);
                if (c.generation != 0) {
                    // The server is not answering: the texts waiting behind
                    // the request would come far too late. The one that hung
                    // is given up here, since its call may never come back.
                    if (c.tag) {
                        givenUp.push_back(*c.tag);
                        c.givenUp = true;
                    }
                    for (const auto& r : queue)
                        if (r.kind == Request::Kind::say)
                            givenUp.push_back(r.tag);
                    std::erase_if(queue, [](const Request& r) { return r.kind != Request::Kind::connect; });
                    tell = true;
                    if (c.fd < 0 && c.generation == generation) {
                        // Stuck inside the library's connect: a new worker takes over.
                        ++stuckConnects;
                        c.stuck = true;
                        leaveWorkerBehind();
                    }
                }
            } else {
                // Cut but never back: the library missed the broken socket's wake-up.
                leaveWorkerBehind();
            }
            guard.unlock();
            for (auto tag : givenUp)
                failed(tag);
            if (tell)
                unavailable();
            guard.lock();
        }
    }

    // Lock held. The current worker is stuck in the library; a fresh one serves
    // the requests from now on and connects again when it is time.
    void leaveWorkerBehind() {
        {
            std::lock_guard messagesGuard(messagesLock);
            connected = false;
            currentToken = 0;
        }
        reconnecting = true;
        retryAt = Clock::now() + after(retryDelay);
        retryDelay = std::min(retryDelay * 2, longestRetry);
        startWorker();
    }

    // --- The worker -----------------------------------------------------------------

    void run(std::uint64_t gen) {
        blockBrokenPipes();
        Session s;
        for (;;) {
            Request request;
            {
                std::unique_lock guard(lock);
                bool leave = false;
                for (;;) {
                    if (stopping || gen != generation) {
                        leave = true;
                        break;
                    }
                    if (!queue.empty()) {
                        request = std::move(queue.front());
                        queue.pop_front();
                        break;
                    }
                    // After trouble the server is tried again in the background.
                    if (!s.connection && reconnecting) {
                        if (Clock::now() >= retryAt) {
                            request.kind = Request::Kind::connect;
                            break;
                        }
                        wake.wait_until(guard, retryAt);
                        continue;
                    }
                    wake.wait(guard);
                }
                if (leave)
                    break;
            }
            switch (request.kind) {
            case Request::Kind::connect:
                connect(s, gen);
                break;
            case Request::Kind::cancel:
                if (s.connection && !call(s, gen, answerSeconds, [&] { spd_cancel(s.connection); }))
                    disconnect(s, gen, true);
                break;
            case Request::Kind::say:
                send(request, s, gen);
                break;
            }
        }
        disconnect(s, gen, false);
        std::lock_guard guard(lock);
        if (gen == generation) {
            workerRunning = false;
            left.notify_all();
        }
    }

    // After a failure: try again later, a little later each time.
    void troubled(bool tell) {
        {
            std::lock_guard guard(lock);
            reconnecting = true;
            retryAt = Clock::now() + after(retryDelay);
            retryDelay = std::min(retryDelay * 2, longestRetry);
        }
        wake.notify_all();
        if (tell)
            unavailable();
    }

    // With a text waiting for the connection, `givenUp` tells whether the
    // monitor gave it up already.
    bool connect(Session& s, std::uint64_t gen, std::optional<std::uint64_t> tag = {},
                 bool* givenUp = nullptr) {
        if (s.connection)
            return true;
        {
            std::lock_guard guard(lock);
            // A server that is being started, or an attempt still hanging in
            // the library, is not tried again before its time.
            if (stuckConnects > 0)
                retryAt = std::max(retryAt, Clock::now() + after(firstRetry));
            if (Clock::now() < retryAt)
                return false;
        }
        char* error = nullptr;
        const std::uint64_t id = begin(-1, connectSeconds, gen, tag);
        SPDConnection* connection =
            spd_open2("tarvelo", connectionName.c_str(), nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        std::free(error);
        const Outcome outcome = end(id, gen);
        const bool inTime = outcome.inTime;
        if (givenUp)
            *givenUp = outcome.givenUp;
        if (!connection) {
            // Counted from the failure: starting the server may itself take seconds.
            troubled(true);
            return false;
        }
        s.connection = connection;
        s.fd = ::dup(connection->socket);
        if (!inTime) {
            disconnect(s, gen, false);
            return false;
        }
        connection->callback_begin = onBegin;
        connection->callback_end = onEnd;
        connection->callback_cancel = onCancel;
        int clientId = -1;
        const bool ready = call(s, gen, answerSeconds, [&] {
            spd_set_notification_on(connection, SPD_BEGIN);
            spd_set_notification_on(connection, SPD_END);
            spd_set_notification_on(connection, SPD_CANCEL);
            clientId = spd_get_client_id(connection);
        });
        if (!ready || clientId < 0) {
            disconnect(s, gen, true);
            return false;
        }
        s.clientId = clientId;
        {
            std::lock_guard guard(lock);
            s.token = ++nextToken;
            reconnecting = false;
            retryDelay = firstRetry;
        }
        registerSession(s);
        std::lock_guard guard(messagesLock);
        currentToken = s.token;
        connected = true;
        messages.clear();
        early.clear();
        return true;
    }

    // Closes the worker's connection; with `trouble`, the server failed us.
    void disconnect(Session& s, std::uint64_t gen, bool trouble) {
        if (!s.connection)
            return;
        unregisterSession(s);
        {
            std::lock_guard guard(messagesLock);
            if (currentToken == s.token) {
                currentToken = 0;
                connected = false;
            }
        }
        // The library's event thread ends here; it may have closed the socket already.
        spd_close(s.connection);
        if (s.fd >= 0)
            ::close(s.fd);
        s = Session{};
        if (trouble && gen == currentGeneration())
            troubled(false);
    }

    std::uint64_t currentGeneration() const {
        std::lock_guard guard(lock);
        return generation;
    }

    Outcome apply(Session& s, std::uint64_t gen, const VoiceSettings& settings, std::uint64_t tag) {
        SPDConnection* c = s.connection;
        const Outcome outcome = watchedCall(
            s, gen, answerSeconds,
            [&] {
                spd_set_voice_rate(c, settings.rate);
                spd_set_voice_pitch(c, settings.pitch);
                if (settings.volume)
                    spd_set_volume(c, *settings.volume);
                // A voice the server no longer has falls back to the voice of the language.
                const bool voiceSet =
                    !settings.voice.empty() && spd_set_synthesis_voice(c, settings.voice.c_str()) == 0;
                if (!voiceSet && !settings.language.empty() &&
                    spd_set_language(c, settings.language.c_str()) != 0)
                    spd_set_language(c, settings.language.substr(0, 2).c_str());
            },
            tag);
        if (outcome.inTime)
            s.applied = settings;
        return outcome;
    }

    void send(const Request& request, Session& s, std::uint64_t gen) {
        if (bool givenUp = false; !connect(s, gen, request.tag, &givenUp)) {
            if (!givenUp)
                failed(request.tag);
            return;
        }
        if (request.settings && request.settings != s.applied) {
            if (const Outcome outcome = apply(s, gen, *request.settings, request.tag); !outcome.inTime) {
                disconnect(s, gen, true);
                if (!outcome.givenUp)
                    failed(request.tag);
                return;
            }
        }
        withOwner([](SpeechdClient& c) {
            if (c.beforeSend)
                c.beforeSend();
        });
        const std::uint64_t callId = begin(s.fd, answerSeconds, gen, request.tag);
        const int id = spd_say(s.connection, SPD_MESSAGE, request.text.c_str());
        if (const Outcome outcome = end(callId, gen); !outcome.inTime || id < 0) {
            // The server went away or stopped answering; the next text connects again.
            disconnect(s, gen, true);
            if (!outcome.givenUp)
                failed(request.tag);
            return;
        }
        // Events that beat the reply are handed on before the message is open for
        // the event thread, in the same locked step: its next event (the end of a
        // short text) can then never overtake them.
        std::lock_guard guard(messagesLock);
        withOwner([&](SpeechdClient& c) {
            if (c.onQueued)
                c.onQueued(request.tag);
        });
        std::vector<platform::SpeechEvent> before;
        if (auto it = early.find(static_cast<std::size_t>(id)); it != early.end()) {
            before = std::move(it->second);
            early.erase(it);
        }
        for (auto event : before)
            withOwner([&](SpeechdClient& c) {
                if (c.onEvent)
                    c.onEvent(request.tag, event);
            });
        if (std::none_of(before.begin(), before.end(), finishes))
            messages[static_cast<std::size_t>(id)] = request.tag;
    }

    // --- The voice list ---------------------------------------------------------------

    void startListing() {
        {
            std::lock_guard guard(lock);
            if (!mayListVoices || listing || stopping || Clock::now() < listRetryAt)
                return;
            {
                std::lock_guard messagesGuard(messagesLock);
                if (listed)
                    return;
            }
            listing = true;
        }
        std::thread([self = shared_from_this()] { self->list(); }).detach();
    }

    void list() {
        blockBrokenPipes();
        char* error = nullptr;
        const std::uint64_t opening = begin(-1, connectSeconds, 0);
        SPDConnection* connection =
            spd_open2("tarvelo", "voices", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
        std::free(error);
        end(opening, 0);
        std::vector<platform::SpeechVoice> found;
        bool complete = false;
        if (connection) {
            const int fd = ::dup(connection->socket);
            SPDVoice** voiceList = nullptr;
            const std::uint64_t reading = begin(fd, listSeconds, 0);
            voiceList = spd_list_synthesis_voices(connection);
            complete = end(reading, 0).inTime && voiceList;
            for (SPDVoice** v = voiceList; v && *v; ++v) {
                const std::string name = (*v)->name ? (*v)->name : "";
                if (!name.empty())
                    found.push_back({name, name, (*v)->language ? (*v)->language : ""});
            }
            if (voiceList)
                free_spd_voices(voiceList);
            spd_close(connection);
            if (fd >= 0)
                ::close(fd);
        }
        if (complete) {
            std::lock_guard guard(messagesLock);
            voices = std::move(found);
            voiceIds.clear();
            for (const auto& v : voices)
                voiceIds.insert(v.identifier);
            listed = true;
        }
        {
            std::lock_guard guard(lock);
            listing = false;
            if (!complete)
                listRetryAt = Clock::now() + after(firstRetry);
        }
        if (complete)
            withOwner([](SpeechdClient& c) {
                if (c.onVoicesListed)
                    c.onVoicesListed();
            });
    }

    // --- Events -----------------------------------------------------------------------

    void dispatchEvent(std::uint64_t token, std::size_t messageId, platform::SpeechEvent event) {
        std::uint64_t tag = 0;
        {
            std::lock_guard guard(messagesLock);
            if (token != currentToken)
                return;
            auto it = messages.find(messageId);
            if (it == messages.end()) {
                // The event beat the reply that names its message; keep it for send().
                auto& list = early[messageId];
                if (list.size() < 8)
                    list.push_back(event);
                if (early.size() > 256)
                    early.erase(early.begin());
                return;
            }
            tag = it->second;
            if (finishes(event))
                messages.erase(it);
        }
        withOwner([&](SpeechdClient& c) {
            if (c.onEvent)
                c.onEvent(tag, event);
        });
    }

    // Speech-dispatcher's callbacks carry no user data, only the client id of
    // the connection, so the sessions are found through this table. It is
    // never destroyed: threads left behind may still report at exit.
    struct Registered {
        std::weak_ptr<Core> core;
        std::uint64_t token = 0;
    };
    static std::mutex& registryLock() {
        static auto* m = new std::mutex;
        return *m;
    }
    static std::map<std::size_t, Registered>& registry() {
        static auto* clients = new std::map<std::size_t, Registered>;
        return *clients;
    }

    void registerSession(const Session& s) {
        std::lock_guard guard(registryLock());
        registry()[static_cast<std::size_t>(s.clientId)] = {weak_from_this(), s.token};
    }

    void unregisterSession(const Session& s) {
        std::lock_guard guard(registryLock());
        if (auto it = registry().find(static_cast<std::size_t>(s.clientId));
            it != registry().end() && it->second.token == s.token)
            registry().erase(it);
    }

    static void report(std::size_t messageId, std::size_t clientId, platform::SpeechEvent event) {
        const NoCancellation holdOff;
        std::shared_ptr<Core> core;
        std::uint64_t token = 0;
        {
            std::lock_guard guard(registryLock());
            if (auto it = registry().find(clientId); it != registry().end()) {
                core = it->second.core.lock();
                token = it->second.token;
            }
        }
        if (core)
            core->dispatchEvent(token, messageId, event);
    }

    static void onBegin(std::size_t messageId, std::size_t clientId, SPDNotificationType) {
        report(messageId, clientId, platform::SpeechEvent::begin);
    }
    static void onEnd(std::size_t messageId, std::size_t clientId, SPDNotificationType) {
        report(messageId, clientId, platform::SpeechEvent::end);
    }
    static void onCancel(std::size_t messageId, std::size_t clientId, SPDNotificationType) {
        report(messageId, clientId, platform::SpeechEvent::cancel);
    }
};

SpeechdClient::SpeechdClient(std::string connectionName, bool listVoices)
    : core_(std::make_shared<Core>(std::move(connectionName), listVoices)) {
    core_->owner = this;
    core_->start();
}

SpeechdClient::~SpeechdClient() {
    {
        std::lock_guard guard(core_->ownerLock);
        core_->owner = nullptr;
    }
    core_->stop();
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
    core_->push({Core::Request::Kind::say, std::move(text), std::move(settings), tag});
}

void SpeechdClient::cancel() {
    core_->push({Core::Request::Kind::cancel, {}, std::nullopt, 0});
}

void SpeechdClient::connectSoon() {
    core_->push({Core::Request::Kind::connect, {}, std::nullopt, 0});
}

void SpeechdClient::listVoices() {
    core_->startListing();
}

std::vector<platform::SpeechVoice> SpeechdClient::voices() const {
    std::lock_guard guard(core_->messagesLock);
    return core_->voices;
}

bool SpeechdClient::voicesListed() const {
    std::lock_guard guard(core_->messagesLock);
    return core_->listed;
}

std::optional<bool> SpeechdClient::hasVoice(const std::string& identifier) const {
    std::lock_guard guard(core_->messagesLock);
    if (!core_->listed)
        return std::nullopt;
    return core_->voiceIds.count(identifier) > 0;
}

bool SpeechdClient::connected() const {
    std::lock_guard guard(core_->messagesLock);
    return core_->connected;
}
