#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The building blocks of the sound synthesiser: noise, filters, envelopes,
// a wavetable oscillator, a small reverb and a timeline to place notes on.
// Everything is deterministic: the same program always writes the same files.
namespace synth {

using Samples = std::vector<float>;

inline constexpr double pi = 3.14159265358979323846;

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double hz(double note);

// A small linear congruential generator: noise that is the same on every build.
class Noise {
public:
    explicit Noise(std::uint32_t seed)
        : state_(seed ? seed : 1) {}
    // Uniform in [-1, 1).
    float next();
    // Uniform in [0, 1).
    double unit();

private:
    std::uint32_t state_;
};

class OnePole {
public:
    void setLowpass(double rate, double cutoff);
    float lowpass(float x) { return z_ += a_ * (x - z_); }
    float highpass(float x) { return x - lowpass(x); }

private:
    float a_ = 1;
    float z_ = 0;
};

// The usual second-order filters (RBJ cookbook forms).
class Biquad {
public:
    static Biquad lowpass(double rate, double freq, double q);
    static Biquad highpass(double rate, double freq, double q);
    static Biquad bandpass(double rate, double freq, double q);
    float run(float x);
    // Takes another filter's setting but keeps this one's state, so a sweep does not click.
    void retune(const Biquad& other);

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// One cycle of a waveform built from its harmonics, read with interpolation.
class Wavetable {
public:
    // amplitudes[k] is the level of harmonic k + 1.
    explicit Wavetable(const std::vector<double>& amplitudes);
    float at(double phase) const; // phase in cycles, any value

    // Band-limited shapes: only harmonics below `limit` Hz for a note of `freq` Hz.
    static const Wavetable& saw(double freq, double limit);
    static const Wavetable& warmSquare(double freq, double limit);

private:
    std::vector<float> table_;
};

// Attack, decay to a sustain level, hold until `hold` seconds, then release.
float adsr(double t, double hold, double attack, double decay, double sustain, double release);

// Freeverb's comb and all-pass network, mono, for a little room around the notes.
class Reverb {
public:
    Reverb(int rate, double room, double damp);
    float run(float x);

private:
    struct Comb {
        std::vector<float> buf;
        std::size_t pos = 0;
        float store = 0;
    };
    struct AllPass {
        std::vector<float> buf;
        std::size_t pos = 0;
    };
    std::vector<Comb> combs_;
    std::vector<AllPass> allpasses_;
    float feedback_;
    float damp_;
};

// Adds reverb to a one-off sound (the tail lengthens it).
Samples withReverb(const Samples& dry, int rate, double wet, double room, double tail);
// Adds reverb to a loop so that the end flows into the start without a seam.
Samples withLoopReverb(const Samples& dry, int rate, double wet, double room);

// A timeline that notes are mixed into. A looping timeline wraps what sounds
// past its end round to its start, so the loop point has no click.
class Timeline {
public:
    Timeline(int rate, double seconds, bool loop = false);
    void add(double at, const Samples& sound, double gain = 1.0);
    int rate() const { return rate_; }
    const Samples& samples() const { return samples_; }
    Samples& samples() { return samples_; }

private:
    int rate_;
    bool loop_;
    Samples samples_;
};

// Scales a sound so that its loudest sample sits at `peakDb` dB below full scale,
// and smooths the very first and last milliseconds so it starts and ends at rest.
void finishEffect(Samples& s, int rate, double peakDb);
// Scales a loop to a common loudness (RMS) with a gentle limiter on its peaks.
void finishLoop(Samples& s, double rmsDb, double ceilingDb);

// Writes 16-bit PCM mono WAV with triangular dither. A one-off sound gets exact
// silence at both ends; a loop keeps its ends as they are. False on an I/O error.
bool writeWav(const std::string& path, const Samples& s, int rate, std::uint32_t ditherSeed, bool loop);

} // namespace synth
