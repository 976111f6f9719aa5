/*
 * Picks random indexes and strings from one engine, seeded once on first use and shared by all
 * callers.
 */
#include "typing/RandomPick.h"

#include <random>

namespace RandomPick {

namespace {
std::mt19937& engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}
} // namespace

std::size_t index(std::size_t size) {
    // For zero, size - 1 would wrap round.
    if (size == 0)
        return 0;
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(engine());
}

std::string element(const std::vector<std::string>& list) {
    return list.empty() ? std::string() : list[index(list.size())];
}

} // namespace RandomPick
