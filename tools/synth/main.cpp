// Writes Tarvelo's built-in sounds: every effect and music bed as a WAV file.
#include "Score.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <thread>

namespace {

int usage() {
    std::cerr << "usage: tarvelo-synth <output folder>   write every built-in sound as <name>.wav\n"
                 "       tarvelo-synth --list            print the sound names, one a line\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return usage();

    std::vector<synth::Recipe> recipes = synth::effects();
    for (auto& r : synth::musicBeds())
        recipes.push_back(std::move(r));

    if (std::strcmp(argv[1], "--list") == 0) {
        for (const auto& r : recipes)
            std::cout << r.name << '\n';
        return 0;
    }
    if (argv[1][0] == '-')
        return usage();

    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::cerr << "tarvelo-synth: cannot create " << folder << ": " << ec.message() << '\n';
        return 1;
    }

    // The beds take longest; start them first so the threads finish together.
    std::vector<std::size_t> order(recipes.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return recipes[i].loop; });

    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex report;
    auto work = [&] {
        for (std::size_t k = next++; k < order.size(); k = next++) {
            const auto& r = recipes[order[k]];
            const auto samples = r.make();
            const auto path = (folder / (r.name + ".wav")).string();
            // Each file gets its own dither, fixed by its place in the table.
            if (!synth::writeWav(path, samples, r.rate,
                                 static_cast<std::uint32_t>(order[k] + 1) * 2654435761u, r.loop)) {
                std::lock_guard lock(report);
                std::cerr << "tarvelo-synth: cannot write " << path << '\n';
                failed = true;
            }
        }
    };
    // The build runs beside other jobs: a few threads are plenty.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(work);
    for (auto& t : pool)
        t.join();
    return failed ? 1 : 0;
}
