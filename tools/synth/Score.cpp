/*
 * Renders instrument notes and mixes them into one timeline. Each placing method synthesises its
 * sound at the timeline's rate and adds it at the given time in seconds; done() then turns the
 * accumulated mix into the finished samples. The noise-seeded sounds share one counter, so the
 * order of their calls affects the result.
 */
#include "Score.h"

#include "Instruments.h"

namespace synth {

void Sketch::marimba(double at, int note, double vel) {
    line_.add(at, inst::marimba(rate(), hz(note), vel));
}
void Sketch::glock(double at, int note, double vel) {
    line_.add(at, inst::glock(rate(), hz(note), vel));
}
void Sketch::bell(double at, int note, double seconds, double vel) {
    line_.add(at, inst::bell(rate(), hz(note), seconds, vel));
}
void Sketch::epiano(double at, int note, double hold, double vel) {
    line_.add(at, inst::epiano(rate(), hz(note), hold, vel));
}
void Sketch::pluck(double at, int note, double hold, double brightness, double vel) {
    line_.add(at, inst::pluck(rate(), hz(note), hold, brightness, vel));
}
void Sketch::pad(double at, int note, double hold, double attack, double release, double cutoff, double vel) {
    line_.add(at, inst::pad(rate(), hz(note), hold, attack, release, cutoff, vel));
}
void Sketch::brass(double at, int note, double hold, double vel) {
    line_.add(at, inst::brass(rate(), hz(note), hold, vel));
}
void Sketch::beep(double at, int note, double hold, double vel) {
    line_.add(at, inst::beep(rate(), hz(note), hold, vel));
}
// Both pitches are already in hertz and skip hz(): a note number such as E(5), 76, would be taken
// as 76 Hz.
void Sketch::glide(double at, double fromHz, double toHz, double seconds, double vel, double body) {
    line_.add(at, inst::glide(rate(), fromHz, toHz, seconds, vel, body));
}
void Sketch::bass(double at, int note, double hold, double vel) {
    line_.add(at, inst::bass(rate(), hz(note), hold, vel));
}
void Sketch::kick(double at, double vel) {
    line_.add(at, inst::kick(rate(), vel));
}
void Sketch::shaker(double at, double vel) {
    // The counter rises before use, so a new sketch's first shaker gets 2 * 7919 = 15838 and the
    // next 23757. Inserting a seeded call shifts the seeds of those after it.
    line_.add(at, inst::shaker(rate(), ++seed_ * 7919u, vel));
}
void Sketch::woodblock(double at, double freq, double vel) {
    line_.add(at, inst::woodblock(rate(), freq, vel));
}
void Sketch::clink(double at, double freq, double vel) {
    line_.add(at, inst::clink(rate(), freq, vel));
}
void Sketch::click(double at, double freq, double decay, double vel) {
    line_.add(at, inst::click(rate(), freq, decay, ++seed_ * 104729u, vel));
}
void Sketch::whoosh(double at, double seconds, double fromHz, double toHz, double vel) {
    // Unsigned arithmetic wraps modulo 2^32 here, first when the counter reaches 278.
    line_.add(at, inst::whoosh(rate(), seconds, fromHz, toHz, ++seed_ * 15485863u, vel));
}

// Call this after the last note, since the reverb is computed from what the timeline holds now.
Samples Sketch::done(double wet, double room) {
    return withReverb(line_.samples(), rate(), wet, room, 1.2);
}

} // namespace synth
