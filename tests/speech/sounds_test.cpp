// The built-in sound files the synthesiser writes at build time.
#include "ScratchDir.h"
#include "data/Paths.h"
#include "speech/Audio.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace fs = std::filesystem;

namespace {

struct Wav {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    // Held as int, so that std::abs of the lowest 16-bit value, -32768, still fits. The list stays
    // empty for a file readWav rejects, and both sound tests then stop at their size check.
    std::vector<int> samples;
};

// Our own files only: a 44-byte header, then the samples.
Wav readWav(const std::string& path) {
    const std::string b = ScratchDir::read(path);
    Wav w;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 8, "WAVEfmt ") != 0)
        return w;
    // Low byte first: the bytes 0x44 0xAC give 0xAC44, which is 44100. The casts to unsigned char
    // keep a byte of 0x80 or more from being sign-extended into the high bits.
    auto u16 = [&](std::size_t at) {
        return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
    };
    w.channels = u16(22);
    w.rate = u16(24) | u16(26) << 16;
    w.bits = u16(34);
    // A lone last byte is skipped. The cast to 16 bits brings back the sign: 0xFFFF becomes -1,
    // not 65535.
    for (std::size_t i = 44; i + 1 < b.size(); i += 2)
        w.samples.push_back(static_cast<std::int16_t>(u16(i)));
    return w;
}

TEST(BuiltInSounds, EverySoundHasExactlyOneFileAndNoOtherFileIsThere) {
    std::set<std::string> want;
    for (auto name : Audio::effects)
        want.insert(std::string(name) + ".wav");
    for (auto name : Audio::musicBeds)
        want.insert(std::string(name) + ".wav");
    std::set<std::string> got;
    for (const auto& entry : fs::directory_iterator(Paths::resource("sounds")))
        got.insert(entry.path().filename().string());
    EXPECT_EQ(got, want);
}

TEST(BuiltInSounds, AreMono16BitAndStartAndEndWithoutAClick) {
    for (auto name : Audio::effects) {
        SCOPED_TRACE(name);
        const auto w = readWav(Paths::resource("sounds/" + std::string(name) + ".wav"));
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.rate, 44100);
        // Has to end the test here, because front, back and the peak below need at least one
        // sample.
        ASSERT_FALSE(w.samples.empty());
        EXPECT_EQ(w.samples.front(), 0);
        EXPECT_EQ(w.samples.back(), 0);
        // Compares distance from zero, so a trough of -32100 counts as the peak over a crest of
        // 20000.
        const int peak = std::abs(*std::max_element(w.samples.begin(), w.samples.end(),
                                                    [](int a, int b) { return std::abs(a) < std::abs(b); }));
        EXPECT_LT(peak, 32000) << "never clips";
        EXPECT_GT(peak, 3000) << "clearly audible";
    }
}

// The jump from a bed's last sample back to its first must look like any other
// step of the music, or every repeat clicks.
TEST(BuiltInSounds, MusicBedsLoopWithoutASeam) {
    for (auto name : Audio::musicBeds) {
        SCOPED_TRACE(name);
        const auto w = readWav(Paths::resource("sounds/" + std::string(name) + ".wav"));
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        ASSERT_GT(w.samples.size(), 2u);
        double steps = 0;
        for (std::size_t i = 1; i < w.samples.size(); ++i)
            steps += std::abs(w.samples[i] - w.samples[i - 1]);
        const double typical = steps / static_cast<double>(w.samples.size() - 1);
        // With a typical step of 100 the jump may be at most 464. The fixed 64 leaves room in a
        // very quiet bed, where four typical steps come to almost nothing.
        EXPECT_LE(std::abs(w.samples.front() - w.samples.back()), 4 * typical + 64);
    }
}

} // namespace
