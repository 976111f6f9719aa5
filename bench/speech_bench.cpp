// Key-to-speech latency: from a typed key reaching the speaker to the request
// being written to speech-dispatcher, through the real client and a private server.
#include "../tests/PrivateSpeechd.h"
#include "BenchApplication.h"
#include "data/Settings.h"
#include "data/WordData.h"
#include "platform/Dispatch.h"
#include "platform/ManualScreenReaderPresence.h"
#include "platform/SpeechRecorder.h"
#include "platform/desktop/QtDispatch.h"
#include "platform/desktop/SpeechdClient.h"
#include "platform/desktop/SpeechdVoice.h"
#include "speech/Speaker.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Measures how long a spoken request takes to leave the process. One shared routine starts a
// server, wires a speaker to a real voice, and hooks the client just before it sends; two thin
// benchmarks choose between interrupting and queued speech. The hook and the measuring loop share
// a timestamp and a flag: the loop clears the flag, speaks, and runs the event loop until the hook
// sets it again.
QCoreApplication& application() {
    return benchApplication();
}

// Sorts its own copy and rounds the rank down: with 500 samples, p = 0.9 gives 449.1 and so index
// 449.
double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
}

// interrupt = true is keyboard echo (stop what is said, then speak); false queues behind.
void measure(benchmark::State& state, bool interrupt) {
    // The application object must exist before events are processed below.
    application();
    PrivateSpeechd server;
    if (!server.running()) {
        state.SkipWithError(("no speech server: " + server.why).c_str());
        return;
    }
    // Set before the voice is created, so that its client finds the private server when it
    // connects.
    setenv("SPEECHD_ADDRESS", server.address().c_str(), 1);
    Dispatch::install(std::make_shared<QtDispatch>());
    WordData::shared().charNames["a"] = "a";

    auto voice = std::make_shared<SpeechdVoice>();
    std::atomic<bool> left{false};
    Clock::time_point leftAt;
    voice->client().beforeSend = [&] {
        // The time is written before the flag, so whoever sees the flag set also sees the matching
        // time.
        leftAt = Clock::now();
        left = true;
    };
    Settings settings;
    Speaker speaker(voice, std::make_shared<platform::SpeechRecorder>(),
                    std::make_shared<platform::ManualScreenReaderPresence>(false));
    speaker.useSettings([&]() -> Settings& { return settings; });

    auto waitForRequest = [&] {
        // Polls without sleeping; the events processed here let queued work on this thread run.
        while (!left)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    // Connecting happens once, before the first key.
    speaker.echo("a");
    waitForRequest();

    std::vector<double> samples;
    for (auto _ : state) {
        // Cleared before the key, or the previous request would end the wait at once.
        left = false;
        const auto keyAt = Clock::now();
        if (interrupt)
            speaker.echo("a");
        else
            speaker.answer("a", false);
        waitForRequest();
        // Uses the hook's own time, so the delay until the loop notices the flag is not counted.
        const double seconds = std::chrono::duration<double>(leftAt - keyAt).count();
        samples.push_back(seconds * 1000.0);
        state.SetIterationTime(seconds);
    }
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p90_ms"] = percentile(samples, 0.9);
    // With no samples, max_element returns the end iterator, which must not be dereferenced.
    state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());

    // The hook refers to locals of this function, so the voice is stopped and let go while they
    // still exist.
    voice->stop();
    speaker.use(nullptr, nullptr, nullptr);
    voice.reset();
    Dispatch::install(std::make_shared<Dispatch::ManualBackend>());
    unsetenv("SPEECHD_ADDRESS");
}

void KeyToSpeechRequest(benchmark::State& state) {
    measure(state, true);
}
void QueuedTextToSpeechRequest(benchmark::State& state) {
    measure(state, false);
}

} // namespace

BENCHMARK(KeyToSpeechRequest)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueuedTextToSpeechRequest)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
