/*
 * Generates, filters, mixes and levels mono float samples and writes them as WAV. Noise, Wavetable
 * and adsr supply signal and level, while the filters and Reverb carry state from one sample to
 * the next, so a stream has to pass through one object in order. Timeline sums finished sounds
 * into one buffer; finishEffect or finishLoop then sets its level, and writeWav clips whatever
 * still exceeds full scale. The wavetable cache is the one piece of state shared between threads,
 * and a mutex guards it.
 */
#include "Dsp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace synth {

// Twelve steps double the frequency, so 81 gives 880. Fractions work too: 69.5 gives about 452.9.
double hz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

float Noise::next() {
    return static_cast<float>(unit() * 2.0 - 1.0);
}

double Noise::unit() {
    // Numerical Recipes' constants; the top bits are the well-mixed ones.
    state_ = state_ * 1664525u + 1013904223u;
    // Dropping 8 of 32 bits leaves 24, and 16777216 is 2 to the 24th, so the largest result stays
    // just below 1. Code that scales this into an array index depends on that.
    return (state_ >> 8) / 16777216.0;
}

// The coefficient is the share of the distance to the input covered per sample: 1000 Hz at 44100
// gives about 0.133. A cutoff of 0 gives 0, which freezes the output.
void OnePole::setLowpass(double rate, double cutoff) {
    a_ = static_cast<float>(1.0 - std::exp(-2.0 * pi * cutoff / rate));
}

namespace {

struct Coefficients {
    double w, cosw, alpha;
};

// The frequency is held below half the rate, where sin(w) would reach zero and the filter would
// degenerate: at 44100 the limit is 19845 Hz. q is a divisor and must not be zero.
Coefficients coefficients(double rate, double freq, double q) {
    const double w = 2.0 * pi * std::min(freq, rate * 0.45) / rate;
    return {w, std::cos(w), std::sin(w) / (2.0 * q)};
}

} // namespace

// Dividing by a0 here makes the leading feedback coefficient 1, so run needs no division. The
// terms add up to a gain of exactly 1 for a constant input.
Biquad Biquad::lowpass(double rate, double freq, double q) {
    const auto c = coefficients(rate, freq, q);
    const double a0 = 1 + c.alpha;
    Biquad f;
    f.b0_ = (1 - c.cosw) / 2 / a0;
    f.b1_ = (1 - c.cosw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2 * c.cosw / a0;
    f.a2_ = (1 - c.alpha) / a0;
    return f;
}

// b0_, b1_ and b2_ add up to zero, so a constant input is removed completely.
Biquad Biquad::highpass(double rate, double freq, double q) {
    const auto c = coefficients(rate, freq, q);
    const double a0 = 1 + c.alpha;
    Biquad f;
    f.b0_ = (1 + c.cosw) / 2 / a0;
    f.b1_ = -(1 + c.cosw) / a0;
    f.b2_ = f.b0_;
    f.a1_ = -2 * c.cosw / a0;
    f.a2_ = (1 - c.alpha) / a0;
    return f;
}

// Gain is 1 at the centre frequency whatever q is; q changes only the width.
Biquad Biquad::bandpass(double rate, double freq, double q) {
    const auto c = coefficients(rate, freq, q);
    const double a0 = 1 + c.alpha;
    Biquad f;
    f.b0_ = c.alpha / a0;
    f.b1_ = 0;
    f.b2_ = -c.alpha / a0;
    f.a1_ = -2 * c.cosw / a0;
    f.a2_ = (1 - c.alpha) / a0;
    return f;
}

void Biquad::retune(const Biquad& other) {
    b0_ = other.b0_;
    b1_ = other.b1_;
    b2_ = other.b2_;
    a1_ = other.a1_;
    a2_ = other.a2_;
}

float Biquad::run(float x) {
    // Transposed direct form II: well behaved with swept and resonant settings.
    const double y = b0_ * x + z1_;
    // This needs z2_ from the previous sample, so it has to come before the line that replaces
    // z2_.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

namespace {
constexpr int tableSize = 4096;
}

Wavetable::Wavetable(const std::vector<double>& amplitudes)
    : table_(tableSize + 1) {
    double peak = 0;
    for (int i = 0; i < tableSize; ++i) {
        double v = 0;
        for (std::size_t k = 0; k < amplitudes.size(); ++k)
            v += amplitudes[k] * std::sin(2.0 * pi * static_cast<double>(k + 1) * i / tableSize);
        table_[i] = static_cast<float>(v);
        peak = std::max(peak, std::abs(v));
    }
    if (peak > 0)
        for (auto& v : table_)
            v = static_cast<float>(v / peak);
    // The extra entry repeats the first, so at can read i + 1 for i = 4095 and blend across the
    // wrap. It is copied after the scaling so that both hold the scaled value.
    table_[tableSize] = table_[0];
}

float Wavetable::at(double phase) const {
    // Subtracting the floor wraps negative phases upwards: -0.25 becomes 0.75, position 3072.
    const double p = (phase - std::floor(phase)) * tableSize;
    const auto i = static_cast<int>(p);
    const auto frac = static_cast<float>(p - i);
    return table_[i] + (table_[i + 1] - table_[i]) * frac;
}

namespace {

// Tables are shared between the generator's threads, one per shape and harmonic count.
const Wavetable& cachedTable(char shape, double freq, double limit) {
    static std::mutex mutex;
    static std::map<std::pair<char, int>, std::unique_ptr<Wavetable>> tables;
    // Counts the harmonics that fit below the limit: 440 Hz and 10000 Hz give 22. At least the
    // fundamental stays, even for a note above the limit.
    const int count = std::clamp(static_cast<int>(limit / std::max(freq, 1.0)), 1, 64);
    std::lock_guard lock(mutex);
    // Made under the lock, so two threads cannot build the same table. Entries are not removed,
    // and each table has its own allocation, so the returned reference stays valid after the lock
    // is released.
    auto& slot = tables[{shape, count}];
    if (!slot) {
        std::vector<double> amps(count);
        for (int k = 1; k <= count; ++k) {
            // The saw takes every harmonic at 1/k. The other shape takes odd ones at 1/k squared,
            // so the third is 1/9 where a true square has 1/3.
            if (shape == 's')
                amps[k - 1] = 1.0 / k;
            else
                amps[k - 1] = (k % 2 == 1) ? 1.0 / (static_cast<double>(k) * k) : 0.0;
        }
        slot = std::make_unique<Wavetable>(amps);
    }
    return *slot;
}

} // namespace

const Wavetable& Wavetable::saw(double freq, double limit) {
    return cachedTable('s', freq, limit);
}
const Wavetable& Wavetable::warmSquare(double freq, double limit) {
    return cachedTable('q', freq, limit);
}

float adsr(double t, double hold, double attack, double decay, double sustain, double release) {
    if (t < 0)
        return 0;
    // The level while the note is held. Release starts from held(hold), so a note let go during
    // its attack does not jump: attack 0.1 and hold 0.05 release from 0.5. Zero attack, decay or
    // release skips its branch and avoids dividing by zero.
    auto held = [&](double u) {
        if (u < attack)
            return u / attack;
        if (u < attack + decay)
            return 1.0 - (1.0 - sustain) * (u - attack) / decay;
        return sustain;
    };
    if (t < hold)
        return static_cast<float>(held(t));
    if (t >= hold + release)
        return 0;
    const double level = held(hold);
    return static_cast<float>(level * (1.0 - (t - hold) / release));
}

Reverb::Reverb(int rate, double room, double damp) {
    // Freeverb's tunings are in samples at 44.1 kHz.
    const double scale = rate / 44100.0;
    for (int length : {1116, 1188, 1277, 1356, 1422, 1491})
        combs_.push_back({Samples(static_cast<std::size_t>(length * scale)), 0, 0});
    for (int length : {556, 441, 341})
        allpasses_.push_back({Samples(static_cast<std::size_t>(length * scale)), 0});
    // Room 0 gives 0.7 and room 1 gives 0.98. It has to stay below 1 or the combs would not die
    // away.
    feedback_ = static_cast<float>(0.7 + 0.28 * room);
    damp_ = static_cast<float>(damp);
}

// The combs run side by side and are summed, then the all-passes follow one after another. Each
// slot is read before it is overwritten, so it yields the value from one buffer length ago; store
// dulls what is fed back.
float Reverb::run(float x) {
    float out = 0;
    const float in = x * 0.1f;
    for (auto& c : combs_) {
        const float y = c.buf[c.pos];
        c.store = y * (1 - damp_) + c.store * damp_;
        c.buf[c.pos] = in + c.store * feedback_;
        c.pos = (c.pos + 1) % c.buf.size();
        out += y;
    }
    for (auto& a : allpasses_) {
        const float b = a.buf[a.pos];
        a.buf[a.pos] = out + b * 0.5f;
        a.pos = (a.pos + 1) % a.buf.size();
        out = b - out;
    }
    return out;
}

Samples withReverb(const Samples& dry, int rate, double wet, double room, double tail) {
    Samples out(dry.size() + static_cast<std::size_t>(tail * rate), 0.0f);
    Reverb reverb(rate, room, 0.4);
    // Past the end of the dry sound the network is fed zeros, so that it can ring out into the
    // added tail.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float x = i < dry.size() ? dry[i] : 0.0f;
        out[i] = static_cast<float>(x * (1.0 - wet * 0.5) + reverb.run(x) * wet);
    }
    return out;
}

Samples withLoopReverb(const Samples& dry, int rate, double wet, double room) {
    // Run the loop through twice and keep the second pass: its start already
    // carries the tail of the loop's end, as it will when the loop repeats.
    Reverb reverb(rate, room, 0.45);
    for (float x : dry)
        reverb.run(x);
    Samples out(dry.size());
    for (std::size_t i = 0; i < dry.size(); ++i)
        out[i] = static_cast<float>(dry[i] * (1.0 - wet * 0.5) + reverb.run(dry[i]) * wet);
    return out;
}

Timeline::Timeline(int rate, double seconds, bool loop)
    : rate_(rate)
    , loop_(loop)
    , samples_(static_cast<std::size_t>(std::llround(seconds * rate)), 0.0f) {}

void Timeline::add(double at, const Samples& sound, double gain) {
    const auto start = static_cast<long long>(std::llround(at * rate_));
    const auto length = static_cast<long long>(samples_.size());
    if (length == 0)
        return;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        long long j = start + static_cast<long long>(i);
        // C++ keeps the sign in %, hence the second step: with length 100, -3 becomes 97 and 250
        // becomes 50. Without a loop, samples outside are skipped, not the whole sound.
        if (loop_)
            j = ((j % length) + length) % length;
        else if (j < 0 || j >= length)
            continue;
        samples_[static_cast<std::size_t>(j)] += static_cast<float>(sound[i] * gain);
    }
}

void finishEffect(Samples& s, int rate, double peakDb) {
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::abs(v));
    if (peak <= 0)
        return;
    // The room's tail is cut where it falls 48 dB below the peak, with a short
    // fade so the cut is not heard: a tick should not last a second.
    const float floor = 4e-3f * peak;
    // end is one past the last sample at or above the floor. The fade, 1764 samples at 44100,
    // normally lies after it and leaves the audible part alone; a sound that is loud up to its end
    // is faded over its own last samples.
    std::size_t end = s.size();
    while (end > 0 && std::abs(s[end - 1]) < floor)
        --end;
    const auto fade = static_cast<std::size_t>(rate / 25);
    s.resize(std::min(s.size(), end + fade));
    const std::size_t fadeFrom = s.size() > fade ? s.size() - fade : 0;
    for (std::size_t i = fadeFrom; i < s.size(); ++i) {
        const double u = static_cast<double>(i - fadeFrom) / static_cast<double>(s.size() - fadeFrom);
        s[i] *= static_cast<float>(0.5 * (1.0 + std::cos(pi * u)));
    }

    const auto gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (auto& v : s)
        v *= gain;
    const std::size_t ramp = std::min<std::size_t>(s.size() / 2, static_cast<std::size_t>(rate / 2000));
    for (std::size_t i = 0; i < ramp; ++i)
        s[i] *= static_cast<float>(i) / static_cast<float>(ramp);
}

void finishLoop(Samples& s, double rmsDb, double ceilingDb) {
    double sum = 0;
    for (float v : s)
        sum += static_cast<double>(v) * v;
    const double rms = std::sqrt(sum / std::max<std::size_t>(s.size(), 1));
    if (rms <= 0)
        return;
    const double gain = std::pow(10.0, rmsDb / 20.0) / rms;
    const double ceiling = std::pow(10.0, ceilingDb / 20.0);
    // Soft knee: only the rare peaks above half the ceiling are bent.
    const double knee = ceiling * 0.5;
    for (auto& v : s) {
        // With a ceiling of 1 the knee is 0.5, and 1.0 becomes 0.5 + 0.5 * tanh(1), about 0.88.
        // tanh stays within 1, so the ceiling is not passed.
        double x = v * gain;
        const double mag = std::abs(x);
        if (mag > knee)
            x = std::copysign(knee + (ceiling - knee) * std::tanh((mag - knee) / (ceiling - knee)), x);
        v = static_cast<float>(x);
    }
}

namespace {

// Written low byte first by hand, because WAV is little-endian whatever the machine is.
void put16(std::FILE* f, std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void put32(std::FILE* f, std::uint32_t v) {
    put16(f, static_cast<std::uint16_t>(v & 0xffff));
    put16(f, static_cast<std::uint16_t>(v >> 16));
}

} // namespace

bool writeWav(const std::string& path, const Samples& s, int rate, std::uint32_t ditherSeed, bool loop) {
    std::vector<std::int16_t> pcm(s.size());
    Noise dither(ditherSeed);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double d = (dither.unit() - dither.unit()) / 32768.0;
        // The upper bound is one step below 1 because 1.0 * 32768 does not fit in 16 bits.
        const double v = std::clamp(static_cast<double>(s[i]) + d, -1.0, 32767.0 / 32768.0);
        pcm[i] = static_cast<std::int16_t>(std::lround(v * 32768.0));
    }
    // Digital silence at both ends, so neither the start nor a cut-off end clicks.
    if (!loop && !pcm.empty()) {
        pcm.front() = 0;
        pcm.back() = 0;
    }

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // 36 is what follows this field before the samples: 4 for WAVE, 24 for the format chunk and 8
    // for the data header.
    put32(f, 36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 1); // PCM
    put16(f, 1); // mono
    put32(f, static_cast<std::uint32_t>(rate));
    put32(f, static_cast<std::uint32_t>(rate * 2));
    put16(f, 2);
    put16(f, 16);
    std::fwrite("data", 1, 4, f);
    put32(f, bytes);
    for (auto v : pcm)
        put16(f, static_cast<std::uint16_t>(v));
    // Read before fclose, which ends the use of f. fclose is checked as well, since buffered data
    // may first reach the disk there.
    const bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}

} // namespace synth
