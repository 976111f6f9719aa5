// How long it takes from asking for an effect to the mixer having it: the
// decoded sound is already in memory, so this is the whole cost of a key's click.
#include "data/Paths.h"
#include "platform/Dispatch.h"
#include "platform/desktop/SdlAudioBackend.h"
#include "speech/Audio.h"

#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

// SDL's dummy output runs in real time like a sound card, but makes no sound.
std::shared_ptr<platform::desktop::SdlAudioBackend> mixer() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    auto m = std::make_shared<platform::desktop::SdlAudioBackend>();
    m->open(false);
    return m;
}

// A player on the mixer with every effect decoded; its main queue is run by hand.
struct Player {
    Player() {
        audio.loadEffects();
        queue->runPending();
    }

    // Ends every sound at once and lets the finished reports through, so the
    // channels are free again; not part of the measured time.
    void clear() {
        Mix_HaltChannel(-1);
        queue->runPending();
    }

    std::shared_ptr<Dispatch::ManualBackend> queue = [] {
        auto q = std::make_shared<Dispatch::ManualBackend>();
        Dispatch::install(q);
        return q;
    }();
    Audio audio{mixer()};
};

// The decoded chunk handed to the mixer: a channel claimed, its volume set, started.
void BM_EffectStartOnTheMixer(benchmark::State& state) {
    Player p;
    int started = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.clear();
        state.ResumeTiming();
        p.audio.play("menu_move");
        ++started;
    }
    p.clear();
    state.counters["sounds"] = started;
}
BENCHMARK(BM_EffectStartOnTheMixer)->Unit(benchmark::kMicrosecond);

// Several effects already sounding, as when typing fast over a moving list.
void BM_EffectStartWhileOthersPlay(benchmark::State& state) {
    Player p;
    for (auto _ : state) {
        state.PauseTiming();
        p.clear();
        for (int i = 0; i < 8; ++i)
            p.audio.play("letter_type");
        state.ResumeTiming();
        p.audio.play("menu_move");
    }
    p.clear();
}
BENCHMARK(BM_EffectStartWhileOthersPlay)->Unit(benchmark::kMicrosecond);

// A sounds folder holding 20,000 files (a user who dropped a music library
// into it): a sound's lookup and the Sound Test's list, with the folder listed
// once rather than at every lookup.
struct CrowdedFolder {
    CrowdedFolder() {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/tarvelo-crowded-XXXXXX";
        if (mkdtemp(pattern))
            root = pattern;
        previous = Paths::overrideDataDir;
        Paths::overrideDataDir = root.string();
        fs::create_directories(Paths::soundsDir());
        for (int i = 0; i < 20000; ++i)
            std::ofstream(fs::path(Paths::soundsDir()) / ("track " + std::to_string(i) + ".mp3"));
    }
    ~CrowdedFolder() {
        Paths::overrideDataDir = previous;
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path root;
    std::optional<std::string> previous;
};

void BM_SoundLookupInACrowdedFolder(benchmark::State& state) {
    CrowdedFolder folder;
    Player p;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.audio.resolve("intro"));
}
BENCHMARK(BM_SoundLookupInACrowdedFolder)->Unit(benchmark::kMicrosecond);

void BM_SoundTestListOfACrowdedFolder(benchmark::State& state) {
    CrowdedFolder folder;
    Player p;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.audio.soundTestList());
}
BENCHMARK(BM_SoundTestListOfACrowdedFolder)->Unit(benchmark::kMillisecond);

} // namespace
