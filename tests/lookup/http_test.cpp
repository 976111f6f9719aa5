/*
 * Runs the HTTP client and the request pacer against local mock servers, which answer as
 * programmed and log what they receive. The lower tests look at single exchanges through
 * NetPacer::urlSession or Http::perform: headers, size limits, time-outs, errors and cancelling.
 * The pacer tests use a pacer of their own and read the servers' logs to see when requests really
 * went out. The last test needs no server and checks how base addresses are accepted and host
 * names extracted.
 */
#include "lookup/Endpoints.h"
#include "lookup/NetPacer.h"
#include "lookup_mock_server.h"
#include "platform/Uptime.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

class HttpAgainstMock : public ::testing::Test {
protected:
    static void SetUpTestSuite() { mocks_.start(); }
    static void TearDownTestSuite() { mocks_.stop(); }
    // A failed ASSERT in SetUp keeps the test body from running, so no test uses a server that is
    // not there.
    void SetUp() override { ASSERT_TRUE(mocks_.prepare()) << "the mock dictionary server did not start"; }
    static inline MockDictionaryPair mocks_;
};

NetRequest get(const std::string& url, double timeout = 5) {
    NetRequest r;
    r.url = url;
    r.timeout = timeout;
    return r;
}

TEST_F(HttpAgainstMock, GivesStatusLowerCasedHeadersAndBody) {
    mocks_.dict->program("/busy", 429, "slow down", {{"Retry-After", "7"}, {"X-Mixed-Case", "v"}});
    const auto busy = NetPacer::urlSession(get(mocks_.dict->base() + "/busy"));
    ASSERT_TRUE(busy.isHTTP());
    EXPECT_EQ(busy.status, 429);
    // Names are stored in lower case while values stay as sent, so a lookup has to use the
    // lower-case name; at() throws for any other.
    EXPECT_EQ(busy.headers.at("retry-after"), "7");
    EXPECT_EQ(busy.headers.at("x-mixed-case"), "v");
    EXPECT_EQ(busy.body, "slow down");
    const auto missing = NetPacer::urlSession(get(mocks_.wikt->base() + "/w/rest.php/v1/page/nosuchword"));
    // An error status is still an HTTP answer with a status to read, unlike a failed exchange.
    EXPECT_EQ(missing.status, 404);
}

TEST_F(HttpAgainstMock, SendsDotSegmentsAsTheyAre) {
    // URL clean-up would turn "page/.." into the folder above and ask for something else. The
    // answers are ignored, since only the logged paths matter.
    for (const std::string word : {"..", ".", "a%2F.."})
        NetPacer::urlSession(get(mocks_.wikt->base() + "/w/rest.php/v1/page/" + word));
    const auto log = mocks_.wikt->log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0]["path"], "/w/rest.php/v1/page/..");
    EXPECT_EQ(log[1]["path"], "/w/rest.php/v1/page/.");
    EXPECT_EQ(log[2]["path"], "/w/rest.php/v1/page/a%2F..");
}

TEST_F(HttpAgainstMock, TimeOutIsAHardLimit) {
    mocks_.dict->program("/slow", 200, "[]", nlohmann::json::object(), 3.0);
    const double start = platform::uptime();
    const auto outcome = NetPacer::urlSession(get(mocks_.dict->base() + "/slow", 1.0));
    const double took = platform::uptime() - start;
    EXPECT_EQ(outcome.kind, NetOutcome::Kind::failed);
    EXPECT_EQ(outcome.error, Http::Error::timedOut);
    // The mock holds its answer for 3 s and the limit is 1 s, so anything under 2 s shows that the
    // limit ended the wait.
    EXPECT_LT(took, 2.0);
}

TEST_F(HttpAgainstMock, CompressedBodiesAreUnpackedAndCappedUnpacked) {
    mocks_.dict->program({{"path", "/small"}, {"status", 200}, {"body", "[1, 2, 3]"}, {"gzip", true}});
    const auto small = NetPacer::urlSession(get(mocks_.dict->base() + "/small"));
    ASSERT_TRUE(small.isHTTP());
    EXPECT_EQ(small.body, "[1, 2, 3]");

    // 20 KB on the wire, 20 MB unpacked: past the cap, and no more than the cap is held.
    mocks_.dict->program({{"path", "/bomb"},
                          {"status", 200},
                          {"body", std::string(1 << 10, '0')},
                          {"repeat", 20 << 10},
                          {"gzip", true}});
    // 1,024 zeros repeated 20,480 times make 20,971,520 bytes. The limit has to be applied while
    // unpacking, because the size on the wire gives no hint of this.
    const auto bomb = NetPacer::urlSession(get(mocks_.dict->base() + "/bomb"));
    EXPECT_EQ(bomb.kind, NetOutcome::Kind::failed);
    EXPECT_EQ(bomb.error, Http::Error::tooLarge);
}

TEST_F(HttpAgainstMock, ABodyThatTricklesInIsCutAtTheTimeOut) {
    // Headers at once, then one byte every 0.1 s: 4 s of body against a 1 s time-out.
    mocks_.dict->program(
        {{"path", "/trickle"}, {"status", 200}, {"body", std::string(40, 'x')}, {"trickle", 0.1}});
    const double start = platform::uptime();
    // Every byte is progress, so a limit on silence alone would never end this; the time-out has
    // to cover the whole exchange.
    const auto outcome = NetPacer::urlSession(get(mocks_.dict->base() + "/trickle", 1.0));
    const double took = platform::uptime() - start;
    EXPECT_EQ(outcome.kind, NetOutcome::Kind::failed);
    EXPECT_EQ(outcome.error, Http::Error::timedOut);
    EXPECT_LT(took, 2.0);
}

TEST_F(HttpAgainstMock, FailuresCarryTheirCause) {
    Http::Request big;
    big.url = mocks_.dict->base() + "/big";
    // The limit belongs to the request: 5,000 bytes are far too few for the general cap but five
    // times this one.
    big.maxBodyBytes = 1000;
    mocks_.dict->program("/big", 200, std::string(5000, 'x'));
    EXPECT_EQ(Http::perform(big).error, Http::Error::tooLarge);

    Http::Request refused;
    // Nothing is expected to listen on port 1, so the connection is refused and the cause is not a
    // time-out.
    refused.url = "http://127.0.0.1:1/x";
    refused.timeout = 3;
    EXPECT_EQ(Http::perform(refused).error, Http::Error::cannotConnectToHost);

    Http::Request ftp;
    ftp.url = "ftp://127.0.0.1/x";
    EXPECT_EQ(Http::perform(ftp).error, Http::Error::badURL);
}

// At quit every exchange ends within about a second, however long its own
// limit: a host that never answers, a body that trickles in, a long download,
// and one that starts after the cancel.
TEST_F(HttpAgainstMock, ACancelEndsEveryExchangeWithinASecond) {
    // A cancel lasts until it is lifted. Doing that in a destructor covers every way out of the
    // test; otherwise the tests that follow would have their requests cancelled as well.
    struct AllowAgain {
        ~AllowAgain() { Http::allowAgain(); }
    } allowAgain;
    mocks_.dict->program("/silent", 200, "[]", nlohmann::json::object(), 30.0);
    mocks_.dict->program(
        {{"path", "/trickle"}, {"status", 200}, {"body", std::string(400, 'x')}, {"trickle", 0.1}});
    struct Case {
        const char* path;
        double timeout;
        double stallTimeout;
        bool toSink;
    };
    // The shortest limit is 20 s, and 400 bytes at 0.1 s each take 40 s, so none of these can end
    // by itself within the test. An early end has to come from the cancel.
    const std::vector<Case> cases{
        {"/silent", 20, 0, false}, {"/trickle", 60, 0, false}, {"/trickle", 3 * 3600, 60, true}};
    // Sized before the threads start: each thread writes only its own slot, so no lock is needed,
    // and the slots are read after the join.
    std::vector<Http::Response> responses(cases.size());
    std::vector<double> ended(cases.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < cases.size(); ++i)
        threads.emplace_back([&, i] {
            Http::Request request;
            request.url = mocks_.dict->base() + cases[i].path;
            request.timeout = cases[i].timeout;
            request.stallTimeout = cases[i].stallTimeout;
            if (cases[i].toSink)
                request.onBody = [](std::string_view) { return true; };
            responses[i] = Http::perform(request);
            ended[i] = platform::uptime();
        });
    // Gives the exchanges time to get under way, so that the cancel meets them in the middle and
    // not before they start.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cancelledAt = platform::uptime();
    Http::cancelAll();
    for (auto& t : threads)
        t.join();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(responses[i].error, Http::Error::cancelled) << cases[i].path;
        EXPECT_LT(ended[i] - cancelledAt, 1.3) << cases[i].path;
    }

    // Started after the cancel, with no second call to cancelAll. If it went out, the mock would
    // keep it waiting for up to 30 s.
    Http::Request later;
    later.url = mocks_.dict->base() + "/silent";
    const double start = platform::uptime();
    EXPECT_EQ(Http::perform(later).error, Http::Error::cancelled);
    EXPECT_LT(platform::uptime() - start, 0.1) << "nothing new starts once cancelled";
}

TEST_F(HttpAgainstMock, PacerSpacesRequestsPerHostAndKeepsOneInFlight) {
    // A new pacer has no earlier requests on record, so the spacing seen here comes from these
    // four alone.
    NetPacer pacer;
    const std::string wurl = mocks_.wikt->base() + "/w/rest.php/v1/page/";
    const std::string durl = mocks_.dict->base() + "/api/v2/entries/en/";
    // Longer than the host's interval, so only the in-flight rule keeps the next request back.
    mocks_.dict->program("/api/v2/entries/en/slow", 200, "[]", nlohmann::json::object(), 1.2);
    // Two requests for each host are started together, so the pacer alone decides their order and
    // distance.
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&] { pacer.open(durl + "slow", 5, 10); });
        threads.emplace_back([&, i] { pacer.open(wurl + "w" + std::to_string(i), 5, 10); });
    }
    for (auto& t : threads)
        t.join();

    // Sorts the requests by start time and compares neighbours, allowing 0.05 s for timing error.
    // For the slow page, a request from 0 to 1.2 s means the next may start at 1.15 s at the
    // earliest, although the interval alone would allow 0.95 s.
    const auto spacing = [](const nlohmann::json& log, double interval) {
        std::vector<std::pair<double, double>> spans;
        for (const auto& e : log) {
            spans.emplace_back(e["start"].get<double>(), e.value("end", 0.0));
            EXPECT_EQ(e["agent"], NetPacer::userAgent());
        }
        std::sort(spans.begin(), spans.end());
        for (std::size_t i = 1; i < spans.size(); ++i) {
            EXPECT_GE(spans[i].first - spans[i - 1].first, interval - 0.05);
            EXPECT_GE(spans[i].first, spans[i - 1].second - 0.05) << "two requests to one host overlapped";
        }
        // The count is returned so that an empty or short log cannot pass unnoticed.
        return spans.size();
    };
    EXPECT_EQ(spacing(mocks_.dict->log(), 1.0), 2u);
    EXPECT_EQ(spacing(mocks_.wikt->log(), 0.5), 2u);
}

TEST_F(HttpAgainstMock, RetryAfterBacksTheHostOffWithoutFurtherRequests) {
    NetPacer pacer;
    const std::string url = mocks_.dict->base() + "/api/v2/entries/en/word";
    mocks_.dict->program("/api/v2/entries/en/word", 429, "", {{"Retry-After", "2"}});
    EXPECT_EQ(pacer.open(url, 5).status, 429);
    // Clamped up to the shortest back-off.
    EXPECT_NEAR(pacer.backingOff(NetPacer::dictionaryAPIHost()), 5.0, 0.2);
    // Refused by the pacer itself; the count of one request below shows that nothing went out.
    EXPECT_EQ(pacer.open(url, 5).kind, NetOutcome::Kind::backingOff);
    EXPECT_EQ(mocks_.dict->requests().size(), 1u);
    // The back-off belongs to one host, so the other can still be asked.
    EXPECT_EQ(pacer.backingOff(NetPacer::wiktionaryHost()), 0);
}

} // namespace

namespace {

// A base that is refused is replaced by https on the fallback host, so a bad setting never leads
// to an error.
TEST(Endpoints, TestBasesAreTakenOnlyWhenSafe) {
    struct Case {
        const char* env;
        std::string want;
    };
    // Plain http is taken for this machine and refused for another host, where https is needed. A
    // final slash is dropped, while a query or a missing host rules the address out.
    const Case cases[] = {
        {nullptr, "https://fallback.example"},
        {"", "https://fallback.example"},
        {"http://127.0.0.1:8123/", "http://127.0.0.1:8123"},
        {"http://localhost:9", "http://localhost:9"},
        {"https://mirror.example:8443", "https://mirror.example:8443"},
        {"http://mirror.example", "https://fallback.example"},
        {"ftp://127.0.0.1", "https://fallback.example"},
        {"http://127.0.0.1:1/?q=1", "https://fallback.example"},
        {"https://", "https://fallback.example"},
    };
    // The label needs its own text for the unset case, because streaming a null char pointer is
    // undefined.
    for (const auto& c : cases)
        EXPECT_EQ(Endpoints::baseFrom(c.env, "fallback.example"), c.want) << (c.env ? c.env : "unset");
    // User name, port, path, query and fragment are all dropped and the rest is put in lower case.
    EXPECT_EQ(Endpoints::hostOf("https://User@Host.Example:80/path?x#y"), "host.example");
    // An IPv6 address contains colons itself, so the port can be split off only after the closing
    // bracket.
    EXPECT_EQ(Endpoints::hostOf("http://[::1]:80/x"), "[::1]");
    EXPECT_EQ(Endpoints::hostOf("not a url"), "");
}

} // namespace
