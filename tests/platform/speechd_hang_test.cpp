// The own voice against a speech server that stops answering: nothing waits
// for it without a bound, the trouble is told once, and the voice goes away
// at once however the server behaves.
#include "ChildProcess.h"
#include "TestPaths.h"
#include "UiTestSupport.h"
#include "platform/Dispatch.h"
#include "platform/desktop/QtDispatch.h"
#include "platform/desktop/SpeechdClient.h"
#include "platform/desktop/SpeechdVoice.h"
#include "ui/StatusLine.h"
#include "ui/ThemedLabel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;

// The fake server (tests/scripts/silent_speechd.py) on a socket of its own;
// `mode` is one of its options, or empty.
class SilentServer {
public:
    explicit SilentServer(std::string mode = {}) {
        // Unix socket paths are short: stay in /tmp whatever TMPDIR says.
        socket_ =
            "/tmp/tarvelo-silent-" + std::to_string(getpid()) + "-" + std::to_string(++count()) + ".sock";
        std::vector<std::string> args{
            "python3", (testpaths::testsDir() / "scripts" / "silent_speechd.py").string(), socket_};
        if (!mode.empty())
            args.push_back(mode);
        child_.emplace(args, std::vector<std::string>{});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!fs::exists(socket_) && std::chrono::steady_clock::now() < deadline && !child_->ended())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~SilentServer() {
        child_.reset();
        std::error_code ec;
        fs::remove(socket_, ec);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool running() const { return fs::exists(socket_); }
    std::string address() const { return "unix_socket:" + socket_; }

private:
    static int& count() {
        static int n = 0;
        return n;
    }
    std::string socket_;
    std::optional<ChildProcess> child_;
};

class Environment {
public:
    Environment(const char* name, const std::string& value)
        : name_(name) {
        if (const char* old = std::getenv(name))
            saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class SpeechdHang : public ::testing::Test {
public:
    static bool runUntil(const std::function<bool()>& done, int ms) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

protected:
    void SetUp() override { Dispatch::install(std::make_shared<QtDispatch>()); }
    void TearDown() override { Dispatch::install(previous); }

    // Destroys the voice on a thread of its own: seconds it took, or -1 when it
    // did not end within `ms` (the thread is then left behind).
    static double destroyWithin(std::unique_ptr<SpeechdVoice> voice, int ms) {
        QElapsedTimer timer;
        timer.start();
        auto done = std::async(std::launch::async, [v = std::move(voice)]() mutable { v.reset(); });
        if (done.wait_for(std::chrono::milliseconds(ms)) != std::future_status::ready) {
            new std::future<void>(std::move(done)); // never waited for
            return -1;
        }
        return static_cast<double>(timer.elapsed()) / 1000.0;
    }

    static platform::Utterance text(const char* words) {
        platform::Utterance u;
        u.text = words;
        u.language = "en-US";
        return u;
    }

    // The speech library would otherwise start the user's own server.
    Environment noSpawn{"SPEECHD_CMD", "/nonexistent/tarvelo-test/speech-dispatcher"};
    std::shared_ptr<Dispatch::Backend> previous = Dispatch::backend();
};

TEST_F(SpeechdHang, AServerThatNeverAnswersATextIsToldOnceAndNothingWaitsForIt) {
    SilentServer server;
    ASSERT_TRUE(server.running());
    const Environment address("SPEECHD_ADDRESS", server.address());
    auto voice = std::make_unique<SpeechdVoice>();
    int told = 0;
    voice->onUnavailable = [&] { ++told; };

    QElapsedTimer clock;
    clock.start();
    voice->speak(text("Tarvelo"));
    voice->speak(text("Welcome back."));
    EXPECT_TRUE(voice->isSpeaking());
    ASSERT_TRUE(runUntil([&] { return told > 0; }, 10000)) << "the silence was never noticed";
    const double noticed = static_cast<double>(clock.elapsed()) / 1000.0;
    EXPECT_LT(noticed, SpeechdClient::answerSeconds + 1.5) << "noticed after " << noticed << " s";
    EXPECT_TRUE(runUntil([&] { return !voice->isSpeaking(); }, 2000)) << "the texts were not given up";

    // The program goes on: more texts neither wait nor tell it again.
    for (int i = 0; i < 5; ++i)
        voice->speak(text("Still nothing."));
    runUntil([] { return false; }, 500);
    EXPECT_FALSE(voice->isSpeaking());
    EXPECT_EQ(told, 1);

    const double left = destroyWithin(std::move(voice), 3000);
    ASSERT_GE(left, 0) << "the voice waited for the server when it went";
    EXPECT_LT(left, 1.0);
}

TEST_F(SpeechdHang, AServerThatNeverAnswersTheSetUpDoesNotHoldTheProgram) {
    SilentServer server("--mute");
    ASSERT_TRUE(server.running());
    const Environment address("SPEECHD_ADDRESS", server.address());
    auto voice = std::make_unique<SpeechdVoice>();
    int told = 0;
    voice->onUnavailable = [&] { ++told; };
    voice->speak(text("Tarvelo"));
    ASSERT_TRUE(runUntil([&] { return told > 0; }, 15000)) << "the silence was never noticed";
    EXPECT_TRUE(runUntil([&] { return !voice->isSpeaking(); }, 2000));
    EXPECT_EQ(told, 1);

    const double left = destroyWithin(std::move(voice), 3000);
    ASSERT_GE(left, 0) << "the voice waited for the server when it went";
    EXPECT_LT(left, 1.0);
}

TEST_F(SpeechdHang, AServerThatTakesTextsButNeverSpeaksIsToldApart) {
    SilentServer server("--no-sound");
    ASSERT_TRUE(server.running());
    const Environment address("SPEECHD_ADDRESS", server.address());
    auto voice = std::make_unique<SpeechdVoice>();
    int unavailable = 0;
    int silent = 0;
    voice->onUnavailable = [&] { ++unavailable; };
    voice->onSilent = [&] { ++silent; };

    QElapsedTimer clock;
    clock.start();
    voice->speak(text("Tarvelo"));
    voice->speak(text("Welcome back."));
    ASSERT_TRUE(runUntil([&] { return silent > 0; }, 15000)) << "the missing sound was never noticed";
    const double noticed = static_cast<double>(clock.elapsed()) / 1000.0;
    EXPECT_GE(noticed, SpeechdVoice::silentSeconds - 0.1);
    EXPECT_LT(noticed, SpeechdVoice::silentSeconds + 3) << "noticed after " << noticed << " s";

    // Told once; a stop before the wait is over tells nothing.
    voice->speak(text("Still nothing."));
    voice->stop();
    runUntil([] { return false; }, static_cast<int>(SpeechdVoice::silentSeconds * 1000) + 500);
    EXPECT_EQ(silent, 1);
    EXPECT_EQ(unavailable, 0) << "the server answered every request";

    const double left = destroyWithin(std::move(voice), 3000);
    ASSERT_GE(left, 0);
    EXPECT_LT(left, 1.0);
}

TEST_F(SpeechdHang, GoingAwayInTheMiddleOfATextIsImmediate) {
    SilentServer server;
    ASSERT_TRUE(server.running());
    const Environment address("SPEECHD_ADDRESS", server.address());
    auto voice = std::make_unique<SpeechdVoice>();
    voice->speak(text("Goodbye!"));
    // Long enough to connect and hand the text over, well before the silence counts.
    runUntil([] { return false; }, 500);
    const double left = destroyWithin(std::move(voice), 3000);
    ASSERT_GE(left, 0) << "the voice waited for the server when it went";
    EXPECT_LT(left, 1.0);
}

// The whole road: the window's status line and its lasting notice say that
// speech is not working, while the window goes on.
class SpeechdHangWindow : public UiTest {
protected:
    Environment noSpawn{"SPEECHD_CMD", "/nonexistent/tarvelo-test/speech-dispatcher"};
};

TEST_F(SpeechdHangWindow, TheScreenAndTheStatusLineSaySpeechIsNotWorking) {
    // A server that stops answering, and one that answers and plays no sound: each says what to check.
    const std::pair<std::string, std::string> cases[] = {{"", Speaker::unavailableSentence()},
                                                         {"--no-sound", Speaker::silentSentence()}};
    for (const auto& [mode, sentence] : cases) {
        SilentServer server(mode);
        ASSERT_TRUE(server.running());
        const Environment address("SPEECHD_ADDRESS", server.address());
        Dispatch::install(std::make_shared<QtDispatch>());
        Speaker& speaker = Speaker::shared();
        speaker.use(std::make_shared<SpeechdVoice>(), recorder, presence);
        {
            MainWindow window;
            speaker.answer("Tarvelo");
            const bool told =
                SpeechdHang::runUntil([&] { return window.noticeLabel->isVisibleTo(&window); }, 15000);
            EXPECT_TRUE(told) << "no notice on screen: " << mode;
            EXPECT_EQ(window.noticeLabel->text().toStdString(), sentence);
            EXPECT_TRUE(window.statusLabel->text().startsWith(QStringLiteral("Speech is not working")))
                << window.statusLabel->text().toStdString();

            // The window goes on: texts still reach the status line, the notice stays.
            speaker.answer("Main menu");
            EXPECT_EQ(window.statusLabel->text().toStdString(), "Main menu");
            EXPECT_TRUE(window.noticeLabel->isVisibleTo(&window));
        }
        speaker.notice = nullptr;
        // The own voice goes at once, whatever the server does.
        QElapsedTimer clock;
        clock.start();
        speaker.use(recorder, recorder, presence);
        EXPECT_LT(clock.elapsed(), 1000);
        recorder->platform::SpeechEngine::onEvent(platform::SpeechEvent::begin); // told anew next time
        Dispatch::install(queue);
    }
}

} // namespace
