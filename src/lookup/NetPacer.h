#pragma once

#include "lookup/NetOutcome.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>

// The one gate every dictionary request goes through: one request per host in
// flight, request starts to one host spaced by the host's interval, back-off
// after 429 and 5xx answers, and a wait budget after which a request gives up
// as "paced out". Blocking calls run on the lookup service's workers only.
class NetPacer {
public:
    struct HostState {
        explicit HostState(double interval)
            : minInterval(interval) {}
        const double minInterval;
        // Held from a request's turn until its outcome is recorded.
        std::counting_semaphore<1> inFlight{1};
        // The fields below are guarded by the pacer's lock.
        double nextStart = 0;
        double backoffUntil = 0;
        double lastBackoff = 0;
        int consecutive429 = 0;
    };

    using Clock = std::function<double()>;
    using Sleep = std::function<void(double)>;
    using Transport = std::function<NetOutcome(const NetRequest&)>;

    static NetPacer& shared();

    static std::string wiktionaryHost();
    static std::string dictionaryAPIHost();
    static std::map<std::string, double> hosts();
    static constexpr double defaultMinInterval = 1.0;
    static constexpr double maxQueueWait = 4.0;
    static constexpr double rateLimitDefault = 30.0;
    static constexpr double rateLimitMin = 5.0;
    static constexpr double rateLimitMax = 300.0;
    static constexpr double serverErrorBackoff = 300.0;
    static const std::string& userAgent();

    NetOutcome open(std::string_view url, double timeout, double maxWait = maxQueueWait);

    std::shared_ptr<HostState> state(const std::string& host);
    double backingOff(const std::string& host);
    double noteRateLimited(const std::string& host, const NetOutcome::Headers* headers);
    double noteServerError(const std::string& host);
    void noteSuccess(const std::string& host);
    void reset(std::optional<double> minInterval);

    static std::optional<double> retryAfter(const NetOutcome::Headers* headers);
    // The real transport: libcurl on the calling thread.
    static NetOutcome urlSession(const NetRequest& request);

    // Replaceable by the self-test and the unit tests; reset() keeps them.
    // The clock is called under the pacer's lock, so it must not call back into the pacer.
    Clock now() const;
    void setNow(Clock clock);
    void setSleep(Sleep sleep);
    void setTransport(Transport transport);

    NetPacer();

private:
    double backingOff(HostState& s);
    double rateLimited(HostState& s, const NetOutcome::Headers* headers);

    mutable std::mutex lock_;
    std::map<std::string, std::shared_ptr<HostState>> states_;
    std::optional<double> overrideInterval_;

    mutable std::mutex seams_;
    Clock now_;
    Sleep sleep_;
    Transport transport_;
};
