/*
 * Finds the samples of a plain 16-bit PCM WAV held in memory and copies them out as native 16-bit
 * values. The parser walks the chunks once and keeps only an offset and counts, so the caller must
 * hold on to the same bytes for the later conversion. The conversion checks no bounds itself: it
 * relies on the layout accepted earlier and on the channel check having passed.
 */
#include "platform/PcmWav.h"

#include <cstring>

namespace platform {

namespace {

std::int16_t sample(const unsigned char* p) {
    return static_cast<std::int16_t>(PcmWav::le16(p));
}

} // namespace

std::optional<PcmWav> PcmWav::parse(const unsigned char* bytes, std::size_t size) {
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // A file whose RIFF size disagrees with its length is damaged or has been
    // cut off; how to read it is the general decoder's call.
    if (static_cast<std::size_t>(le32(bytes + 4)) + 8 != size)
        return std::nullopt;

    PcmWav wav;
    bool haveFormat = false;
    // pos never exceeds size, so the unsigned subtraction cannot wrap.
    for (std::size_t pos = 12; size - pos >= 8;) {
        const unsigned char* id = bytes + pos;
        const std::size_t length = le32(bytes + pos + 4);
        const std::size_t body = pos + 8;
        // Compared by subtraction, since body + length could wrap where size_t has 32 bits.
        if (length > size - body)
            return std::nullopt;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (haveFormat || length < 16)
                return std::nullopt;
            const unsigned char* f = bytes + body;
            const int tag = le16(f);
            const int channels = le16(f + 2);
            const std::uint32_t rate = le32(f + 4);
            const std::uint32_t byteRate = le32(f + 8);
            const int blockAlign = le16(f + 12);
            const int bits = le16(f + 14);
            // The rate limit also keeps the int cast and the byteRate product in range. At 44100
            // Hz stereo, blockAlign must be 4 and byteRate 176400.
            if (tag != 1 || bits != 16 || (channels != 1 && channels != 2) || rate == 0 || rate > 1'000'000 ||
                blockAlign != channels * 2 || byteRate != rate * static_cast<std::uint32_t>(blockAlign))
                return std::nullopt;
            wav.rate = static_cast<int>(rate);
            wav.channels = channels;
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            const std::size_t frameBytes = static_cast<std::size_t>(wav.channels) * 2;
            // Before a format chunk frameBytes is 0, so haveFormat has to be tested ahead of the
            // modulo.
            if (!haveFormat || length == 0 || length % frameBytes != 0)
                return std::nullopt;
            wav.dataOffset = body;
            wav.frames = length / frameBytes;
            return wav;
        }
        // Chunks are padded to an even length.
        const std::size_t next = body + length + (length & 1);
        // Refuses an odd chunk whose pad byte is missing; a data chunk has already returned above.
        if (next > size)
            return std::nullopt;
        pos = next;
    }
    return std::nullopt;
}

bool PcmWav::convertsTo(int outChannels) const {
    return (channels == 1 && (outChannels == 1 || outChannels == 2)) || (channels == 2 && outChannels == 2);
}

void PcmWav::convert(const unsigned char* bytes, int outChannels, std::int16_t* out) const {
    const unsigned char* in = bytes + dataOffset;
    const std::size_t samples = frames * static_cast<std::size_t>(channels);
    if (channels == outChannels) {
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = sample(in + 2 * i);
        return;
    }
    // Only mono to stereo is left here: frame 3 goes to out[6] and out[7].
    for (std::size_t i = 0; i < frames; ++i) {
        const std::int16_t s = sample(in + 2 * i);
        out[2 * i] = s;
        out[2 * i + 1] = s;
    }
}

} // namespace platform
