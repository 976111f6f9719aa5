#include "PrivateSpeechd.h"
#include "platform/Dispatch.h"
#include "platform/desktop/QtDispatch.h"
#include "platform/desktop/SpeechdAnnouncer.h"
#include "platform/desktop/SpeechdClient.h"
#include "platform/desktop/SpeechdVoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Seen {
    platform::SpeechEvent event;
    bool onMainThread;
};

// Sets a variable for the life of the object and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Qt's main queue while the object lives, the previous one back however the test ends.
class QtMainQueue {
public:
    QtMainQueue() { Dispatch::install(std::make_shared<QtDispatch>()); }
    ~QtMainQueue() { Dispatch::install(previous_); }
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

private:
    std::shared_ptr<Dispatch::Backend> previous_ = Dispatch::backend();
};

// A server that cannot be reached is started on demand by the speech library;
// here that would be the user's own speech-dispatcher, speaking aloud and
// writing into their home. Pointing the library at a program that does not
// exist makes "no server" mean no server.
ScopedEnv noAutospawn() {
    return ScopedEnv("SPEECHD_CMD", "/nonexistent/tarvelo-test/speech-dispatcher");
}

// Real speech through a server of the test's own, with Qt's main queue.
class SpeechdIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<PrivateSpeechd>();
        if (!server->running())
            GTEST_SKIP() << "no speech server: " << server->why;
        address = std::make_unique<ScopedEnv>("SPEECHD_ADDRESS", server->address());
        previous = Dispatch::backend();
        Dispatch::install(std::make_shared<QtDispatch>());
    }

    void TearDown() override {
        if (previous)
            Dispatch::install(previous);
        address.reset();
    }

    // Runs the main loop until the condition holds or the time is up.
    static bool runUntil(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    ScopedEnv spawnNothing = noAutospawn();
    std::unique_ptr<PrivateSpeechd> server;
    std::unique_ptr<ScopedEnv> address;
    std::shared_ptr<Dispatch::Backend> previous;
};

bool has(const std::vector<Seen>& seen, platform::SpeechEvent event) {
    for (const auto& s : seen)
        if (s.event == event)
            return true;
    return false;
}

} // namespace

TEST_F(SpeechdIntegration, BeginAndEndArriveOnTheMainThread) {
    SpeechdVoice voice;
    std::vector<Seen> seen;
    voice.onEvent = [&](platform::SpeechEvent e) { seen.push_back({e, Dispatch::isMainThread()}); };
    bool unavailable = false;
    voice.onUnavailable = [&] { unavailable = true; };

    platform::Utterance u;
    u.text = "Tarvelo speaks.";
    u.rate = 0.8f;
    u.language = "en-US";
    voice.speak(u);
    EXPECT_TRUE(voice.isSpeaking());
    ASSERT_TRUE(runUntil([&] { return has(seen, platform::SpeechEvent::end); })) << "no end event";
    EXPECT_FALSE(unavailable);
    EXPECT_EQ(seen.front().event, platform::SpeechEvent::begin);
    for (const auto& s : seen)
        EXPECT_TRUE(s.onMainThread);
    EXPECT_FALSE(voice.isSpeaking());

    // A server that has begun the text is never taken for one without sound.
    bool silent = false;
    voice.onSilent = [&] { silent = true; };
    runUntil([&] { return silent; }, static_cast<int>(SpeechdVoice::silentSeconds * 1000) + 500);
    EXPECT_FALSE(silent);
}

TEST_F(SpeechdIntegration, TheVoiceListIsReadOnlyWhenAskedForAndInTheBackground) {
    SpeechdVoice voice;
    std::vector<Seen> seen;
    voice.onEvent = [&](platform::SpeechEvent e) { seen.push_back({e, Dispatch::isMainThread()}); };
    int listed = 0;
    voice.onVoicesListed = [&] { ++listed; };
    platform::Utterance u;
    u.text = "First words.";
    u.language = "en-US";
    voice.speak(u);
    ASSERT_TRUE(runUntil([&] { return has(seen, platform::SpeechEvent::end); }));
    // Speaking never waits for the list: it is not even read.
    EXPECT_FALSE(voice.client().voicesListed());
    EXPECT_EQ(voice.hasVoice("anything"), std::nullopt) << "unknown until listed";

    EXPECT_TRUE(voice.voices().empty()) << "asking starts the reading, it does not wait for it";
    ASSERT_TRUE(runUntil([&] { return listed > 0; })) << "the list never came";
    EXPECT_EQ(listed, 1);
    const auto voices = voice.voices();
    ASSERT_FALSE(voices.empty());
    EXPECT_EQ(voice.hasVoice(voices.front().identifier), true);
    EXPECT_EQ(voice.hasVoice("no such voice"), false);
    voice.voices(); // read once, then kept
    runUntil([] { return false; }, 300);
    EXPECT_EQ(listed, 1);
}

TEST_F(SpeechdIntegration, StopCancelsWhatIsBeingSaid) {
    SpeechdVoice voice;
    std::vector<Seen> seen;
    voice.onEvent = [&](platform::SpeechEvent e) { seen.push_back({e, Dispatch::isMainThread()}); };
    platform::Utterance u;
    u.text = "This is a long sentence that keeps the voice busy for a good while, so that it can be stopped "
             "before it ends, and then some more words follow to be sure.";
    u.language = "en-US";
    // The test server's silent sink takes sound far faster than it plays: a
    // sentence is done in about half a second. Queue enough that it is still
    // talking when the stop comes, however late a loaded machine hands us the
    // first begin.
    for (int i = 0; i < 60; ++i)
        voice.speak(u);
    ASSERT_TRUE(runUntil([&] { return has(seen, platform::SpeechEvent::begin); }));
    voice.stop();
    EXPECT_FALSE(voice.isSpeaking());
    ASSERT_TRUE(runUntil([&] { return has(seen, platform::SpeechEvent::cancel); })) << "no cancel event";
    EXPECT_FALSE(voice.isSpeaking());
}

TEST_F(SpeechdIntegration, AnnouncementsReachTheServer) {
    SpeechdAnnouncer announcer;
    std::atomic<int> ended{0};
    announcer.client().onEvent = [&](std::uint64_t, platform::SpeechEvent e) {
        if (e == platform::SpeechEvent::end)
            ++ended;
    };
    announcer.announce("First.", platform::ScreenReaderChannel::mediumPriority);
    announcer.announce("Second.", platform::ScreenReaderChannel::mediumPriority);
    EXPECT_TRUE(runUntil([&] { return ended == 2; })) << "ended " << ended;
}

TEST(SpeechdUnavailable, ToldOnceAndNothingWaits) {
    const QtMainQueue mainQueue;
    {
        const ScopedEnv spawnNothing = noAutospawn();
        const ScopedEnv address("SPEECHD_ADDRESS", "unix_socket:/tmp/tarvelo-no-such-speech-server/sock");
        SpeechdVoice voice;
        int told = 0;
        voice.onUnavailable = [&] { ++told; };

        // The connection's worker is held inside its failed attempt to reach the
        // server: whatever on the main thread waited for it would never return.
        std::binary_semaphore release{0};
        std::atomic<bool> held{false};
        auto passOn = voice.client().onUnavailable;
        voice.client().onUnavailable = [&, passOn] {
            if (!held.exchange(true))
                release.acquire();
            passOn();
        };

        platform::Utterance u;
        u.text = "Nobody hears this.";
        voice.speak(u);
        QElapsedTimer waited;
        waited.start();
        while (!held && waited.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(held) << "the client never tried to connect";

        voice.speak(u);
        EXPECT_TRUE(voice.isSpeaking());
        voice.stop();
        voice.speak(u);
        voice.voices();
        release.release();

        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 60000 && (told == 0 || voice.isSpeaking()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(told, 1);
        EXPECT_FALSE(voice.isSpeaking());
    }
}

TEST(SpeechdScales, RateAndPitchMapOntoTheServersRange) {
    struct Row {
        float value;
        int rate, pitch;
    };
    for (const Row& r : std::vector<Row>{{0.0f, -100, -100},
                                         {0.26f, -48, -100},
                                         {0.5f, 0, -100},
                                         {0.8f, 60, -40},
                                         {1.0f, 100, 0},
                                         {1.5f, 100, 100}})
        EXPECT_EQ(SpeechdClient::rateValue(r.value), r.rate) << r.value;
    EXPECT_EQ(SpeechdClient::pitchValue(0.6f), -80);
    EXPECT_EQ(SpeechdClient::pitchValue(1.0f), 0);
    EXPECT_EQ(SpeechdClient::pitchValue(1.5f), 100);
    EXPECT_EQ(SpeechdClient::pitchValue(2.0f), 100);
}

TEST_F(SpeechdIntegration, AServerThatGoesAwayIsSurvived) {
    SpeechdVoice voice;
    std::vector<Seen> seen;
    voice.onEvent = [&](platform::SpeechEvent e) { seen.push_back({e, Dispatch::isMainThread()}); };
    int told = 0;
    voice.onUnavailable = [&] { ++told; };
    platform::Utterance u;
    u.text = "Still here.";
    u.language = "en-US";
    voice.speak(u);
    ASSERT_TRUE(runUntil([&] { return has(seen, platform::SpeechEvent::end); }));

    server.reset(); // stopped by its process id
    for (int i = 0; i < 3; ++i)
        voice.speak(u);
    EXPECT_TRUE(runUntil([&] { return !voice.isSpeaking(); })) << "speaking never ended";
    EXPECT_LE(told, 1);
}
