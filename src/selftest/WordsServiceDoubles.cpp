// The lookup suites' fake network and clock, and the set-up of each scenario.
#include "data/Paths.h"
#include "lookup/NetPacer.h"
#include "lookup/WordService.h"
#include "platform/Uptime.h"
#include "selftest/SelfTester.h"
#include "selftest/WordsServiceTests.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace WordsServiceTests {

// Turns a canned answer into what a real request would give. A page is wrapped as JSON with its
// wikitext under "source", and a kind not handled here ends as a not-connected failure. The
// replace handler stops dump() throwing on invalid UTF-8.
NetOutcome FakeNet::outcome(const Answer& answer) {
    if (const auto* page = std::get_if<Page>(&answer)) {
        const nlohmann::json body{{"title", "x"}, {"source", page->wikitext}};
        return NetOutcome::http(200, {}, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    if (const auto* json = std::get_if<Json>(&answer))
        return NetOutcome::http(200, {},
                                json->value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (const auto* status = std::get_if<Status>(&answer))
        return NetOutcome::http(status->code, status->headers, {});
    return NetOutcome::failed(Http::Error::notConnectedToInternet);
}

NetOutcome FakeNet::transport(const NetRequest& request) {
    Answer answer;
    {
        // One lock covers both logs and the choice of answer, so calls[i] and agents[i] describe
        // the same request. The reply is built from a copy after the lock is released.
        std::lock_guard g(lock);
        calls.push_back(request.url);
        agents.push_back(request.header("User-Agent"));
        answer =
            request.url.find(NetPacer::wiktionaryHost()) != std::string::npos ? wiktionary : dictionaryapi;
    }
    return outcome(answer);
}

std::vector<std::string> FakeNet::asked(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& url : calls)
        if (url.find(text) != std::string::npos)
            out.push_back(url);
    return out;
}

// Empties the logs but keeps the canned answers, so a later request would still be answered and
// show up in calls.
void FakeNet::clear() {
    std::lock_guard g(lock);
    calls.clear();
    agents.clear();
}

void FakeClock::sleep(double seconds) {
    // Logged to the millisecond so the suites can compare doubles exactly; the clock itself moves
    // by the unrounded value.
    slept.push_back(std::round(seconds * 1000) / 1000);
    t += seconds;
}

namespace {
void realSleep(double seconds) {
    if (seconds > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
} // namespace

std::shared_ptr<FakeNet> fresh(SelfTester& t, const std::string& scenario) {
    Paths::overrideDataDir = t.scratch("dict-" + scenario);
    auto& ws = WordService::shared();
    auto& pacer = NetPacer::shared();
    ws.resetForTest();
    WordService::cacheLimit = 2000;
    ws.networkAllowed = true;
    pacer.setNow([] { return platform::uptime(); });
    pacer.setSleep([](double) {});
    pacer.reset(0.0);
    auto net = std::make_shared<FakeNet>();
    // The lambda shares ownership, so the fake outlives a caller that drops its pointer.
    pacer.setTransport([net](const NetRequest& r) { return net->transport(r); });
    return net;
}

std::pair<std::shared_ptr<FakeNet>, std::shared_ptr<FakeClock>> clocked(SelfTester& t) {
    auto net = fresh(t, "pacing");
    auto clock = std::make_shared<FakeClock>();
    auto& pacer = NetPacer::shared();
    // Must follow fresh(), which installs the real uptime and a sleep that does nothing.
    pacer.setNow([clock] { return clock->now(); });
    pacer.setSleep([clock](double s) { clock->sleep(s); });
    pacer.reset(std::nullopt);
    return {net, clock};
}

void restore() {
    auto& ws = WordService::shared();
    auto& pacer = NetPacer::shared();
    ws.resetForTest();
    WordService::cacheLimit = 2000;
    ws.networkAllowed = false;
    pacer.setNow([] { return platform::uptime(); });
    pacer.setSleep(realSleep);
    pacer.setTransport(&NetPacer::urlSession);
    pacer.reset(std::nullopt);
}

void run(SelfTester& t) {
    const auto remembered = Paths::overrideDataDir;
    parsing(t);
    labels(t);
    lookups(t);
    pacing(t);
    fallback(t);
    review1(t);
    restore();
    // Put back last, because restore() resets the services but leaves the data folder alone.
    Paths::overrideDataDir = remembered;
}

} // namespace WordsServiceTests
