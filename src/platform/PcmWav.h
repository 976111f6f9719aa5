#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// Where the samples of a plain 16-bit PCM WAV file lie. Our built-in sounds are
// such files, and when the mixer runs at their rate they only need copying into
// its buffer, which is far quicker than the mixer's general converter. Anything
// less plain is left to that converter.
struct PcmWav {
    int rate = 0;
    int channels = 0;
    std::size_t dataOffset = 0;
    std::size_t frames = 0;

    // The layout of a well-formed file with one or two channels, whole frames
    // and at least one of them; none for anything else.
    static std::optional<PcmWav> parse(const unsigned char* bytes, std::size_t size);

    // The little-endian fields of a WAV file's chunks.
    static std::uint16_t le16(const unsigned char* p) {
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    static std::uint32_t le32(const unsigned char* p) {
        return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }

    // Whether the frames can be written with `outChannels` samples each: mono
    // to one or two channels, stereo to two.
    bool convertsTo(int outChannels) const;
    // Writes frames * outChannels native-endian samples to `out`, a mono sample
    // to every channel. `bytes` are the ones parsed; convertsTo must hold.
    void convert(const unsigned char* bytes, int outChannels, std::int16_t* out) const;
};

} // namespace platform
