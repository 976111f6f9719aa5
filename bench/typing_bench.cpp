// Reading the live keyboard layout (every key at four levels), as the typing
// tutor does on each layout switch: from a private X server's keymap, and
// from a layout compiled by name as a session without X does.
#include "../tests/PrivateXvfb.h"
#include "data/WordData.h"
#include "platform/desktop/XkbKeyboard.h"
#include "typing/KeyGuidance.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

namespace {

using platform::desktop::XkbLiveKeyboard;
using platform::desktop::XkbNames;

// The keymap is already held: a group switch only reads the keys again.
void ReadLiveLayoutFromX(benchmark::State& state) {
    WordData::shared().loadSmall();
    PrivateXvfb x;
    if (!x.running()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    xcb_connection_t* connection = xcb_connect(x.display().c_str(), nullptr);
    {
        XkbLiveKeyboard keyboard(XkbLiveKeyboard::Mode::server, connection, {});
        std::size_t places = 0;
        for (auto _ : state) {
            const KeyGuidance live = KeyGuidance::from(*keyboard.read());
            places = live.places.size();
            benchmark::DoNotOptimize(places);
        }
        state.counters["places"] = static_cast<double>(places);
    }
    xcb_disconnect(connection);
}

// A new keymap: fetched from the server again, then every key read.
void ReadLiveLayoutAfterKeymapChange(benchmark::State& state) {
    WordData::shared().loadSmall();
    PrivateXvfb x;
    if (!x.running()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    xcb_connection_t* connection = xcb_connect(x.display().c_str(), nullptr);
    {
        XkbLiveKeyboard keyboard(XkbLiveKeyboard::Mode::server, connection, {});
        for (auto _ : state) {
            keyboard.forgetKeymap();
            benchmark::DoNotOptimize(KeyGuidance::from(*keyboard.read()));
        }
    }
    xcb_disconnect(connection);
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

} // namespace

BENCHMARK(ReadLiveLayoutFromX)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadLiveLayoutAfterKeymapChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadConfiguredLayoutAfterChange)->Unit(benchmark::kMicrosecond);
