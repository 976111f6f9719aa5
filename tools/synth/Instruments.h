#pragma once

#include "Dsp.h"

#include <cstdint>

// The instruments the effects and music beds are played on. Each returns one
// note, starting at its onset and including its natural ring-out; `hold` is how
// long the note is held before it is let go.
namespace synth::inst {

// A wooden bar: round, short, friendly. The interface's main voice.
Samples marimba(int rate, double freq, double vel = 1.0);
// A small steel bar: bright and sparkling, for rewards.
Samples glock(int rate, double freq, double vel = 1.0);
// A struck bell that rings for `seconds`, for chimes.
Samples bell(int rate, double freq, double seconds, double vel = 1.0);
// A soft electric piano.
Samples epiano(int rate, double freq, double hold, double vel = 1.0);
// A plucked string; `brightness` from 0 (muted) to 1 (bright).
Samples pluck(int rate, double freq, double hold, double brightness = 0.5, double vel = 1.0);
// Three slightly detuned voices behind a low-pass filter: a warm bed under the music.
Samples pad(int rate, double freq, double hold, double attack, double release, double cutoff,
            double vel = 1.0);
// A mellow brass-like voice whose tone opens as it speaks.
Samples brass(int rate, double freq, double hold, double vel = 1.0);
// A clean tone with soft edges, for timers and signals.
Samples beep(int rate, double freq, double hold, double vel = 1.0);
// A tone sliding from one pitch to another; `body` adds some upper harmonics.
Samples glide(int rate, double from, double to, double seconds, double vel = 1.0, double body = 0.0);
// A round bass note.
Samples bass(int rate, double freq, double hold, double vel = 1.0);
Samples kick(int rate, double vel = 1.0);
Samples shaker(int rate, std::uint32_t seed, double vel = 1.0);
Samples woodblock(int rate, double freq, double vel = 1.0);
// A small metal link touching another.
Samples clink(int rate, double freq, double vel = 1.0);
// A short burst of tuned noise, like a key or a switch.
Samples click(int rate, double freq, double decay, std::uint32_t seed, double vel = 1.0);
// Air moving past: noise swept from one band to another.
Samples whoosh(int rate, double seconds, double from, double to, std::uint32_t seed, double vel = 1.0);

} // namespace synth::inst
