// Plain 16-bit WAV files read straight into the mixer's format.
#include "WavBytes.h"
#include "platform/PcmWav.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::PcmWav;

namespace {

std::vector<unsigned char> asBytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// An empty result means that parsing failed or that this channel count is not offered, so refusals
// and conversions can both be checked by comparing vectors.
std::vector<std::int16_t> converted(const std::vector<unsigned char>& bytes, int outChannels) {
    const auto wav = PcmWav::parse(bytes.data(), bytes.size());
    if (!wav || !wav->convertsTo(outChannels))
        return {};
    // Prefilled with 12345 so that a sample convert leaves unwritten shows as a mismatch instead
    // of passing for silence.
    std::vector<std::int16_t> out(wav->frames * static_cast<std::size_t>(outChannels), 12345);
    wav->convert(bytes.data(), outChannels, out.data());
    return out;
}

TEST(PcmWav, MonoAndStereoComeOutSampleForSample) {
    WavBytes mono;
    mono.samples = {0, 1, -1, 32767, -32768, 1000, -1000};
    const auto m = mono.bytes();
    const auto layout = PcmWav::parse(m.data(), m.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->rate, 44100);
    EXPECT_EQ(layout->channels, 1);
    EXPECT_EQ(layout->frames, 7u);
    // 12 bytes of RIFF header, 8 + 16 of format chunk and 8 of data chunk header: 44.
    EXPECT_EQ(layout->dataOffset, 44u);

    EXPECT_EQ(converted(m, 1), mono.samples);
    // Each mono sample appears once per channel, so 7 frames give 14 values; the extremes would
    // show any scaling or clipping.
    const std::vector<std::int16_t> doubled{0,     0,      1,      1,    -1,   -1,    32767,
                                            32767, -32768, -32768, 1000, 1000, -1000, -1000};
    EXPECT_EQ(converted(m, 2), doubled);

    WavBytes stereo;
    stereo.channels = 2;
    stereo.rate = 48000;
    stereo.samples = {1, -1, 32767, -32768, 7, 8};
    const auto s = stereo.bytes();
    // Six values over two channels make three frames.
    EXPECT_EQ(PcmWav::parse(s.data(), s.size())->frames, 3u);
    EXPECT_EQ(PcmWav::parse(s.data(), s.size())->rate, 48000);
    EXPECT_EQ(converted(s, 2), stereo.samples);
    // Stereo to one channel, or to more than two, is a mix: left to the general converter.
    EXPECT_TRUE(converted(s, 1).empty());
    EXPECT_TRUE(converted(m, 6).empty());
}

TEST(PcmWav, OddSizesAndChunksBeforeTheSamples) {
    WavBytes one;
    one.samples = {-5};
    EXPECT_EQ(converted(one.bytes(), 2), (std::vector<std::int16_t>{-5, -5}));

    // A chunk of odd length is padded to an even one; the samples come after the pad.
    WavBytes tagged;
    tagged.channels = 2;
    tagged.samples = {1, 2, 3, 4, 5, 6};
    // "abc" has three bytes, so a reader that skips the pad byte's place would look for the next
    // chunk header one byte early.
    tagged.extra = {{"LIST", "INFOISFT\x03\0\0\0ab"}, {"fact", "abc"}};
    const auto t = tagged.bytes();
    const auto layout = PcmWav::parse(t.data(), t.size());
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->frames, 3u);
    EXPECT_EQ(converted(t, 2), tagged.samples);
}

TEST(PcmWav, AnythingLessPlainIsLeftToTheGeneralDecoder) {
    WavBytes plain;
    plain.samples = {1, 2, 3, 4};
    const std::string good = plain.file();
    // The unchanged file has to parse, or the refusals below would prove nothing. The temporary
    // vector lives until the end of the full expression, long enough for parse to read it.
    ASSERT_TRUE(PcmWav::parse(asBytes(good).data(), good.size()));

    // Each call starts from a fresh four-sample file and takes the change by reference, so one
    // case cannot leak into another.
    auto with = [](auto change) {
        WavBytes w;
        w.samples = {1, 2, 3, 4};
        change(w);
        return w.file();
    };
    std::string badRiffSize = good;
    // Bytes 4 to 7 hold the RIFF size with the lowest byte first, so this claims two bytes more
    // than the file has.
    badRiffSize[4] = static_cast<char>(badRiffSize[4] + 2);
    WavBytes plainFormat;
    plainFormat.samples = {1, 2};

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"header only", good.substr(0, 12)},
        {"cut off", good.substr(0, good.size() - 2)},
        {"trailing bytes", good + "junk"},
        {"RIFF size that disagrees", badRiffSize},
        {"samples before the format", WavBytes::riff(plainFormat.data() + plainFormat.fmt())},
        {"no data chunk", WavBytes::riff(plainFormat.fmt())},
        {"half a sample", with([](WavBytes& w) { w.rawData = std::string("\1\0\2\0\3", 5); })},
        {"half a stereo frame", with([](WavBytes& w) {
             // Three samples over two channels leave the second frame without its right half.
             w.channels = 2;
             w.samples = {1, 2, 3};
         })},
        {"8-bit", with([](WavBytes& w) { w.bits = 8; })},
        {"24-bit", with([](WavBytes& w) {
             w.bits = 24;
             w.samples = {1, 2, 3};
         })},
        {"three channels", with([](WavBytes& w) {
             // Three samples fill one whole frame here, so the channel count is the reason for
             // refusal, not a cut frame.
             w.channels = 3;
             w.samples = {1, 2, 3};
         })},
        {"extensible format", with([](WavBytes& w) { w.format = 0xFFFE; })},
        {"floating point", with([](WavBytes& w) { w.format = 3; })},
        {"no samples", with([](WavBytes& w) { w.samples.clear(); })},
        {"zero rate", with([](WavBytes& w) { w.rate = 0; })},
        {"two formats", with([](WavBytes& w) {
             // Dropping the first 8 bytes removes the chunk's id and size, as extra is given the
             // id separately from the body.
             w.extra = {{"fmt ", w.fmt().substr(8)}};
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto b = asBytes(c.bytes);
        EXPECT_FALSE(PcmWav::parse(b.data(), b.size()));
    }
}

TEST(PcmWav, ChunkSizesThatPointPastTheEndAreRefused) {
    WavBytes w;
    w.samples = {1, 2};
    // With no extra chunk the data header starts at byte 36, which puts its size field at bytes 40
    // to 43.
    std::string f = w.file();
    // The data chunk claims far more than the file holds; the RIFF size is kept consistent.
    f.replace(40, 4, std::string("\xff\xff\xff\x7f", 4));
    auto b = asBytes(f);
    EXPECT_FALSE(PcmWav::parse(b.data(), b.size()));
    // A chunk before it whose length runs past the end.
    WavBytes x;
    x.samples = {1, 2};
    x.extra = {{"LIST", "abcd"}};
    std::string g = x.file();
    // The size becomes 0xfffffff0. Added to the chunk body's offset of 44 in 32 bits, it would
    // wrap round to 28, back inside the file, so the bounds check must not overflow.
    g.replace(40, 4, std::string("\xf0\xff\xff\xff", 4));
    b = asBytes(g);
    EXPECT_FALSE(PcmWav::parse(b.data(), b.size()));
    // An inconsistent byte rate or block size.
    std::string h = w.file();
    // Byte 28 is the lowest byte of the byte rate, which must equal rate times block size.
    h[28] = static_cast<char>(h[28] + 1);
    b = asBytes(h);
    EXPECT_FALSE(PcmWav::parse(b.data(), b.size()));
    std::string k = w.file();
    // Byte 32 is the block size; mono 16-bit needs 2, so 4 contradicts the other fields.
    k[32] = 4;
    b = asBytes(k);
    EXPECT_FALSE(PcmWav::parse(b.data(), b.size()));
}

} // namespace
