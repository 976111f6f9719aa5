/*
 * Times how long the spelling word list takes to load and how long a word lookup takes afterwards.
 * One benchmark measures a bare load into a hash set, the next runs that bare load and the real
 * store's load in turn and reports their quotient, and the last queries a store that is already
 * loaded. The two load benchmarks set their own iteration times, so building the store and freeing
 * the sets stay out of the figures.
 */
#include "data/Paths.h"
#include "data/WordData.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

using Clock = std::chrono::steady_clock;

std::string dataDir() {
    return Paths::resource("data");
}

// The least any loader has to do: read the file and put its lines in a hash set.
std::unique_ptr<std::unordered_set<std::string>> baselineLoad(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto words = std::make_unique<std::unordered_set<std::string>>();
    // Room is made up front so that rehashing does not add to the time up to 130000 words.
    words->reserve(130000);
    std::string_view rest = text;
    while (!rest.empty()) {
        // Without a newline find returns npos, and min turns that into the rest of the text. For
        // "ab\n\ncd" end is 2, then 0 for the blank line, which is skipped, then 2 again.
        const auto end = std::min(rest.find('\n'), rest.size());
        if (end > 0)
            words->emplace(rest.substr(0, end));
        // The cap matters for a last line without a newline: end + 1 would pass the end of the
        // view, which remove_prefix does not allow.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return words;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_SpellingBaseline(benchmark::State& state) {
    const std::string path = dataDir() + "/spelling_words.txt";
    for (auto _ : state) {
        const auto start = Clock::now();
        auto words = baselineLoad(path);
        state.SetIterationTime(seconds(Clock::now() - start));
        benchmark::DoNotOptimize(words->size());
    }
}
BENCHMARK(BM_SpellingBaseline)->UseManualTime()->Unit(benchmark::kMillisecond);

// The real load, interleaved with the baseline so both see the same machine load;
// "ratio" is load time over baseline time (the target is at most 1.5).
void BM_SpellingLoad(benchmark::State& state) {
    const std::string dir = dataDir();
    const std::string path = dir + "/spelling_words.txt";
    double loadTotal = 0, baselineTotal = 0;
    std::int64_t count = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            auto baseline = baselineLoad(path);
            baselineTotal += seconds(Clock::now() - start);
            benchmark::DoNotOptimize(baseline->size());
        }

        // Built before the clock is restarted, so each iteration times a load into a new store but
        // not its construction.
        auto store = std::make_unique<WordData>(dir);
        start = Clock::now();
        store->loadSpellingNow();
        const double took = seconds(Clock::now() - start);
        loadTotal += took;
        state.SetIterationTime(took);
        count = store->spellingCount();
    }
    state.counters["words"] = static_cast<double>(count);
    state.counters["ratio"] = baselineTotal > 0 ? loadTotal / baselineTotal : 0;
    if (!count)
        state.SkipWithError("spelling_words.txt did not load");
}
BENCHMARK(BM_SpellingLoad)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IsKnownWarm(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count;
    // static keeps one store across those calls.
    static WordData store(dataDir());
    store.loadSpellingNow();
    const char* words[] = {"walked", "Amazing", "obfuscate", "zzqx", "receive", "Thimble", "qzxv", "the"};
    std::size_t i = 0, known = 0;
    for (auto _ : state) {
        // The mask wraps the index over the eight words, so the array's length and the 7 must
        // change together.
        known += store.isKnown(words[i++ & 7]);
    }
    benchmark::DoNotOptimize(known);
}
BENCHMARK(BM_IsKnownWarm)->Unit(benchmark::kNanosecond);

} // namespace
