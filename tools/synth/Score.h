#pragma once

#include "Dsp.h"

#include <functional>
#include <string>
#include <vector>

namespace synth {

// Note numbers by name: E(5) is the E above middle C, B(4) - 1 is B flat 4.
constexpr int C(int octave) {
    return 12 * (octave + 1);
}
constexpr int D(int octave) {
    return C(octave) + 2;
}
constexpr int E(int octave) {
    return C(octave) + 4;
}
constexpr int F(int octave) {
    return C(octave) + 5;
}
constexpr int G(int octave) {
    return C(octave) + 7;
}
constexpr int A(int octave) {
    return C(octave) + 9;
}
constexpr int B(int octave) {
    return C(octave) + 11;
}

// A sheet to write one sound on: each call places a note of an instrument at a
// time in seconds. Pitches are note numbers.
class Sketch {
public:
    Sketch(int rate, double seconds, bool loop = false)
        : line_(rate, seconds, loop) {}

    void marimba(double at, int note, double vel = 1.0);
    void glock(double at, int note, double vel = 1.0);
    void bell(double at, int note, double seconds, double vel = 1.0);
    void epiano(double at, int note, double hold, double vel = 1.0);
    void pluck(double at, int note, double hold, double brightness = 0.5, double vel = 1.0);
    void pad(double at, int note, double hold, double attack, double release, double cutoff,
             double vel = 1.0);
    void brass(double at, int note, double hold, double vel = 1.0);
    void beep(double at, int note, double hold, double vel = 1.0);
    void glide(double at, double fromHz, double toHz, double seconds, double vel = 1.0, double body = 0.0);
    void bass(double at, int note, double hold, double vel = 1.0);
    void kick(double at, double vel = 1.0);
    void shaker(double at, double vel = 1.0);
    void woodblock(double at, double freq, double vel = 1.0);
    void clink(double at, double freq, double vel = 1.0);
    void click(double at, double freq, double decay, double vel = 1.0);
    void whoosh(double at, double seconds, double fromHz, double toHz, double vel = 1.0);

    int rate() const { return line_.rate(); }
    Timeline& line() { return line_; }
    // A one-off sound with a little room around it.
    Samples done(double wet, double room);

private:
    Timeline line_;
    std::uint32_t seed_ = 1;
};

struct Recipe {
    std::string name;
    std::function<Samples()> make;
    int rate;
    bool loop;
};

// The interface and event sounds, in the program's table order.
std::vector<Recipe> effects();
// The music beds, in the program's table order.
std::vector<Recipe> musicBeds();

} // namespace synth
