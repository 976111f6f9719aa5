#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Builds WAV files byte by byte, so tests can make the plain ones and the odd ones.
struct WavBytes {
    int format = 1;
    int channels = 1;
    int rate = 44100;
    int bits = 16;
    std::vector<std::int16_t> samples; // interleaved
    // Chunks placed between "fmt " and "data": id and body.
    std::vector<std::pair<std::string, std::string>> extra;
    // The body of "data" as given, instead of the samples.
    std::optional<std::string> rawData;

    static void put16(std::string& out, std::uint32_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>((v >> 8) & 0xff);
    }
    static void put32(std::string& out, std::uint32_t v) {
        put16(out, v & 0xffff);
        put16(out, v >> 16);
    }
    static std::string chunk(const std::string& id, const std::string& body) {
        std::string out = id;
        put32(out, static_cast<std::uint32_t>(body.size()));
        out += body;
        if (body.size() % 2)
            out += '\0';
        return out;
    }

    std::string fmt() const {
        std::string body;
        const int block = channels * bits / 8;
        put16(body, static_cast<std::uint32_t>(format));
        put16(body, static_cast<std::uint32_t>(channels));
        put32(body, static_cast<std::uint32_t>(rate));
        put32(body, static_cast<std::uint32_t>(rate * block));
        put16(body, static_cast<std::uint32_t>(block));
        put16(body, static_cast<std::uint32_t>(bits));
        return chunk("fmt ", body);
    }
    std::string data() const {
        if (rawData)
            return chunk("data", *rawData);
        std::string body;
        for (auto s : samples)
            put16(body, static_cast<std::uint16_t>(s));
        return chunk("data", body);
    }
    // A RIFF file around the given chunks.
    static std::string riff(const std::string& chunks) {
        std::string out = "RIFF";
        put32(out, static_cast<std::uint32_t>(chunks.size() + 4));
        return out + "WAVE" + chunks;
    }
    std::string file() const {
        std::string inner = fmt();
        for (const auto& [id, body] : extra)
            inner += chunk(id, body);
        return riff(inner + data());
    }
    std::vector<unsigned char> bytes() const {
        const std::string f = file();
        return {f.begin(), f.end()};
    }
};
