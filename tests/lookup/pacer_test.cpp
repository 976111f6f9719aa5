/*
 * Checks how NetPacer spaces, delays or refuses requests per host, and how replies change a host's
 * back-off. Most tests build a Rig, whose clock, sleep and transport share its fields: open() may
 * sleep, which advances t, and then hands the request to the transport, which records the URL and
 * returns answer. A test steers time through t and replies through answer, then reads slept, sent
 * and backingOff(). The in-flight test needs real threads, so it uses a plain NetPacer without the
 * fake clock.
 */
#include "lookup/NetPacer.h"

#include <atomic>
#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

using ::testing::ElementsAre;

namespace {

// A pacer on a fake clock whose sleeps only move the clock, and a transport that answers at once.
struct Rig {
    NetPacer pacer;
    double t = 1000;
    std::vector<double> slept;
    std::vector<std::string> sent;
    NetOutcome answer = NetOutcome::http(200);

    // The callbacks capture this, so a Rig has to stay where it was built; in a copy they would
    // still act on the old object.
    Rig() {
        pacer.setNow([this] { return t; });
        pacer.setSleep([this](double s) {
            slept.push_back(s);
            t += s;
        });
        pacer.setTransport([this](const NetRequest& r) {
            sent.push_back(r.url);
            return answer;
        });
    }
    std::string api(const std::string& path = "x") {
        return "https://" + NetPacer::dictionaryAPIHost() + "/" + path;
    }
    std::string wikt() { return "https://" + NetPacer::wiktionaryHost() + "/w/rest.php/v1/page/x"; }
};

TEST(NetPacer, SpacesRequestStartsPerHost) {
    Rig rig;
    // The first call at 1000 books the API's next turn for 1001. At 1000.2 the second waits 0.8 s.
    // Wiktionary's first request then goes at once and its second waits 0.5 s; the unknown host
    // gets the 1 s default.
    rig.pacer.open(rig.api(), 5);
    rig.t += 0.2;
    rig.pacer.open(rig.api(), 5);
    rig.pacer.open(rig.wikt(), 5);
    rig.pacer.open(rig.wikt(), 5);
    rig.pacer.open("https://other.example/x", 5);
    rig.pacer.open("https://other.example/x", 5);
    ASSERT_EQ(rig.slept.size(), 3u);
    EXPECT_NEAR(rig.slept[0], 0.8, 1e-9);
    EXPECT_NEAR(rig.slept[1], 0.5, 1e-9);
    EXPECT_NEAR(rig.slept[2], 1.0, 1e-9);
    EXPECT_EQ(rig.sent.size(), 6u);
}

TEST(NetPacer, GivesUpWhenTheTurnIsTooFarAway) {
    Rig rig;
    // The turn is at 1030, further off than open() will wait by default, so nothing is slept or
    // sent. Being paced out is not a back-off and books no new turn: at 1029 the wait is exactly
    // the 1 s left.
    rig.pacer.state(NetPacer::dictionaryAPIHost())->nextStart = rig.t + 30;
    EXPECT_EQ(rig.pacer.open(rig.api(), 5).kind, NetOutcome::Kind::pacedOut);
    EXPECT_TRUE(rig.sent.empty());
    EXPECT_TRUE(rig.slept.empty());
    EXPECT_EQ(rig.pacer.backingOff(NetPacer::dictionaryAPIHost()), 0);
    // The old turn still stands for the next request.
    rig.t += 29;
    EXPECT_EQ(rig.pacer.open(rig.api(), 5).kind, NetOutcome::Kind::http);
    EXPECT_THAT(rig.slept, ElementsAre(::testing::DoubleNear(1.0, 1e-9)));
}

TEST(NetPacer, RetryAfterIsReadStrictly) {
    struct Case {
        const char* value;
        std::optional<double> seconds;
    };
    // Accepted are whole numbers with at most one sign and blanks around them. A negative number
    // is passed on as it is and clamped later, while a fraction, a date or a number too large
    // gives no value.
    const Case cases[] = {{"120", 120.0},
                          {" 45\t", 45.0},
                          {"+7", 7.0},
                          {"-3", -3.0},
                          {"4.5", {}},
                          {"", {}},
                          {"abc", {}},
                          {"Wed, 21 Oct 2026 07:28:00 GMT", {}},
                          {"99999999999999999999", {}},
                          {"+", {}},
                          {"+-3", {}},
                          {"--3", {}}};
    for (const auto& c : cases) {
        const NetOutcome::Headers h{{"retry-after", c.value}};
        EXPECT_EQ(NetPacer::retryAfter(&h), c.seconds) << c.value;
    }
    EXPECT_EQ(NetPacer::retryAfter(nullptr), std::nullopt);
    // The header is found by its lower-case name only, so whoever fills the map must lower-case
    // the names first.
    const NetOutcome::Headers upper{{"Retry-After", "10"}};
    EXPECT_EQ(NetPacer::retryAfter(&upper), std::nullopt);
}

TEST(NetPacer, RateLimitBackOffDoublesAndIsClamped) {
    struct Case {
        std::vector<std::optional<std::string>> retryAfters;
        std::vector<double> waits;
    };
    // The first wait is the server's value, or 30 s without a readable one. Later waits take the
    // larger of that and twice the last wait, within 5 to 300 s: after 30, a "40" loses to 60 but
    // a "200" wins.
    const Case cases[] = {
        {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {30, 60, 120, 240, 300}},
        {{"120"}, {120}},
        {{"1"}, {5}},
        {{"0"}, {5}},
        {{"-3"}, {5}},
        {{"600"}, {300}},
        {{"4.5"}, {30}},
        {{std::nullopt, "200"}, {30, 200}},
        {{std::nullopt, "40"}, {30, 60}},
        {{"10", "10", "10"}, {10, 20, 40}},
    };
    for (const auto& c : cases) {
        Rig rig;
        std::vector<double> got;
        for (const auto& ra : c.retryAfters) {
            NetOutcome::Headers h;
            if (ra)
                h["retry-after"] = *ra;
            got.push_back(rig.pacer.noteRateLimited("h", ra ? &h : nullptr));
        }
        EXPECT_EQ(got, c.waits) << ::testing::PrintToString(c.waits);
    }
}

TEST(NetPacer, BackOffKeepsTheLaterEndAndClearsOnSuccess) {
    Rig rig;
    const std::string host = NetPacer::dictionaryAPIHost();
    rig.pacer.noteRateLimited(host, nullptr); // 30 s
    const NetOutcome::Headers shorter{{"retry-after", "5"}};
    rig.t += 20;
    // Success ends the streak, so the next limit, at 1020, waits 30 s again and not 60. The limit
    // after it asks for 5 s but gets twice 30, which ends at 1080.
    rig.pacer.noteSuccess(host);
    rig.pacer.noteRateLimited(host, nullptr);
    rig.pacer.noteRateLimited(host, &shorter); // doubled to 60
    EXPECT_DOUBLE_EQ(rig.pacer.backingOff(host), 60);

    // Nothing is sent while a host backs off, and the other host is not affected.
    EXPECT_EQ(rig.pacer.open(rig.api(), 5).kind, NetOutcome::Kind::backingOff);
    EXPECT_EQ(rig.pacer.open(rig.wikt(), 5).kind, NetOutcome::Kind::http);
    EXPECT_EQ(rig.sent.size(), 1u);
}

TEST(NetPacer, StatusesMoveTheBackOff) {
    struct Case {
        int status;
        double backoffAfter;
        bool streakCleared;
    };
    // In the 403 row the 10 stands for the first back-off left as it was; that has run out by
    // then, so the check expects 0.
    const Case cases[] = {{503, 300, false}, {500, 300, false}, {404, 0, true},
                          {200, 0, true},    {302, 0, true},    {403, 10, false}};
    for (const auto& c : cases) {
        Rig rig;
        const std::string host = NetPacer::dictionaryAPIHost();
        const NetOutcome::Headers h{{"retry-after", "10"}};
        rig.pacer.noteRateLimited(host, &h);
        rig.t += 10; // the back-off has just run out
        rig.answer = NetOutcome::http(c.status);
        rig.pacer.open(rig.api(), 5);
        EXPECT_DOUBLE_EQ(rig.pacer.backingOff(host), c.backoffAfter == 10 ? 0 : c.backoffAfter) << c.status;
        // Moves past even the 300 s back-off. The 503 and 500 rows then give 20 s, so doubling
        // starts from the last rate limit and not from the 300 s.
        rig.t += 400;
        // A cleared streak takes the server's 10 s again; an intact one doubles the last 10 s.
        EXPECT_DOUBLE_EQ(rig.pacer.noteRateLimited(host, &h), c.streakCleared ? 10 : 20) << c.status;
    }
}

TEST(NetPacer, SendsTheUserAgentAndAHostlessURLUsesTheDefaultInterval) {
    Rig rig;
    std::string agent;
    rig.pacer.setTransport([&](const NetRequest& r) {
        agent = r.header("User-Agent");
        return NetOutcome::http(200);
    });
    // Both calls fall under the same hostless entry, so the second waits the default 1 s.
    rig.pacer.open("not a url", 5);
    rig.pacer.open("not a url", 5);
    EXPECT_EQ(agent, NetPacer::userAgent());
    EXPECT_THAT(rig.slept, ElementsAre(1.0));
    EXPECT_THAT(NetPacer::userAgent(), ::testing::StartsWith("Tarvelo/1.1 ("));
}

TEST(NetPacer, ResetForgetsHostsAndOverridesTheInterval) {
    Rig rig;
    rig.pacer.reset(0.0);
    rig.pacer.open(rig.api(), 5);
    rig.pacer.open(rig.api(), 5);
    EXPECT_TRUE(rig.slept.empty());
    rig.pacer.reset(std::nullopt);
    EXPECT_DOUBLE_EQ(rig.pacer.state(NetPacer::wiktionaryHost())->minInterval, 0.5);
}

TEST(NetPacer, OneRequestPerHostInFlight) {
    NetPacer pacer;
    // No spacing, so the one-in-flight rule alone can hold a request back.
    pacer.reset(0.0);
    std::atomic<int> inside{0}, most{0};
    std::atomic<bool> release{false};
    pacer.setTransport([&](const NetRequest&) {
        const int now = ++inside;
        most = std::max(most.load(), now);
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        --inside;
        return NetOutcome::http(200);
    });
    const std::string url = "https://" + NetPacer::dictionaryAPIHost() + "/x";
    std::thread first([&] { pacer.open(url, 5); });
    // Waits until the first request is inside the transport, so that the next call is sure to find
    // the host taken.
    while (inside == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // With no wait budget a second request gives up at once.
    EXPECT_EQ(pacer.open(url, 5, 0).kind, NetOutcome::Kind::pacedOut);
    std::thread second([&] { EXPECT_EQ(pacer.open(url, 5).kind, NetOutcome::Kind::http); });
    // Gives the second thread time to reach the pacer while the first still holds the host.
    // Released sooner, the two might run one after the other and prove nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    release = true;
    first.join();
    second.join();
    EXPECT_EQ(most.load(), 1);
}

TEST(NetPacer, ATransportThatThrowsIsAFailureAndFreesTheHost) {
    Rig rig;
    // The return type is spelled out because a lambda that only throws would otherwise return void
    // and not fit the transport.
    rig.pacer.setTransport([](const NetRequest&) -> NetOutcome { throw std::runtime_error("boom"); });
    EXPECT_EQ(rig.pacer.open(rig.api(), 5, 0).kind, NetOutcome::Kind::failed);
    rig.pacer.setTransport([](const NetRequest&) { return NetOutcome::http(200); });
    // Passes the 1 s spacing, so with no wait budget the next call can fail only if the host was
    // still held.
    rig.t += 5;
    EXPECT_EQ(rig.pacer.open(rig.api(), 5, 0).kind, NetOutcome::Kind::http);
}

} // namespace
