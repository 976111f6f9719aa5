/*
 * Checks how feedback records are built, kept in feedback_queue.json and posted to a host, where a
 * record leaves the queue only once the host has taken it. The fixtures install a manual dispatch
 * backend, so deferred work waits until a test runs it, and one test swaps in real threads to make
 * a flush and a submit overlap. Sending tests program a mock host and then compare its log with
 * the returned counts and with what is still queued. The dispatch backend, the host address in the
 * environment and the request time-out belong to the whole process, so TearDown puts them back.
 */
#include "MockFeedbackHost.h"
#include "ScratchDir.h"
#include "data/C.h"
#include "data/Settings.h"
#include "platform/Dispatch.h"
#include "platform/KernelRelease.h"
#include "speech/Speaker.h"
#include "update/Feedback.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

using nlohmann::json;

namespace {

// Background work on real threads; main-queue work waits for the test to run it.
class ThreadedBackend : public Dispatch::Backend {
public:
    // Destroying a std::thread that is still joinable ends the process, so each worker is joined
    // first. Main-queue work still waiting at this point is dropped without being run.
    ~ThreadedBackend() override {
        for (auto& t : threads_)
            t.join();
    }
    // Workers call this from their own threads; the notification wakes a runUntil that is waiting
    // for work.
    void toMain(Dispatch::Work work) override {
        std::lock_guard g(lock_);
        main_.push_back(std::move(work));
        changed_.notify_all();
    }
    // The work starts at once on a new thread. Threads are not reused, and finished ones stay in
    // the list until the destructor joins them.
    void toGlobal(Dispatch::Work work) override {
        std::lock_guard g(lock_);
        threads_.emplace_back(std::move(work));
    }
    // The delay is ignored: timed work joins the back of the main queue at once, so it runs in
    // order of arrival and not of due time.
    void after(double, Dispatch::Work work) override { toMain(std::move(work)); }
    bool isMainThread() const override { return std::this_thread::get_id() == mainThread_; }

    // Runs main-queue work until done() holds, for at most the given seconds.
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // done() is asked before any waiting and without the lock held, so a condition that
        // already holds returns true at once, and done() may itself call code that queues work.
        while (!done()) {
            // The time is looked at only between two pieces of work. A long piece is never
            // interrupted, so the call can last longer than the given seconds.
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::unique_lock g(lock_);
            // The wait is cut into 20 ms slices because done() may depend on something that never
            // touches this queue, such as the mock host's count of started posts; without the
            // slices such a change would go unnoticed.
            if (!changed_.wait_for(g, std::chrono::milliseconds(20), [this] { return !main_.empty(); }))
                continue;
            // The work is taken out and the lock released before it runs, because it may call
            // toMain or toGlobal, which lock the same non-recursive mutex and would otherwise
            // deadlock.
            auto work = std::move(main_.front());
            main_.pop_front();
            g.unlock();
            work();
        }
        return true;
    }

private:
    // The thread that creates the backend counts as the main one, so runUntil has to be called
    // from that same thread for isMainThread() to be true inside the work.
    std::thread::id mainThread_ = std::this_thread::get_id();
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Dispatch::Work> main_;
    std::vector<std::thread> threads_;
};

// A record without a message yields an empty string, so positions still match those in the input.
// Each element must be an object, since value() throws on anything else.
std::vector<std::string> messages(const json& records) {
    std::vector<std::string> out;
    for (const auto& r : records)
        out.push_back(r.value("message", ""));
    return out;
}

} // namespace

// Gives each test a data folder and a manual backend. The base class is set up first and torn down
// last, so the folder is there for as long as this fixture's own state is.
class FeedbackTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        // Has to be read before install() below, or TearDown would put the manual backend back
        // instead of the earlier one.
        previous = Dispatch::backend();
        manual = std::make_shared<Dispatch::ManualBackend>();
        Dispatch::install(manual);
        // Copied into a string because the pointer from getenv may stop being valid once a test
        // calls setenv or unsetenv. An empty optional means the variable was not set, which
        // TearDown restores with unsetenv.
        if (const char* url = std::getenv("TARVELO_TEST_FEEDBACK_URL"))
            savedURL = url;
    }
    void TearDown() override {
        Dispatch::install(previous);
        if (savedURL)
            setenv("TARVELO_TEST_FEEDBACK_URL", savedURL->c_str(), 1);
        else
            unsetenv("TARVELO_TEST_FEEDBACK_URL");
        // The time-out is shared by all tests in the process, and one of them lowers it to 0.3
        // seconds.
        Feedback::requestTimeout = 20;
        DataFolderTest::TearDown();
    }

    // Reads the raw bytes instead of going through Feedback::queue(), which moves a file of the
    // wrong shape aside and so could change what is being checked.
    std::string queueText() const { return ScratchDir::read(file("feedback_queue.json")); }

    std::shared_ptr<Dispatch::Backend> previous;
    std::shared_ptr<Dispatch::ManualBackend> manual;
    std::optional<std::string> savedURL;
};

// The feedback host, shared by the tests that send; each test starts with an empty log.
class FeedbackSendTest : public WithFeedbackHost<FeedbackTest> {
protected:
    void program(const json& p) const { host->program(p); }
    json log() const { return host->log(); }
    std::vector<std::string> posted() const { return host->messages(); }
    int started() const { return host->started(); }
    // ASSERT_TRUE needs a function returning void and leaves only this one: after a failed record
    // the remaining texts are not queued, but the calling test goes on.
    void queueMessages(std::initializer_list<const char*> texts) const {
        for (const char* text : texts)
            ASSERT_TRUE(Feedback::record(Feedback::build("bug", text)));
    }
};

TEST_F(FeedbackTest, RecordCarriesTheSixKeysAndNothingPersonal) {
    const json r = Feedback::build("speech", "  \n the voice stops \t\n");
    std::vector<std::string> keys;
    for (const auto& [k, v] : r.items())
        keys.push_back(k);
    // nlohmann::json keeps object keys sorted, so the expected list is alphabetical and does not
    // depend on the order in which build() sets them.
    EXPECT_EQ(keys, (std::vector<std::string>{"diagnostics", "install", "message", "type", "type_label",
                                              "written_at"}));
    EXPECT_EQ(r["type"], "speech");
    EXPECT_EQ(r["type_label"], "Speech problem - wrong voice, silence, or bad pronunciation");
    EXPECT_EQ(r["message"], "the voice stops");
    // regex_match has to cover the whole text, so a time without its three millisecond digits or
    // without the closing Z fails.
    EXPECT_TRUE(std::regex_match(r["written_at"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
    EXPECT_TRUE(std::regex_match(r["install"].get<std::string>(), std::regex("[0-9a-f]{8}")));

    const json& d = r["diagnostics"];
    // Nine of the ten keys are checked below and color_scheme in the stored-scheme test. The exact
    // count makes any added field fail here, so nothing new is attached to reports unnoticed.
    EXPECT_EQ(d.size(), 10u);
    EXPECT_EQ(d["product"], "Tarvelo");
    EXPECT_EQ(d["version"], std::string(C::appVersion));
    EXPECT_TRUE(std::regex_match(d["platform"].get<std::string>(), std::regex(R"(Linux \d+\.\d+\.\d+)")))
        << d["platform"];
    // The Linux words for the outputs, never the other editions'.
    EXPECT_TRUE(d["speech_output"] == "System voice" || d["speech_output"] == "Orca") << d["speech_output"];
    EXPECT_TRUE(d["speech_rate"].is_number_integer());
    EXPECT_TRUE(d["speech_pitch"].is_number_integer());
    EXPECT_EQ(d["font_size"], "medium");
    EXPECT_TRUE(d["high_contrast"].is_boolean());
    EXPECT_TRUE(d["animations"].is_boolean());

    // An unknown kind is carried as it came; spaces only become an empty message.
    const json odd = Feedback::build("mystery", " \n\t ");
    EXPECT_EQ(odd["type_label"], "mystery");
    EXPECT_EQ(odd["message"], "");
    // Building stores nothing but the identifier.
    EXPECT_FALSE(std::filesystem::exists(file("feedback_queue.json")));
    // Both records carry the same identifier: the first build() stored it and the second read it
    // back.
    EXPECT_EQ(odd["install"], r["install"]);
}

TEST_F(FeedbackTest, ReadBackNamesTheKindAndWhatIsAttached) {
    // The short word differs from the full label: a speech record's label goes on with "wrong
    // voice, silence, or bad pronunciation", yet it is read back as just "speech problem".
    const std::vector<std::pair<std::string, std::string>> kinds{
        {"bug", "bug"},
        {"accessibility", "accessibility problem"},
        {"speech", "speech problem"},
        {"confusing", "confusing"},
        {"feature", "feature request"},
        {"praise", "praise"},
        {"other", "something else"},
    };
    for (const auto& [key, word] : kinds) {
        const std::string text = Feedback::readBack(Feedback::build(key, "hello"));
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with".
        EXPECT_EQ(text.rfind("Send this " + word + "? hello Also attached: version " +
                                 std::string(C::appVersion) + ", Linux ",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find(", speech output "), std::string::npos);
        EXPECT_NE(text.find(", colour scheme "), std::string::npos);
        EXPECT_TRUE(
            text.ends_with(". No journal entries, scores or lookups are included. Your report is "
                           "numbered when it arrives, so it can be answered without knowing who you are."))
            << text;
    }
    // Whatever a record lacks reads as empty text; the version is always the running one.
    EXPECT_EQ(
        Feedback::readBack(json{{"diagnostics", "not an object"}, {"type_label", 7}}),
        "Send this ?  Also attached: version " + std::string(C::appVersion) +
            ", , speech output , colour scheme . No journal entries, scores or lookups are included. Your "
            "report is numbered when it arrives, so it can be answered without knowing who you are.");
}

TEST_F(FeedbackTest, InstallIdentifierIsMadeOnceAndKeptAsStored) {
    const std::string first = Feedback::installID();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}")));
    EXPECT_EQ(Feedback::installID(), first);
    EXPECT_EQ(json::parse(ScratchDir::read(file("install_id.json"))), json({{"id", first}}));

    // Any non-empty stored text is used as it is.
    ScratchDir::write(file("install_id.json"), R"({"id": "not hex at all"})");
    EXPECT_EQ(Feedback::installID(), "not hex at all");
    // A damaged file is kept aside and replaced.
    ScratchDir::write(file("install_id.json"), "{broken");
    const std::string fresh = Feedback::installID();
    EXPECT_TRUE(std::regex_match(fresh, std::regex("[0-9a-f]{8}")));
    EXPECT_TRUE(std::filesystem::exists(file("install_id.json.corrupt-1")));
    // Would differ if the replacement had been returned without being written, since the next call
    // would then make another one.
    EXPECT_EQ(Feedback::installID(), fresh);
}

// Three numbers and nothing else: a build suffix (a custom one can name the machine) stays out.
TEST(FeedbackPlatform, KernelReleaseIsThreeNumbersWithoutItsSuffix) {
    // Numbers that are absent become 0 and a fourth is dropped. "6.8-rc1" stops at the dash after
    // two numbers, so the 1 in rc1 is not taken for the third and the result is 6.8.0.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"6.18.44-fc-v2836", "6.18.44"},
        {"6.1.0-18-amd64", "6.1.0"},
        {"6.8-rc1", "6.8.0"},
        {"5", "5.0.0"},
        {"6.1.", "6.1.0"},
        {"", "0.0.0"},
        {"4.19.0.1-x", "4.19.0"},
        {"6.5.0+", "6.5.0"},
    };
    for (const auto& [release, want] : cases)
        EXPECT_EQ(platform::releaseNumbers(release, 3), want) << release;
    EXPECT_TRUE(std::regex_match(Feedback::platformLine(), std::regex(R"(Linux \d+\.\d+\.\d+)")))
        << Feedback::platformLine();
}

// Before the window reports how it looks, the stored scheme is reported, under the name it is stored by.
TEST_F(FeedbackTest, StoredHighContrastSchemeIsReportedAsHighContrast) {
    // Clears any look a window has reported, so that diagnostics() falls back to the settings
    // changed below.
    Feedback::useLook(nullptr);
    Settings& settings = Speaker::shared().settings();
    // These settings belong to the shared speaker and outlive the test. The checks in the loop are
    // EXPECT, not ASSERT, so a failure still reaches the line that puts the scheme back.
    const std::string kept = settings.colorScheme;
    for (const auto& [scheme, high] : std::vector<std::pair<std::string, bool>>{
             {"high-contrast", true}, {"dark", false}, {"default", false}}) {
        settings.colorScheme = scheme;
        const json d = Feedback::diagnostics();
        EXPECT_EQ(d["color_scheme"], scheme);
        EXPECT_EQ(d["high_contrast"], high) << scheme;
    }
    settings.colorScheme = kept;
}

TEST_F(FeedbackTest, QueueOfAnotherShapeIsEmptyAndKeptAside) {
    // Valid JSON, but not a list of objects: an object, a list with one wrong element, and a list
    // with no objects at all. In the second case the single 3 makes the whole file count as
    // damaged, good record included.
    for (const char* bytes : {"{\"a\": 1}", "[{\"message\": \"x\"}, 3]", "[1, 2]"}) {
        ScratchDir::write(file("feedback_queue.json"), bytes);
        EXPECT_TRUE(Feedback::queue().empty()) << bytes;
        EXPECT_EQ(ScratchDir::read(file("feedback_queue.json.corrupt-1")), bytes);
        // Once the bad file is out of the way a new queue starts, holding just this record.
        ASSERT_TRUE(Feedback::record(Feedback::build("bug", "new")));
        EXPECT_EQ(messages(Feedback::queue()), (std::vector<std::string>{"new"})) << bytes;
        // Removed so that the next round's check reads a copy made in that round and not one left
        // from this one.
        std::filesystem::remove(file("feedback_queue.json.corrupt-1"));
        std::filesystem::remove(file("feedback_queue.json"));
    }
    // A damaged file too, by the load itself.
    ScratchDir::write(file("feedback_queue.json"), "[{");
    EXPECT_TRUE(Feedback::queue().empty());
    EXPECT_TRUE(std::filesystem::exists(file("feedback_queue.json.corrupt-1")));
}

TEST_F(FeedbackTest, QueueThatCannotBeReadIsNeverOverwritten) {
    // A folder in place of the file makes reading fail for every user, root included, which
    // permission bits would not do.
    std::filesystem::create_directories(file("feedback_queue.json"));
    // record() has to report failure here. Treating an unreadable queue as an empty one would
    // replace records that are still in it.
    EXPECT_FALSE(Feedback::record(Feedback::build("bug", "lost?")));
    EXPECT_TRUE(std::filesystem::is_directory(file("feedback_queue.json")));
}

TEST_F(FeedbackTest, EmptyQueueStartsNothing) {
    Feedback::flushInBackground();
    // With nothing queued not even a background job is scheduled, so there is nothing pending to
    // run.
    EXPECT_EQ(manual->pendingCount(), 0u);
    const Feedback::Counts c = Feedback::flush();
    EXPECT_EQ(c.sent, 0);
    EXPECT_EQ(c.queued, 0);
}

TEST_F(FeedbackTest, OnlyTheConfiguredHostOrThisMachineInATestBuild) {
    ASSERT_TRUE(C::testBuild);
    unsetenv("TARVELO_TEST_FEEDBACK_URL");
    EXPECT_EQ(Feedback::endpoint(), C::feedbackURL());
    EXPECT_EQ(C::feedbackURL().rfind("https://", 0), 0u);
    EXPECT_TRUE(C::feedbackURL().ends_with("/beta/feedback"));
    setenv("TARVELO_TEST_FEEDBACK_URL", "http://127.0.0.1:9/beta/feedback", 1);
    EXPECT_EQ(Feedback::endpoint(), "http://127.0.0.1:9/beta/feedback");
    // Plain HTTP elsewhere is never used, not even by falling back to the real host.
    setenv("TARVELO_TEST_FEEDBACK_URL", "http://example.org/beta/feedback", 1);
    // An empty endpoint means there is nowhere to send, so the flush below leaves the record
    // queued.
    EXPECT_EQ(Feedback::endpoint(), "");
    ASSERT_TRUE(Feedback::record(Feedback::build("bug", "stays")));
    EXPECT_EQ(Feedback::flush().queued, 1);
}

TEST_F(FeedbackSendTest, QueuedRecordsGoOutOldestFirst) {
    queueMessages({"one", "two", "three"});
    // Taken before the flush, which empties the queue, so that the log can be compared with the
    // stored records further down.
    const json queued = Feedback::queue();
    const Feedback::Counts c = Feedback::flush();
    EXPECT_EQ(c.sent, 3);
    EXPECT_EQ(c.queued, 0);
    EXPECT_EQ(posted(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(Feedback::queue().empty());
    // The file stays and holds an empty list; it is not deleted after the last record has gone.
    EXPECT_EQ(json::parse(queueText()), json::array());

    // Each post is the record itself, as JSON, from this version.
    const json entries = log();
    // The check of posted() above fixes the count at three, so index i means the same record in
    // both lists.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i]["record"], queued[i]);
        EXPECT_EQ(entries[i]["type"], "application/json");
        EXPECT_EQ(entries[i]["agent"], "Tarvelo/" + std::string(C::appVersion));
    }
}

TEST_F(FeedbackSendTest, RefusedRecordStaysWithTheLaterOnesInOrder) {
    queueMessages({"one", "two", "three"});
    // Only the first round can send "one". It is gone from the queue afterwards, so the 404 and
    // 302 rounds start with the refused "two" and send nothing, which is why the expected count
    // depends on the status.
    for (int status : {500, 404, 302}) {
        program({{"refuse", {"two"}}, {"status", status}});
        const Feedback::Counts c = Feedback::flush();
        EXPECT_EQ(c.sent, status == 500 ? 1 : 0) << status;
        EXPECT_EQ(c.queued, 2) << status;
        EXPECT_EQ(messages(Feedback::queue()), (std::vector<std::string>{"two", "three"})) << status;
    }
    // Nothing after a refusal was tried.
    EXPECT_EQ(posted(), (std::vector<std::string>{"one", "two", "two", "two"}));

    // An empty program ends the refusals. The next flush resumes at "two", the head of the queue,
    // and adds "two" and "three" to the four posts already logged.
    program(json::object());
    const Feedback::Counts c = Feedback::flush();
    EXPECT_EQ(c.sent, 2);
    EXPECT_EQ(c.queued, 0);
    EXPECT_EQ(posted(), (std::vector<std::string>{"one", "two", "two", "two", "two", "three"}));
}

// Whether a record was taken is the status of the host it was meant for: a
// long answer is no failure, and the message and install id never go on to
// another host because an answer says so.
TEST_F(FeedbackSendTest, OnlyTheStatusCountsAndNoRedirectLeavesTheHost) {
    const std::string here = host->url().substr(0, host->url().rfind("/beta/"));
    const std::string elsewhere = "http://localhost:" + here.substr(here.rfind(':') + 1);
    // 307 and 308 tell the client to repeat the same post with its body, so they may be followed
    // on the same host. A 303 asks for a GET, which has no body to carry the record.
    const struct {
        const char* label;
        json program;
        int sent;
        std::vector<std::string> arrivedAt;
    } cases[] = {
        {"a 200 with a 2 MiB answer", {{"body_bytes", 2 << 20}}, 1, {"/beta/feedback"}},
        {"a 307 to another host", {{"redirect", elsewhere + "/beta/moved"}}, 0, {"/beta/feedback"}},
        {"a 308 to another host",
         {{"redirect", elsewhere + "/beta/moved"}, {"status", 308}},
         0,
         {"/beta/feedback"}},
        {"a 307 on the same host",
         {{"redirect", here + "/beta/moved"}},
         1,
         {"/beta/feedback", "/beta/moved"}},
        {"a 303 on the same host, which would lose the record",
         {{"redirect", here + "/beta/moved"}, {"status", 303}},
         0,
         {"/beta/feedback"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // arrivedAt is compared with the whole log and the counts with the whole queue, so each
        // case starts with both of them empty.
        host->begin();
        std::filesystem::remove(file("feedback_queue.json"));
        program(c.program);
        queueMessages({"hello"});
        const Feedback::Counts counts = Feedback::flush();
        EXPECT_EQ(counts.sent, c.sent);
        EXPECT_EQ(counts.queued, 1 - c.sent) << "a record not taken stays queued";
        std::vector<std::string> paths;
        for (const auto& entry : log())
            paths.push_back(entry["path"]);
        EXPECT_EQ(paths, c.arrivedAt);
    }
}

TEST_F(FeedbackSendTest, AnswerLaterThanTheTimeOutIsNotDelivered) {
    // Shorter than the host's delay of one second, so the client gives up first. The host may
    // still have read the post, but without a status it counts as not taken.
    Feedback::requestTimeout = 0.3;
    program({{"delay", 1.0}});
    queueMessages({"slow"});
    const Feedback::Counts c = Feedback::flush();
    EXPECT_EQ(c.sent, 0);
    EXPECT_EQ(c.queued, 1);
    EXPECT_EQ(messages(Feedback::queue()), (std::vector<std::string>{"slow"}));
}

TEST_F(FeedbackSendTest, NoHostLeavesEverythingQueued) {
    // Relies on nothing listening on port 9 of this machine, so the connection itself fails
    // instead of being answered with a refusal.
    setenv("TARVELO_TEST_FEEDBACK_URL", "http://127.0.0.1:9/beta/feedback", 1);
    queueMessages({"one", "two"});
    const Feedback::Counts c = Feedback::flush();
    EXPECT_EQ(c.sent, 0);
    EXPECT_EQ(c.queued, 2);
}

TEST_F(FeedbackSendTest, SubmitDuringASlowFlushIsSentOnceAndNotLost) {
    auto threads = std::make_shared<ThreadedBackend>();
    // The manual backend would run the flush on the test's own thread, where nothing could be
    // submitted in the middle of it.
    Dispatch::install(threads);
    // Holds each post open for 0.4 seconds, long enough for the submit to arrive while the first
    // is under way.
    program({{"delay", 0.4}});
    queueMessages({"one", "two"});

    Feedback::flushInBackground();
    // The first record is on its way when the user sends a new one.
    ASSERT_TRUE(threads->runUntil([this] { return started() >= 1; }, 10));
    std::optional<Feedback::Submitted> answer;
    Feedback::submit("bug", "three", [&answer](Feedback::Submitted s) { answer = s; });
    // A second start-up flush asked for meanwhile changes nothing either.
    Feedback::flushInBackground();
    ASSERT_TRUE(threads->runUntil([&answer] { return answer.has_value(); }, 20));

    EXPECT_TRUE(answer->stored);
    // Whether "two" is counted in this answer or in the earlier flush depends on timing, so only a
    // lower bound is certain. The log below shows that each record went out once.
    EXPECT_GE(answer->sent, 1);
    EXPECT_EQ(answer->queued, 0);
    EXPECT_EQ(posted(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(Feedback::queue().empty());
    // Posts never overlapped: one flush at a time.
    const json entries = log();
    // Each post must start no earlier than the one before it ended, with 0.01 seconds allowed for
    // rounding of the times.
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_GE(entries[i]["started"].get<double>(), entries[i - 1]["ended"].get<double>() - 0.01);
    // Makes Dispatch let go of the threaded backend, so that its workers can be joined when the
    // test's own pointer goes.
    Dispatch::install(manual);
}

TEST_F(FeedbackSendTest, TwoFlushesAtOnceSendEachRecordOnce) {
    program({{"delay", 0.2}});
    queueMessages({"one", "two", "three"});
    // Each thread writes only its own counts, and they are read after both joins, so no lock is
    // needed.
    Feedback::Counts a, b;
    std::thread first([&a] { a = Feedback::flush(); });
    std::thread second([&b] { b = Feedback::flush(); });
    first.join();
    second.join();
    // Only the sum is fixed: one flush may send all three and the other none, or they may share
    // them.
    EXPECT_EQ(a.sent + b.sent, 3);
    EXPECT_EQ(posted(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(Feedback::queue().empty());
}

TEST_F(FeedbackSendTest, SubmitReportsWhatHappenedToTheNewRecord) {
    // Sent at once.
    std::optional<Feedback::Submitted> answer;
    Feedback::submit("praise", "lovely", [&answer](Feedback::Submitted s) { answer = s; });
    // The record is in the file before anything is sent.
    EXPECT_EQ(messages(Feedback::queue()), (std::vector<std::string>{"lovely"}));
    // Runs the deferred sending and the callback on this thread, so the answer is there once it
    // returns.
    manual->runPending();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->sent, 1);
    EXPECT_EQ(answer->queued, 0);

    // An older record is refused: the new one waits behind it.
    program({{"refuse", {"old"}}});
    queueMessages({"old"});
    // Without the reset, the answer from the first part would satisfy the ASSERT below even if
    // this callback never ran.
    answer.reset();
    Feedback::submit("bug", "new", [&answer](Feedback::Submitted s) { answer = s; });
    manual->runPending();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->sent, 0);
    EXPECT_EQ(answer->queued, 2);
    EXPECT_EQ(messages(Feedback::queue()), (std::vector<std::string>{"old", "new"}));

    // A queue file that cannot be written: one direct try, and the caller knows it was not kept.
    program(json::object());
    // The old queue file has to go first, because a folder cannot be created where a file of that
    // name exists.
    std::filesystem::remove(file("feedback_queue.json"));
    std::filesystem::create_directories(file("feedback_queue.json"));
    answer.reset();
    Feedback::submit("bug", "direct", [&answer](Feedback::Submitted s) { answer = s; });
    manual->runPending();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->stored);
    EXPECT_EQ(answer->sent, 1);
    // The log still holds the posts from the earlier parts, so only the last one is compared.
    EXPECT_EQ(posted().back(), "direct");
}
