// Reading the live keyboard layout (every key at four levels), as the typing
// tutor does on each layout switch: from a private X server's keymap, and
// from a layout compiled by name as a session without X does.
#include "../tests/PrivateXvfb.h"
#include "BenchApplication.h"
#include "data/WordData.h"
#include "platform/desktop/XkbKeyboard.h"
#include "speech/Speaker.h"
#include "typing/KeyGuidance.h"
#include "typing/LessonScreen.h"
#include "typing/TypingArea.h"
#include "ui/BoardView.h"
#include "ui/TypingSurface.h"

#include <QKeyEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <xcb/xcb.h>

namespace {

using platform::desktop::XkbLiveKeyboard;
using platform::desktop::XkbNames;

// Runs the measurement with the live keyboard of a private X server.
void withServerKeyboard(benchmark::State& state, const std::function<void(XkbLiveKeyboard&)>& measure) {
    WordData::shared().loadSmall();
    PrivateXvfb x;
    if (!x.running()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    xcb_connection_t* connection = xcb_connect(x.display().c_str(), nullptr);
    {
        XkbLiveKeyboard keyboard(XkbLiveKeyboard::Mode::server, connection, {});
        measure(keyboard);
    }
    xcb_disconnect(connection);
}

// The keymap is already held: a group switch only reads the keys again.
void ReadLiveLayoutFromX(benchmark::State& state) {
    withServerKeyboard(state, [&state](XkbLiveKeyboard& keyboard) {
        std::size_t places = 0;
        for (auto _ : state) {
            places = KeyGuidance::from(*keyboard.read()).places.size();
            benchmark::DoNotOptimize(places);
        }
        state.counters["places"] = static_cast<double>(places);
    });
}

// A new keymap: fetched from the server again, then every key read.
void ReadLiveLayoutAfterKeymapChange(benchmark::State& state) {
    withServerKeyboard(state, [&state](XkbLiveKeyboard& keyboard) {
        for (auto _ : state) {
            keyboard.forgetKeymap();
            benchmark::DoNotOptimize(KeyGuidance::from(*keyboard.read()));
        }
    });
}

// Without X: the configured layout, compiled again because it changed.
void ReadConfiguredLayoutAfterChange(benchmark::State& state) {
    WordData::shared().loadSmall();
    bool german = false;
    XkbLiveKeyboard keyboard(XkbLiveKeyboard::Mode::configured, nullptr, [&] {
        return XkbNames{"", "pc105", german ? "de" : "gb", "", ""};
    });
    for (auto _ : state) {
        german = !german;
        benchmark::DoNotOptimize(KeyGuidance::from(*keyboard.read()));
    }
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
}

// From a key event reaching a lesson's answer field to the guidance for it
// (praise, the wrong-key line or the next exercise) being handed to the
// speaker, over every key of all fifty lessons, one wrong key in ten.
void KeyToLessonGuidance(benchmark::State& state) {
    benchApplication();
    WordData::shared().loadSmall();
    TypingArea::prepare();
    using Clock = std::chrono::steady_clock;
    Clock::time_point handed;
    bool heard = false;
    Speaker& speaker = Speaker::shared();
    const auto previousStatus = speaker.status;
    speaker.status = [&](const std::string&) {
        if (!heard)
            handed = Clock::now();
        heard = true;
    };
    std::vector<double> samples;
    std::size_t lessonIndex = 0;
    std::shared_ptr<LessonScreen> screen;
    std::size_t keys = 0;
    for (auto _ : state) {
        if (!screen || screen->run->finished) {
            const auto& lessons = WordData::shared().lessons;
            screen =
                std::make_shared<LessonScreen>(lessons[lessonIndex++ % lessons.size()], [](LessonRun&) {});
            screen->run->start();
        }
        const auto next = screen->run->nextChar();
        // Every tenth key is wrong, so the wrong-key line is measured too.
        const QString text = QString::fromStdString(++keys % 10 == 0 ? std::string("~") : next.value_or(" "));
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, 0, 0, 0, text);
        heard = false;
        const auto reached = Clock::now();
        QCoreApplication::sendEvent(screen->board->surface, &key);
        const double seconds =
            std::chrono::duration<double>((heard ? handed : Clock::now()) - reached).count();
        samples.push_back(seconds * 1000.0);
        state.SetIterationTime(seconds);
    }
    state.counters["median_ms"] = percentile(samples, 0.5);
    state.counters["p99_ms"] = percentile(samples, 0.99);
    state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end());
    speaker.status = previousStatus;
}

} // namespace

BENCHMARK(KeyToLessonGuidance)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadLiveLayoutFromX)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadLiveLayoutAfterKeymapChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadConfiguredLayoutAfterChange)->Unit(benchmark::kMicrosecond);
