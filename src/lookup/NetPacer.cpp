/*
 * Spaces out requests to each host and holds them back after errors. open() finds the host's
 * state, refuses during a backoff, waits for a permit and the next start time, runs the transport
 * and feeds the HTTP status back into the state. lock_ guards the host states and seams_ the
 * replaceable clock, sleep and transport. Code that needs both at once takes them with one
 * scoped_lock, and neither is held while sleeping or sending.
 */
#include "lookup/NetPacer.h"

#include "BuildConfig.h"
#include "lookup/Endpoints.h"
#include "lookup/LookupText.h"
#include "platform/Uptime.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <thread>

NetPacer& NetPacer::shared() {
    static NetPacer pacer;
    return pacer;
}

NetPacer::NetPacer()
    : now_([] { return platform::uptime(); })
    , sleep_([](double s) {
        if (s > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(s));
    })
    , transport_(&NetPacer::urlSession) {}

std::string NetPacer::wiktionaryHost() {
    return Endpoints::hostOf(Endpoints::wiktionaryBase());
}

std::string NetPacer::dictionaryAPIHost() {
    return Endpoints::hostOf(Endpoints::dictionaryBase());
}

std::map<std::string, double> NetPacer::hosts() {
    return {{dictionaryAPIHost(), 1.0}, {wiktionaryHost(), 0.5}};
}

const std::string& NetPacer::userAgent() {
    static const std::string agent = std::string("Tarvelo/1.1 (") + build_config::userAgentContact + ")";
    return agent;
}

NetPacer::Clock NetPacer::now() const {
    // Returns a copy, so callers can take lock_ and run the clock after seams_ is released.
    std::lock_guard g(seams_);
    return now_;
}

void NetPacer::setNow(Clock clock) {
    std::lock_guard g(seams_);
    now_ = std::move(clock);
}

void NetPacer::setSleep(Sleep sleep) {
    std::lock_guard g(seams_);
    sleep_ = std::move(sleep);
}

void NetPacer::setTransport(Transport transport) {
    std::lock_guard g(seams_);
    transport_ = std::move(transport);
}

// The state is made on first use, with its interval fixed then. Shared ownership lets a running
// request keep its state when reset() clears the map.
std::shared_ptr<NetPacer::HostState> NetPacer::state(const std::string& host) {
    std::lock_guard g(lock_);
    auto& slot = states_[host];
    if (!slot) {
        double interval = defaultMinInterval;
        if (overrideInterval_)
            interval = *overrideInterval_;
        else if (const auto table = hosts(); table.count(host))
            interval = table.at(host);
        slot = std::make_shared<HostState>(interval);
    }
    return slot;
}

double NetPacer::backingOff(HostState& s) {
    const auto clock = now();
    std::lock_guard g(lock_);
    return std::max(0.0, s.backoffUntil - clock());
}

double NetPacer::backingOff(const std::string& host) {
    return backingOff(*state(host));
}

std::optional<double> NetPacer::retryAfter(const NetOutcome::Headers* headers) {
    if (!headers)
        return std::nullopt;
    auto it = headers->find("retry-after");
    if (it == headers->end())
        return std::nullopt;
    std::string_view v = LookupText::trimSpacesAndTabs(it->second);
    // One sign at most: "+-3" is no number.
    if (!v.empty() && v.front() == '+') {
        v.remove_prefix(1);
        if (!v.empty() && v.front() == '-')
            return std::nullopt;
    }
    // A value in date form ends in "GMT" and is turned away here. "-5" does pass; the clamp in
    // rateLimited() brings it into range.
    if (v.empty() || v.front() == '+' || !std::isdigit(static_cast<unsigned char>(v.back())))
        return std::nullopt;
    long long seconds = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
    // The number has to fill the whole value, so "1.5" is rejected, as is one too large for long
    // long.
    if (ec != std::errc() || end != v.data() + v.size())
        return std::nullopt;
    return static_cast<double>(seconds);
}

double NetPacer::rateLimited(HostState& s, const NetOutcome::Headers* headers) {
    // Called under the lock.
    double wait = retryAfter(headers).value_or(rateLimitDefault);
    // A repeated 429 at least doubles the last wait. After 30 seconds, a header of 10 gives 60,
    // while one of 90 stays 90, both before the clamp.
    if (s.consecutive429 >= 1 && s.lastBackoff > 0 && wait <= 2 * s.lastBackoff)
        wait = 2 * s.lastBackoff;
    s.consecutive429 += 1;
    wait = std::clamp(wait, rateLimitMin, rateLimitMax);
    s.lastBackoff = wait;
    // A new wait can extend a running backoff but never shorten it.
    s.backoffUntil = std::max(s.backoffUntil, now_() + wait);
    return wait;
}

double NetPacer::noteRateLimited(const std::string& host, const NetOutcome::Headers* headers) {
    auto s = state(host);
    // rateLimited() reads now_ as well as the host state, so it needs both locks.
    std::scoped_lock g(seams_, lock_);
    return rateLimited(*s, headers);
}

double NetPacer::noteServerError(const std::string& host) {
    auto s = state(host);
    const auto clock = now();
    std::lock_guard g(lock_);
    s->backoffUntil = std::max(s->backoffUntil, clock() + serverErrorBackoff);
    return serverErrorBackoff;
}

void NetPacer::noteSuccess(const std::string& host) {
    auto s = state(host);
    std::lock_guard g(lock_);
    s->backoffUntil = 0;
    s->lastBackoff = 0;
    s->consecutive429 = 0;
}

void NetPacer::reset(std::optional<double> minInterval) {
    std::lock_guard g(lock_);
    // Requests already under way finish on their old state, so their results do not reach the new
    // ones.
    states_.clear();
    overrideInterval_ = minInterval;
}

NetOutcome NetPacer::open(std::string_view url, double timeout, double maxWait) {
    const std::string host = Endpoints::hostOf(url);
    const auto st = state(host);
    if (backingOff(*st) > 0)
        return NetOutcome::backingOff();

    Clock clock;
    Sleep sleep;
    Transport transport;
    {
        std::lock_guard g(seams_);
        clock = now_;
        sleep = sleep_;
        transport = transport_;
    }
    maxWait = std::max(0.0, maxWait);
    const double t0 = clock();

    // The permit wait is on real time, whatever clock the pacer reads.
    if (!st->inFlight.try_acquire_for(std::chrono::duration<double>(maxWait)))
        return NetOutcome::pacedOut();
    // Gives the permit back on every way out, including an exception from sleep.
    struct Permit {
        HostState& s;
        ~Permit() { s.inFlight.release(); }
    } permit{*st};

    double gap;
    {
        std::lock_guard g(lock_);
        // The time already spent on the permit counts too: with a gap of 0.3, 0.2 spent and
        // maxWait 0.4, the total of 0.5 is too long.
        gap = st->nextStart - clock();
        if (gap > 0 && gap + (clock() - t0) > maxWait)
            return NetOutcome::pacedOut();
    }
    if (gap > 0)
        sleep(gap);
    // Checked again because another request may have started a backoff during the waits above.
    if (backingOff(*st) > 0)
        return NetOutcome::backingOff();
    {
        // Set before sending, so the interval runs from start to start, however long the answer
        // takes.
        std::lock_guard g(lock_);
        st->nextStart = clock() + st->minInterval;
    }

    NetRequest request;
    request.url = std::string(url);
    request.timeout = timeout;
    request.headers["User-Agent"] = userAgent();
    NetOutcome outcome;
    try {
        outcome = transport ? transport(request) : NetOutcome::failed();
    } catch (...) {
        // An exception becomes a failed outcome, which leaves the backoff as it was.
        outcome = NetOutcome::failed(Http::Error::unknown);
    }

    if (outcome.isHTTP()) {
        // A 404 clears the backoff like a success, since the host did answer. Other statuses, such
        // as 403, change nothing.
        const int status = outcome.status;
        std::scoped_lock g(seams_, lock_);
        if (status == 429) {
            rateLimited(*st, &outcome.headers);
        } else if (status >= 500 && status <= 599) {
            st->backoffUntil = std::max(st->backoffUntil, now_() + serverErrorBackoff);
        } else if (status == 404 || (status >= 200 && status <= 399)) {
            st->backoffUntil = 0;
            st->lastBackoff = 0;
            st->consecutive429 = 0;
        }
    }
    return outcome;
}

NetOutcome NetPacer::urlSession(const NetRequest& request) {
    Http::Request r;
    r.url = request.url;
    r.method = request.method;
    r.timeout = request.timeout;
    for (const auto& [name, value] : request.headers)
        r.headers.emplace_back(name, value);
    auto response = Http::perform(r);
    // Only a client error counts as failed; a 500 is still an HTTP outcome, which open() needs to
    // see.
    if (response.error != Http::Error::none)
        return NetOutcome::failed(response.error);
    return NetOutcome::http(response.status, std::move(response.headers), std::move(response.body));
}
