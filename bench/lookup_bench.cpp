// Wikitext rendering and page parsing on a large page, and a warm cache hit.
#include "data/Paths.h"
#include "data/WordData.h"
#include "lookup/LookupText.h"
#include "lookup/Wiktionary.h"
#include "lookup/WordService.h"
// The same way to the fixtures as the tests: __FILE__ is relative under the compiler cache.
#include "../tests/TestPaths.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// Times three stages of a word lookup separately. The fixture page is read from disk on first use
// and kept in a function-local static, and its definition lines are derived from it the same way,
// so file reading and line splitting stay out of the loops. The rendering and parsing benchmarks
// share that page, while the cache benchmark needs no fixture and stores its own entry in the
// shared word service first.
const std::string& largePage() {
    static const std::string page = [] {
        // A file that cannot be opened leaves the string empty, which is what the benchmarks test
        // for before they run.
        const auto path = testpaths::fixturesDir() / "lookup/large_page.wiki";
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    return page;
}

// The definition lines of the page, as the parser hands them to the renderer.
const std::vector<std::string>& definitionLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> out;
        // Just top-level items match: "# A lamp" becomes "A lamp", while "## " and "#: " lines are
        // passed over.
        for (auto line : LookupText::lines(largePage()))
            if (LookupText::startsWith(line, "# "))
                out.emplace_back(line.substr(2));
        return out;
    }();
    return lines;
}

void BM_RenderDefinitionLines(benchmark::State& state) {
    const auto& lines = definitionLines();
    // No return is needed, because the library does not enter the timed loop once an error is set.
    if (lines.empty())
        state.SkipWithError("the large fixture page was not found");
    // Size of one pass over all lines; multiplied by the iterations below, it gives the
    // throughput.
    std::size_t bytes = 0;
    for (const auto& l : lines)
        bytes += l.size();
    for (auto _ : state) {
        for (const auto& l : lines) {
            // Each line starts with fresh labels, so nothing carries over from the line before.
            Wiktionary::Labels labels;
            benchmark::DoNotOptimize(Wiktionary::render(l, labels));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_RenderDefinitionLines)->Unit(benchmark::kMillisecond);

void BM_ParseLargePage(benchmark::State& state) {
    const auto& page = largePage();
    if (page.empty())
        state.SkipWithError("the large fixture page was not found");
    std::size_t senses = 0;
    for (auto _ : state) {
        auto parsed = Wiktionary::parsePage(page);
        senses = parsed.senses.size();
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
    state.counters["page_kb"] = static_cast<double>(page.size()) / 1024;
    state.counters["senses"] = static_cast<double>(senses);
}
BENCHMARK(BM_ParseLargePage)->Unit(benchmark::kMillisecond);

void BM_WarmCacheHit(benchmark::State& state) {
    // The process id keeps two benchmark runs at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("tarvelo-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Paths::overrideDataDir = dir.string();
    WordData::shared().loadSmall();
    auto& ws = WordService::shared();
    ws.resetForTest();
    ws.networkAllowed = false;
    LookupResult r;
    r.valid = true;
    r.word = "lantern";
    r.definitions = {Definition{"noun", "A case that holds and protects a light.", "", {}},
                     Definition{"verb", "To furnish with a lantern.", "", {"transitive"}}};
    r.synonyms = {"lamp", "light"};
    r.source = "wiktionary";
    r.labelsChecked = true;
    ws.putForTest("lantern", r);
    // An untimed first lookup, so that one-time work falls outside the loop.
    ws.lookupSync("lantern");
    // The capital differs from the stored key "lantern", so a hit depends on the service treating
    // both spellings as one word.
    for (auto _ : state)
        benchmark::DoNotOptimize(ws.lookupSync("Lantern"));
    ws.resetForTest();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_WarmCacheHit)->Unit(benchmark::kMicrosecond);

} // namespace
