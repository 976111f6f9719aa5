#include "games/SaveSlot.h"
#include "games/SavedGames.h"
#include "selftest/GameSaveTests.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A fresh folder for one benchmark's save file, removed afterwards.
class Scratch {
public:
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvelo-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string file(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

std::vector<std::string> chainWords() {
    std::vector<std::string> words;
    words.reserve(10000);
    for (std::int64_t n = 0; n < 10000; ++n)
        words.push_back(GameSaveTests::letters(n));
    return words;
}

const json& bigChain() {
    static const json save = GameSaveTests::chainSave(chainWords());
    return save;
}

// Saving a 10,000-word Word Chain and waiting for the write (validation,
// serialisation, fsync and rename on the writer thread). Limit: 500 ms.
void BM_ChainSaveWaiting(benchmark::State& state) {
    Scratch scratch;
    auto slot = std::make_shared<SaveSlot>("word_chain", scratch.file("saved_word_chain.json"));
    bool ok = true;
    for (auto _ : state) {
        json copy = bigChain();
        const auto start = Clock::now();
        ok = slot->save(std::move(copy), true) && ok;
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    if (!ok)
        state.SkipWithError("a save failed");
}
BENCHMARK(BM_ChainSaveWaiting)->UseManualTime()->Unit(benchmark::kMillisecond);

// Loading and validating that save. Limit: 500 ms.
void BM_ChainLoadValidate(benchmark::State& state) {
    Scratch scratch;
    const std::string path = scratch.file("saved_word_chain.json");
    SaveSlot::atomicWrite(bigChain(), path);
    bool ok = true;
    for (auto _ : state) {
        auto slot = std::make_shared<SaveSlot>("word_chain", path);
        const auto start = Clock::now();
        ok = slot->load().status == SaveStatus::ok && ok;
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    if (!ok)
        state.SkipWithError("the save did not load");
}
BENCHMARK(BM_ChainLoadValidate)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a turn pays to hand the same snapshot over without waiting, while the
// writer is slow (0.2 s before each write). Target: under 1 ms; limit 50 ms.
void BM_ChainSaveQueued(benchmark::State& state) {
    Scratch scratch;
    auto slot = std::make_shared<SaveSlot>("word_chain", scratch.file("saved_word_chain.json"));
    slot->writeDelay = 0.2;
    for (auto _ : state) {
        json copy = bigChain();
        const auto start = Clock::now();
        slot->save(std::move(copy), false);
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    slot->discard();
}
BENCHMARK(BM_ChainSaveQueued)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Building that snapshot from the running game's words, which an autosave does before queuing it.
void BM_ChainSnapshotBuild(benchmark::State& state) {
    const std::vector<std::string> words = chainWords();
    for (auto _ : state) {
        json save = SavedGames::envelope(
            "word_chain", "medium", 1234, 3, {},
            {{"chain", words}, {"current_letter", "a"}, {"min_word_length", 3}, {"use_online", true}});
        benchmark::DoNotOptimize(save);
    }
}
BENCHMARK(BM_ChainSnapshotBuild)->Unit(benchmark::kMicrosecond);

} // namespace
