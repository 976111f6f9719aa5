// How long it takes from asking for an effect to the mixer having it: the
// decoded sound is already in memory, so this is the whole cost of a key's click.
#include "platform/Dispatch.h"
#include "platform/desktop/SdlAudioBackend.h"
#include "speech/Audio.h"

#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

// SDL's dummy output runs in real time like a sound card, but makes no sound.
std::shared_ptr<platform::desktop::SdlAudioBackend> mixer() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto m = std::make_shared<platform::desktop::SdlAudioBackend>();
    m->open(false);
    return m;
}

// Ends every sound at once and lets the finished reports through, so the
// channels are free again; not part of the measured time.
void clear(const std::shared_ptr<Dispatch::ManualBackend>& queue) {
    Mix_HaltChannel(-1);
    queue->runPending();
}

// The decoded chunk handed to the mixer: a channel claimed, its volume set, started.
void BM_EffectStartOnTheMixer(benchmark::State& state) {
    auto queue = std::make_shared<Dispatch::ManualBackend>();
    Dispatch::install(queue);
    auto out = mixer();
    Audio audio(out);
    audio.loadEffects();
    queue->runPending();
    int started = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clear(queue);
        state.ResumeTiming();
        audio.play("menu_move");
        ++started;
    }
    clear(queue);
    state.counters["sounds"] = started;
}
BENCHMARK(BM_EffectStartOnTheMixer)->Unit(benchmark::kMicrosecond);

// Several effects already sounding, as when typing fast over a moving list.
void BM_EffectStartWhileOthersPlay(benchmark::State& state) {
    auto queue = std::make_shared<Dispatch::ManualBackend>();
    Dispatch::install(queue);
    auto out = mixer();
    Audio audio(out);
    audio.loadEffects();
    queue->runPending();
    for (auto _ : state) {
        state.PauseTiming();
        clear(queue);
        for (int i = 0; i < 8; ++i)
            audio.play("letter_type");
        state.ResumeTiming();
        audio.play("menu_move");
    }
    clear(queue);
}
BENCHMARK(BM_EffectStartWhileOthersPlay)->Unit(benchmark::kMicrosecond);

} // namespace
