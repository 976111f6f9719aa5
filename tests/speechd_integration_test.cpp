/*
 * Runs the speech classes against a real speech server started for the test, and once against an
 * address where no server is expected. The fixture points SPEECHD_ADDRESS at its server and
 * installs Qt as the dispatch backend before a voice is created. Tests pump Qt's event loop while
 * they wait, because events meant for the main thread are delivered from it: they speak, pump
 * until the event they need has come, then check what was recorded. The test of the rate and pitch
 * scales needs no server.
 */
#include "PrivateSpeechd.h"
#include "platform/Dispatch.h"
#include "platform/desktop/QtDispatch.h"
#include "platform/desktop/SpeechdAnnouncer.h"
#include "platform/desktop/SpeechdClient.h"
#include "platform/desktop/SpeechdVoice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct Seen {
    platform::SpeechEvent event;
    bool onMainThread;
};

// Real speech through a server of the test's own, with Qt's main queue.
class SpeechdIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<PrivateSpeechd>();
        // A skip leaves SetUp here and TearDown still runs, with previous unset; that is why it
        // tests the pointer before installing it.
        if (!server->running())
            GTEST_SKIP() << "no speech server: " << server->why;
        if (const char* old = std::getenv("SPEECHD_ADDRESS"))
            savedAddress = old;
        // libspeechd looks in this variable for its server, so it has to be set before a test
        // creates a voice or an announcer.
        setenv("SPEECHD_ADDRESS", server->address().c_str(), 1);
        previous = Dispatch::backend();
        Dispatch::install(std::make_shared<QtDispatch>());
    }

    void TearDown() override {
        if (previous)
            Dispatch::install(previous);
        if (savedAddress.empty())
            unsetenv("SPEECHD_ADDRESS");
        else
            setenv("SPEECHD_ADDRESS", savedAddress.c_str(), 1);
    }

    // Runs the main loop until the condition holds or the time is up.
    static bool runUntil(const std::function<bool()>& done, int ms = 60000) {
        QElapsedTimer timer;
        timer.start();
        // processEvents returns once the queue is empty or 20 ms have passed, so the condition is
        // checked between small batches. It is evaluated once more on return, which lets an event
        // from the last batch count; it should therefore have no side effects.
        while (!done() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    std::unique_ptr<PrivateSpeechd> server;
    std::shared_ptr<Dispatch::Backend> previous;
    std::string savedAddress;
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
    // The thread is asked inside the callback, so the flag tells where the event was delivered.
    voice.onEvent = [&](platform::SpeechEvent e) { seen.push_back({e, Dispatch::isMainThread()}); };
    bool unavailable = false;
    voice.onUnavailable = [&] { unavailable = true; };

    platform::Utterance u;
    u.text = "Tarvelo speaks.";
    u.rate = 0.8f;
    u.language = "en-US";
    voice.speak(u);
    // Already true before the event loop has run, so speaking counts from the call, not from the
    // begin event.
    EXPECT_TRUE(voice.isSpeaking());
    // Has to be fatal: seen.front() below is undefined on an empty vector.
    ASSERT_TRUE(runUntil([&] { return has(seen, platform::SpeechEvent::end); })) << "no end event";
    EXPECT_FALSE(unavailable);
    EXPECT_EQ(seen.front().event, platform::SpeechEvent::begin);
    for (const auto& s : seen)
        EXPECT_TRUE(s.onMainThread);
    EXPECT_FALSE(voice.isSpeaking());
    EXPECT_FALSE(voice.voices().empty());
}

TEST_F(SpeechdIntegration, StopCancelsWhatIsBeingSaid) {
    SpeechdVoice voice;
    std::vector<Seen> seen;
    voice.onEvent = [&](platform::SpeechEvent e) { seen.push_back({e, Dispatch::isMainThread()}); };
    platform::Utterance u;
    u.text = "This is a long sentence that keeps the voice busy for a good while, so that it can be stopped "
             "before it ends, and then some more words follow to be sure.";
    u.language = "en-US";
    voice.speak(u);
    voice.speak(u);
    // Waits for the begin event so that stop meets speech in progress rather than a request still
    // on its way.
    ASSERT_TRUE(runUntil([&] { return has(seen, platform::SpeechEvent::begin); }));
    voice.stop();
    // No events are pumped between stop and this check, so the state has to change without waiting
    // for the cancel event.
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
    // Two end events mean that neither announcement of equal priority replaced the other.
    EXPECT_TRUE(runUntil([&] { return ended == 2; })) << "ended " << ended;
}

TEST(SpeechdUnavailable, ToldOnceAndNothingWaits) {
    auto previous = Dispatch::backend();
    Dispatch::install(std::make_shared<QtDispatch>());
    // Copied into a string because setenv may invalidate the pointer getenv returned.
    std::string saved = std::getenv("SPEECHD_ADDRESS") ? std::getenv("SPEECHD_ADDRESS") : "";
    setenv("SPEECHD_ADDRESS", "unix_socket:/tmp/tarvelo-no-such-speech-server/sock", 1);
    {
        // The inner block destroys the voice while the Qt backend and the false address are still
        // in place.
        SpeechdVoice voice;
        int told = 0;
        voice.onUnavailable = [&] { ++told; };
        platform::Utterance u;
        u.text = "Nobody hears this.";
        QElapsedTimer timer;
        timer.start();
        voice.speak(u);
        voice.speak(u);
        EXPECT_LT(timer.elapsed(), 50) << "speaking must not wait for the server";
        QElapsedTimer wait;
        wait.start();
        // Pumps until the failure has been reported and both requests are given up; one notice has
        // to cover both.
        while (wait.elapsed() < 60000 && (told == 0 || voice.isSpeaking()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(told, 1);
        EXPECT_FALSE(voice.isSpeaking());
    }
    if (saved.empty())
        unsetenv("SPEECHD_ADDRESS");
    else
        setenv("SPEECHD_ADDRESS", saved.c_str(), 1);
    Dispatch::install(previous);
}

// The expected rates follow (value - 0.5) * 200, held to -100..100: 0.8 gives 60, and 1.5 would
// give 200 but stays at 100.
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
    // The expected pitches follow (value - 1) * 200 with the same limits: 0.6 gives -80, and 2.0
    // would give 200 but stays at 100.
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
    // No notice at all is accepted too; the firm demand is that isSpeaking falls back to false.
    EXPECT_LE(told, 1);
}
