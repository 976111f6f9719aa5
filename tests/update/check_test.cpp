/*
 * Runs the updater's check, fetch, schedule and download code against a mock HTTP server on the
 * loopback address. Each test signs its feed with its own key pair and names the feed and the
 * trusted keys through environment variables, which the code under test reads on its next call.
 * Download results come through a callback once the manually driven queue has been run, and spoken
 * progress is collected in a list. The environment, data folder, dispatch backend and speech hook
 * are process-wide, so the fixture swaps them in before each test and puts them back or clears
 * them afterwards.
 */
#include "ScratchDir.h"
#include "data/Paths.h"
#include "platform/Dispatch.h"
#include "speech/Speaker.h"
#include "update/AppUpdate.h"
#include "update/MockUpdateServer.h"
#include "update/ProgressDownload.h"
#include "update/UpdateFixtures.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace updatetest;

namespace {

// Seconds since the epoch on the wall clock, the scale on which stampCheck and shouldCheck are
// given their times.
double now() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A mock update host with its feed and keys in the environment, as the test build reads them.
class UpdateNetwork : public ::testing::Test {
protected:
    // One server process serves the whole suite. It starts before any fixture object exists, which
    // is why the server and the folder it serves are static.
    static void SetUpTestSuite() { server = std::make_unique<MockUpdateServer>(root.path().string()); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        ASSERT_TRUE(server->running());
        // The server outlives each test, so earlier answers and the request log must go first:
        // tests compare requested() with exact counts.
        server->reset();
        feed.set(server->url("/updates/tarvelo-linux.json"));
        // gtest builds a new fixture for each test, so the key pair is new too and the trusted
        // list has to be set again to match it.
        keys.set(signer.publicB64());
        previousData = Paths::overrideDataDir;
        Paths::overrideDataDir = data.path().string();
        previousDispatch = Dispatch::backend();
        Dispatch::install(queue);
        // The lambda holds a pointer to this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        Speaker::shared().status = [this](const std::string& text) { said.push_back(text); };
    }
    void TearDown() override {
        Paths::overrideDataDir = previousData;
        AppUpdate::overrideRunningPrefix.reset();
        Speaker::shared().status = nullptr;
        // Leftover jobs run while the manual queue is still installed, and after the speech hook
        // is cleared so that they cannot write to said.
        queue->runPending();
        Dispatch::install(previousDispatch);
        ProgressDownload::current().reset();
    }

    // Signs with the key whose public half SetUp put in the trusted list, and replaces the feed's
    // answer until the next program or reset.
    void publish(const nlohmann::json& manifest) const {
        server->program("/updates/tarvelo-linux.json", 200, signer.envelope(manifest));
    }

    // Runs a download to its end; (archive path, message).
    std::pair<std::optional<std::string>, std::string> download(const AppUpdate::Info& info) {
        // Two layers: the outer optional tells whether the callback ran at all, the inner one
        // whether the download produced an archive.
        std::optional<std::pair<std::optional<std::string>, std::string>> result;
        ProgressDownload::start(info, [&](std::optional<std::string> path, std::string message) {
            result.emplace(std::move(path), std::move(message));
        });
        // The callback writes to the local result by reference, so it has to run before this
        // function returns.
        queue->runPending();
        EXPECT_TRUE(result.has_value());
        return result.value_or(std::make_pair(std::nullopt, std::string("(no answer)")));
    }

    inline static ScratchDir root;
    inline static std::unique_ptr<MockUpdateServer> server;
    Signer signer;
    // These save the variables when constructed and restore them when destroyed, so a test may
    // call set freely and TearDown need not undo it.
    EnvironmentValue feed{"TARVELO_TEST_UPDATE_FEED"};
    EnvironmentValue keys{"TARVELO_TEST_UPDATE_KEYS"};
    ScratchDir data;
    std::optional<std::string> previousData;
    std::shared_ptr<Dispatch::ManualBackend> queue = std::make_shared<Dispatch::ManualBackend>();
    std::shared_ptr<Dispatch::Backend> previousDispatch;
    std::vector<std::string> said;
};

// The sum is taken from the given bytes, not from what the server sends, so a test can make the
// two disagree. A size of 0 stands for no stated size and does not limit the download to nothing.
AppUpdate::Info infoFor(const std::string& url, const std::string& bytes, std::int64_t size = 0) {
    AppUpdate::Info info;
    info.version = "9.9.9";
    info.url = url;
    info.sha256 = Crypto::sha256Hex(bytes);
    info.size = size;
    return info;
}

} // namespace

TEST(UpdateAddresses, OnlyHttpsOrInATestBuildLoopbackHttp) {
    for (const char* allowed :
         {"https://updates.example.org/a.tar.gz", "http://127.0.0.1:8080/a", "http://localhost/a"})
        EXPECT_TRUE(AppUpdate::isAllowedAddress(allowed)) << allowed;
    // The last address only begins like loopback; its host is a different name, so matching a
    // prefix would wrongly let it through.
    for (const char* refused : {"http://updates.example.org/a", "ftp://127.0.0.1/a", "https://",
                                "file:///etc/passwd", "not an address", "http://127.0.0.1.evil.example/a"})
        EXPECT_FALSE(AppUpdate::isAllowedAddress(refused)) << refused;
}

TEST_F(UpdateNetwork, ChecksAndSaysWhyItCouldNot) {
    publish({{"version", "9.9.9"}, {"url", "https://example.org/t.tar.gz"}});
    auto result = AppUpdate::check("1.2.0");
    EXPECT_TRUE(result.available);
    EXPECT_EQ(result.message, "Version 9.9.9 is available. You have 1.2.0.");

    server->program("/updates/tarvelo-linux.json", 404, "<html>missing</html>");
    result = AppUpdate::check("1.2.0");
    EXPECT_FALSE(result.info.has_value());
    EXPECT_EQ(result.message, "Could not reach the update server. the server answered 404");

    // Status 200 alone is not success: an empty body gets its own message.
    server->program("/updates/tarvelo-linux.json", 200, "");
    EXPECT_EQ(AppUpdate::check("1.2.0").message,
              "Could not reach the update server. the server sent nothing");

    // Relies on nothing listening on port 9, so that the connection itself fails.
    feed.set("http://127.0.0.1:9/updates/tarvelo-linux.json");
    EXPECT_EQ(AppUpdate::check("1.2.0").message,
              "Could not reach the update server. could not connect to the server");
}

// The limit is inclusive: ten bytes pass a limit of 10 and throw at 9.
TEST_F(UpdateNetwork, FetchesUpToItsLimitExactly) {
    server->program("/ten", 200, "0123456789");
    EXPECT_EQ(AppUpdate::fetch(server->url("/ten"), 10), "0123456789");
    try {
        AppUpdate::fetch(server->url("/ten"), 9);
        ADD_FAILURE() << "a body over the limit was taken";
    } catch (const AppUpdate::FetchError& e) {
        EXPECT_EQ(e.kind, AppUpdate::FetchError::Kind::tooLarge);
        EXPECT_STREQ(e.what(), "the download was larger than expected");
    }
}

TEST_F(UpdateNetwork, KeepsTheScheduleInItsStamp) {
    const std::string folder = data.path().string();
    const double t = now();
    EXPECT_EQ(AppUpdate::lastChecked(folder), 0);
    // With no stamp the last check counts as time 0, far more than 24 hours ago, so a check is
    // due.
    EXPECT_TRUE(AppUpdate::shouldCheck(folder, 24, t));
    const struct {
        double age;
        // 23 h 59 min is 86340 seconds, short of the 86400 in 24 hours, while exactly 24 hours is
        // due. An age of -1 is a stamp one second in the future, which also counts as due, so a
        // clock set back cannot hold up checks.
        bool due;
    } ages[] = {{23 * 3600 + 59 * 60, false}, {24 * 3600, true}, {-1, true}, {60, false}};
    for (const auto& a : ages) {
        AppUpdate::stampCheck(folder, t - a.age);
        EXPECT_EQ(AppUpdate::shouldCheck(folder, 24, t), a.due) << a.age;
    }
    EXPECT_EQ(ScratchDir::read(data.file("last_app_check.json")).find('\n'), std::string::npos);
    // A number stored as text, broken JSON, an array and a missing field all read as never
    // checked, without an exception.
    for (const char* stamp : {R"({"last_check":"1700000000"})", "not json", "[1]", "{}"}) {
        ScratchDir::write(data.file("last_app_check.json"), stamp);
        EXPECT_EQ(AppUpdate::lastChecked(folder), 0) << stamp;
    }
}

TEST_F(UpdateNetwork, AnAutomaticCheckRunsOnlyForAnInstalledCopyWhenDue) {
    publish({{"version", "1.2.0"}, {"url", "https://example.org/t.tar.gz"}});
    const std::string folder = data.path().string();
    AppUpdate::overrideRunningPrefix = data.file("not-a-prefix");

    // With false, a copy that is not installed is skipped without a request or a stamp; with true
    // the check below runs anyway and reports its result.
    auto found = AppUpdate::autoCheck(folder, false, 24);
    EXPECT_FALSE(found.info.has_value());
    EXPECT_FALSE(fs::exists(data.file("last_app_check.json")));
    EXPECT_TRUE(server->requested().empty());

    found = AppUpdate::autoCheck(folder, true, 24);
    EXPECT_EQ(found.message, "You have the newest version.");
    EXPECT_GT(AppUpdate::lastChecked(folder), 0);

    AppUpdate::overrideRunningPrefix = makePrefix(data.path() / "opt" / "tarvelo", "x").string();
    // The forced check above left a fresh stamp, which would make this one not due.
    fs::remove(data.file("last_app_check.json"));
    found = AppUpdate::autoCheck(folder, false, 24);
    EXPECT_TRUE(found.info.has_value());
    EXPECT_FALSE(found.message.has_value()) << "nothing to tell when there is no update";
    // One request from the forced check and one from this one; the count must stay at 2 below.
    EXPECT_EQ(server->requested().size(), 2u);
    // Checked now: not again until the interval has passed, also after a failure.
    found = AppUpdate::autoCheck(folder, false, 24);
    EXPECT_FALSE(found.info.has_value());
    EXPECT_EQ(server->requested().size(), 2u);
}

TEST_F(UpdateNetwork, ABuildThatTrustsNoKeyNeverAsksTheHost) {
    publish({{"version", "9.9.9"}, {"url", "https://example.org/t.tar.gz"}});
    const std::string folder = data.path().string();
    AppUpdate::overrideRunningPrefix = makePrefix(data.path() / "opt" / "tarvelo", "x").string();
    // A 32-byte key is whole; shorter, longer or undecodable texts trust nothing.
    for (const char* none : {"none", "AAAA", "QUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFB,not base64!"}) {
        keys.set(none);
        EXPECT_FALSE(AppUpdate::trustsAnyKey()) << none;
        const auto result = AppUpdate::check("1.2.0");
        EXPECT_FALSE(result.available) << none;
        EXPECT_FALSE(result.info.has_value()) << none;
        EXPECT_EQ(result.message, AppUpdate::noTrustedKey) << none;
        // The automatic check stays silent about the missing key, while the forced one gives the
        // reason.
        EXPECT_FALSE(AppUpdate::autoCheck(folder, false, 24).message.has_value()) << none;
        EXPECT_EQ(AppUpdate::autoCheck(folder, true, 24).message, std::string(AppUpdate::noTrustedKey))
            << none;
    }
    EXPECT_TRUE(server->requested().empty());
    EXPECT_FALSE(fs::exists(data.file("last_app_check.json")))
        << "nothing was checked, so nothing is stamped";

    // Entries are separated by commas, and an unusable one does not spoil the others.
    keys.set("none," + signer.publicB64());
    EXPECT_TRUE(AppUpdate::trustsAnyKey()) << "one whole key is enough";
    EXPECT_TRUE(AppUpdate::check("1.2.0").available);
}

TEST_F(UpdateNetwork, DownloadsIntoAPrivateFolderAndChecksTheSum) {
    const std::string bytes(300'000, 'u');
    server->program("/t.tar.gz", 200, bytes);
    AppUpdate::Info info = infoFor(server->url("/t.tar.gz"), bytes);
    // Capitals in the signed sum must still match. The cast keeps toupper's argument in its valid
    // range.
    for (char& c : info.sha256)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    info = *AppUpdate::Info::from(
        nlohmann::json{{"version", "9.9.9"}, {"url", info.url}, {"sha256", info.sha256}});

    const auto [path, message] = download(info);
    ASSERT_TRUE(path.has_value()) << message;
    EXPECT_EQ(message, "Downloaded 9.9.9.");
    EXPECT_EQ(ScratchDir::read(*path), bytes);
    EXPECT_EQ(fs::path(*path).filename(), "Tarvelo-linux.tar.gz");
    EXPECT_EQ(fs::status(fs::path(*path).parent_path()).permissions(), fs::perms::owner_all);
    // After a success the folder belongs to the caller. It is not inside the fixture's scratch
    // folder, so nothing else here would remove it.
    fs::remove_all(fs::path(*path).parent_path());
    // Announced by the server: progress in quarters, each once, never 100.
    EXPECT_EQ(said, (std::vector<std::string>{"25 percent downloaded.", "50 percent downloaded.",
                                              "75 percent downloaded."}));
}

TEST_F(UpdateNetwork, ThrowsAwayWhatIsNotTheSignedDownload) {
    // Temporary files are sent to an empty folder of the test's own, so that anything left after a
    // failed download shows up in the is_empty check.
    const std::string tmp = data.file("tmp");
    fs::create_directories(tmp);
    EnvironmentValue tmpdir("TMPDIR");
    tmpdir.set(tmp);
    const std::string bytes = "the real archive";
    server->program("/t.tar.gz", 200, bytes);
    server->program("/gone.tar.gz", 404, "<html>Not found</html>");
    // The 404 page is reported as a wrong checksum, not by its status. The real archive is 16
    // bytes, over the signed size of 5 in the third case.
    const struct {
        const char* what;
        AppUpdate::Info info;
        std::string_view message;
    } cases[] = {
        {"an error page", infoFor(server->url("/gone.tar.gz"), bytes), ProgressDownload::checksumMismatch},
        {"no checksum", infoFor(server->url("/t.tar.gz"), ""), ProgressDownload::checksumMismatch},
        {"more than the signed size", infoFor(server->url("/t.tar.gz"), bytes, 5),
         ProgressDownload::tooLarge},
        {"no address", infoFor("not an address", bytes), ProgressDownload::notAnAddress},
        {"plain HTTP elsewhere", infoFor("http://updates.example.org/t.tar.gz", bytes),
         ProgressDownload::notSecure},
    };
    for (auto c : cases) {
        // infoFor always fills in a sum, so it is emptied here, on the loop's own copy of the
        // case.
        if (std::string_view(c.what) == "no checksum")
            c.info.sha256.clear();
        const auto [path, message] = download(c.info);
        EXPECT_FALSE(path.has_value()) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_TRUE(fs::is_empty(tmp)) << c.what << ": the download was left behind";
    }
}

TEST_F(UpdateNetwork, SpeaksEachQuarterOnceAndInOrder) {
    // A jump to 80 of 100 speaks only 75, not the quarters it passed, and 100 percent is silent.
    // When the server gives no total the signed size is used: 50 and 100 of 200 speak 25 and 50.
    // With neither, nothing is said.
    const struct {
        std::int64_t size;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls; // written, expected
        std::vector<std::string> spoken;
    } cases[] = {
        {0, {{10, 100}, {20, 100}, {24, 100}}, {}},
        {0, {{25, 100}, {26, 100}, {30, 100}}, {"25 percent downloaded."}},
        {0, {{80, 100}, {100, 100}}, {"75 percent downloaded."}},
        {0, {{50, 0}, {100, 0}}, {}},
        {200, {{50, 0}, {100, 0}, {200, 0}}, {"25 percent downloaded.", "50 percent downloaded."}},
    };
    for (const auto& c : cases) {
        said.clear();
        // A new object for each case, so quarters already spoken in one case cannot silence the
        // next.
        ProgressDownload download;
        download.info.size = c.size;
        for (const auto& [written, expected] : c.calls)
            download.progress(written, expected);
        EXPECT_EQ(said, c.spoken) << c.calls.size() << " calls, size " << c.size;
    }
}
