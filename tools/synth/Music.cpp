// The music beds. They play quietly under speech for long stretches, so they
// keep to the middle and low registers, avoid sharp attacks and repeat without
// a seam: every bed is a whole number of bars, and notes and echoes that sound
// past the end are folded back onto the start.
#include "Score.h"

#include <cmath>
#include <string>

namespace synth {

namespace {

// Shared by the beat rounding, the sketch, the reverb and the recipe, which must all agree or the
// bed would change pitch and length.
constexpr int rate = 22050;

// One bar's harmony: the bass note and the notes of the chord as voiced.
struct Bar {
    // Notes are numbers in semitones, so `+ 1` in the tables below raises by a semitone and `+ 12`
    // by an octave.
    int root;
    // Listed from low to high, because figure() picks tones by position and chain_music takes the
    // last as the top. It must not be empty: figure() divides by its size.
    std::vector<int> tones;
};

// Collects one loop's notes on a sketch. The layer methods walk the bars and place notes by time,
// recipes add single notes through s(), and done() turns the result into samples, so it comes
// last. Every bar has four beats.
class Bed {
public:
    // The beat is rounded to a whole number of samples, so the loop is a whole number too and does
    // not drift at the seam. At 112 bpm, 11812.5 becomes 11813 samples, and twelve bars make
    // 567024.
    Bed(double bpm, std::vector<Bar> bars)
        : beat_(std::round(rate * 60.0 / bpm) / rate)
        , bars_(std::move(bars))
        , s_(rate, beat_ * 4.0 * static_cast<double>(bars_.size()), true) {}

    double beat() const { return beat_; }
    // Time of a beat counted from the start of a bar.
    double at(std::size_t bar, double beatInBar) const {
        // Bars and beats both count from zero: bar 2, beat 1.5 is 9.5 beats into the bed.
        return (static_cast<double>(bar) * 4.0 + beatInBar) * beat_;
    }
    const std::vector<Bar>& bars() const { return bars_; }
    // Hands out the bed's own sketch, so notes placed through it join the same mix as the layers.
    Sketch& s() { return s_; }

    // Held chords under the whole bed.
    void pads(double vel, double cutoff, double attack = 0.5, double release = 1.2) {
        // Each chord is held for 97% of its bar and its release runs into the next, blending the
        // change. At 76 bpm with a 1.2 s release, the tail reaches about 1.1 s into the following
        // bar.
        for (std::size_t i = 0; i < bars_.size(); ++i)
            for (int n : bars_[i].tones)
                s_.pad(at(i, 0), n, 4.0 * beat_ * 0.97, attack, release, cutoff, vel);
    }

    // `pattern` is one bar of steps (16 steps of a sixteenth, or 8 of an eighth):
    // a digit plays that chord tone (raised by `octave` octaves), '.' rests.
    template <class Play>
    void figure(const std::string& pattern, int octave, Play play) {
        // Beats per step, so the pattern's length sets its speed: 16 characters give 0.25, 8 give
        // 0.5 and 4 give a whole beat.
        const double step = 4.0 / static_cast<double>(pattern.size());
        for (std::size_t i = 0; i < bars_.size(); ++i) {
            const auto& tones = bars_[i].tones;
            for (std::size_t k = 0; k < pattern.size(); ++k) {
                const char c = pattern[k];
                if (c < '0' || c > '9')
                    continue;
                const auto index = static_cast<std::size_t>(c - '0');
                // Digits past the top of the chord start again an octave higher. On a three-note
                // chord, 3 plays the first tone plus 12. A negative `octave` lowers the line.
                const int note =
                    tones[index % tones.size()] + 12 * (octave + static_cast<int>(index / tones.size()));
                // The last argument is true on the bar's first step, which lets the callback
                // stress the downbeat.
                play(s_, at(i, step * static_cast<double>(k)), note, k == 0);
            }
        }
    }

    // Percussion from a one-bar pattern: 'x' plays, anything else rests.
    template <class Play>
    void rhythm(const std::string& pattern, Play play) {
        // A capital 'X' also plays and passes true as an accent. The patterns below use just the
        // small letter, so their callbacks ignore the flag.
        const double step = 4.0 / static_cast<double>(pattern.size());
        for (std::size_t i = 0; i < bars_.size(); ++i)
            for (std::size_t k = 0; k < pattern.size(); ++k)
                if (pattern[k] == 'x' || pattern[k] == 'X')
                    play(s_, at(i, step * static_cast<double>(k)), pattern[k] == 'X');
    }

    // A bass line: at each listed beat the root (0), the fifth (7) or the octave (12).
    void bassline(std::initializer_list<std::pair<double, int>> hits, double hold, double vel) {
        // `hold` is in beats and shared by all the hits, while the beats and intervals repeat in
        // every bar. A hit of {2.5, 7} over a root of C(3) plays G(3) halfway through the third
        // beat.
        for (std::size_t i = 0; i < bars_.size(); ++i)
            for (auto [beat, interval] : hits)
                s_.bass(at(i, beat), bars_[i].root + interval, hold * beat_, vel);
    }

    Samples done(double wet, double room) {
        // The reverb goes on before the finishing step, so that step works on the full mix, echoes
        // included.
        auto out = withLoopReverb(s_.line().samples(), rate, wet, room);
        finishLoop(out, -21.0, -1.5);
        return out;
    }

private:
    // Members are initialised in the order declared here. s_ takes its length from beat_ and
    // bars_, so it has to stay after both.
    double beat_;
    std::vector<Bar> bars_;
    Sketch s_;
};

// A tune written as (bar, beat, note, beats held).
struct Note {
    std::size_t bar;
    double beat;
    int note;
    // In beats, so it must be multiplied by beat() before it goes to an instrument that expects
    // seconds.
    double hold;
};

// Struck notes ring as long as they ring: (bar, beat, note).
struct Strike {
    std::size_t bar;
    double beat;
    int note;
};

// Stores the maker without calling it, so listing the beds renders nothing. Each one is marked
// with the shared rate and the same true flag.
Recipe bed(std::string name, std::function<Samples()> make) {
    return {std::move(name), std::move(make), rate, true};
}

} // namespace

// Every maker captures nothing and builds its own Bed, so the beds can be rendered separately and
// in any order. Each follows the same course: harmony first, then layers, then done() with its
// reverb amounts.
std::vector<Recipe> musicBeds() {
    return {
        // Calm and welcoming: the menus, heard most of all.
        bed("menu_music",
            [] {
                // Eight bars at 76 bpm, about 25 s. The closing chord over G leads back to the C
                // chord at the start.
                Bed b(76, {{C(3), {C(4), E(4), G(4), B(4)}},
                           {A(2), {C(4), E(4), G(4), A(4)}},
                           {F(2), {C(4), E(4), F(4), A(4)}},
                           {G(2), {D(4), E(4), G(4), B(4)}},
                           {C(3), {C(4), E(4), G(4), B(4)}},
                           {E(2), {D(4), E(4), G(4), B(4)}},
                           {F(2), {C(4), E(4), F(4), A(4)}},
                           {G(2), {C(4), D(4), G(4), A(4)}}});
                b.pads(0.2, 1100);
                // Eighth notes an octave above the pads. In the first bar the digits 0, 2, 1, 3
                // give C(5), G(5), E(5), B(5), with the downbeat slightly louder.
                b.figure("02132313", 0, [](Sketch& s, double t, int n, bool first) {
                    s.epiano(t, n + 12, 0.35, first ? 0.32 : 0.24);
                });
                b.bassline({{0, 0}, {2.5, 7}}, 1.4, 0.45);
                // A sparse tune on top. The glock takes no hold, so the entries carry just a bar,
                // a beat and a note.
                for (auto [bar, at, note] : std::initializer_list<Strike>{{0, 0, E(5)},
                                                                          {0, 2, G(5)},
                                                                          {1, 0, A(5)},
                                                                          {2, 2, C(6)},
                                                                          {3, 0, B(5)},
                                                                          {4, 0, E(5)},
                                                                          {4, 2, G(5)},
                                                                          {5, 0, B(5)},
                                                                          {6, 1, A(5)},
                                                                          {6, 2, C(6)},
                                                                          {7, 0, D(6)}})
                    b.s().glock(b.at(bar, at), note, 0.16);
                return b.done(0.3, 0.7);
            }),
        // Playful: letters hopping about.
        bed("scramble_music",
            [] {
                // Twelve bars at 112 bpm, about 26 s. `A(2) + 1` is B flat.
                Bed b(112, {{F(2), {F(4), A(4), C(5)}},
                            {D(2), {F(4), A(4), D(5)}},
                            {A(2) + 1, {F(4), A(4) + 1, D(5)}},
                            {C(3), {E(4), G(4), C(5)}},
                            {F(2), {F(4), A(4), C(5)}},
                            {A(2), {E(4), A(4), C(5)}},
                            {A(2) + 1, {F(4), A(4) + 1, D(5)}},
                            {C(3), {E(4), G(4), C(5)}},
                            {G(2), {D(4), G(4), A(4) + 1}},
                            {A(2) + 1, {F(4), A(4) + 1, D(5)}},
                            {C(3), {E(4), G(4), C(5)}},
                            {C(3), {E(4), G(4), A(4) + 1}}});
                // Off-beat strums.
                for (std::size_t i = 0; i < b.bars().size(); ++i)
                    for (double beat : {0.5, 1.5, 2.5, 3.5})
                        for (int n : b.bars()[i].tones)
                            b.s().pluck(b.at(i, beat), n, 0.12, 0.5, 0.28);
                // Bass on beats 0 and 2, held 0.8 of a beat, answers the strums that fall on the
                // half beats.
                b.bassline({{0, 0}, {2, 7}}, 0.8, 0.5);
                b.rhythm("xxxxxxxx", [](Sketch& s, double t, bool) { s.shaker(t, 0.22); });
                // Steps 2 and 6 of eight are beats 1 and 3, the backbeat. The woodblock takes a
                // frequency in Hz here, not a note number.
                b.rhythm("..x...x.", [](Sketch& s, double t, bool) { s.woodblock(t, 880, 0.22); });
                // Sixteen steps with hits at beats 0, 0.5, 1 and 1.75; the second half of the bar
                // is left empty for the other parts.
                b.figure("0.1.2..1........", 1,
                         [](Sketch& s, double t, int n, bool) { s.marimba(t, n, 0.38); });
                return b.done(0.18, 0.5);
            }),
        // Suspense: a clock ticking, a heartbeat bass, minor harmony.
        bed("hangman_music",
            [] {
                // Eight bars at 84 bpm, about 23 s. The G sharp in the E chords pulls back to A
                // minor, and the last bar's D strengthens that pull across the loop point.
                Bed b(84, {{A(2), {A(3), C(4), E(4)}},
                           {A(2), {A(3), C(4), E(4)}},
                           {F(2), {A(3), C(4), F(4)}},
                           {E(2), {G(3) + 1, B(3), E(4)}},
                           {A(2), {A(3), C(4), E(4)}},
                           {D(2), {A(3), D(4), F(4)}},
                           {E(2), {G(3) + 1, B(3), E(4)}},
                           {E(2), {G(3) + 1, B(3), D(4)}}});
                b.pads(0.2, 750, 0.8, 1.2);
                // The root on every beat, held less than half of it, so a gap separates the
                // pulses.
                b.bassline({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.45, 0.4);
                b.figure("01210121", 0, [](Sketch& s, double t, int n, bool first) {
                    s.pluck(t, n + 12, 0.2, 0.25, first ? 0.4 : 0.3);
                });
                // This higher block falls on the beats and the lower one below on the half beats,
                // which together make the tick and tock about 0.36 s apart.
                b.rhythm("x.x.x.x.", [](Sketch& s, double t, bool) { s.woodblock(t, 1500, 0.1); });
                b.rhythm(".x.x.x.x", [](Sketch& s, double t, bool) { s.woodblock(t, 1150, 0.08); });
                for (auto [bar, at, note] : std::initializer_list<Strike>{
                         {1, 0, E(5)}, {1, 2, G(5) + 1}, {3, 0, B(5)}, {5, 0, F(5)}, {7, 0, G(5) + 1}})
                    b.s().glock(b.at(bar, at), note, 0.14);
                return b.done(0.3, 0.75);
            }),
        // Quick and bright: beating the clock.
        bed("speed_spell_music",
            [] {
                std::vector<Bar> bars;
                // Chords are named once because the progression reuses them; b7 is B, D sharp, F
                // sharp and A.
                const Bar em{E(2), {E(4), G(4), B(4)}}, c{C(3), {E(4), G(4), C(5)}},
                    g{G(2), {D(4), G(4), B(4)}}, d{D(3), {D(4), F(4) + 1, A(4)}},
                    am{A(2), {E(4), A(4), C(5)}}, b7{B(2), {D(4) + 1, F(4) + 1, A(4)}};
                // Sixteen bars in four groups of four. The third group starts on A minor for
                // contrast, and b7 at the end leads back to E minor when the bed loops.
                for (const auto& bar : {em, c, g, d, em, c, g, d, am, c, g, d, em, c, d, b7})
                    bars.push_back(bar);
                Bed b(140, bars);
                // Sixteenths at 140 bpm are about 0.107 s apart, so a hold of 0.08 s keeps the
                // plucks separate. The group 0120 comes three times, then 0121 turns the bar
                // round.
                b.figure("0120012001200121", 0, [](Sketch& s, double t, int n, bool first) {
                    s.pluck(t, n + 12, 0.08, 0.6, first ? 0.3 : 0.22);
                });
                // The octave leaps on beats 1 and 3, and the fifth on the last half beat leads
                // into the next bar.
                b.bassline({{0, 0}, {0.5, 0}, {1, 12}, {1.5, 0}, {2, 0}, {2.5, 0}, {3, 12}, {3.5, 7}}, 0.4,
                           0.38);
                b.rhythm("x...x...", [](Sketch& s, double t, bool) { s.kick(t, 0.55); });
                b.rhythm(".x.x.x.x", [](Sketch& s, double t, bool) { s.shaker(t, 0.25); });
                // A short brass chord, a quarter of a beat long, marks the start of each four-bar
                // group.
                for (std::size_t i = 0; i < b.bars().size(); i += 4)
                    for (int n : b.bars()[i].tones)
                        b.s().brass(b.at(i, 0), n, 0.25 * b.beat(), 0.3);
                b.pads(0.1, 1200, 0.2, 0.6);
                return b.done(0.15, 0.5);
            }),
        // Bouncy wooden patterns for sorting words into groups.
        bed("category_music",
            [] {
                Bed b(104, {{G(2), {D(4), G(4), B(4)}},
                            {E(2), {E(4), G(4), B(4)}},
                            {C(3), {E(4), G(4), C(5)}},
                            {D(3), {D(4), F(4) + 1, A(4)}},
                            {G(2), {D(4), G(4), B(4)}},
                            {B(2), {D(4), F(4) + 1, B(4)}},
                            {C(3), {E(4), G(4), C(5)}},
                            {D(3), {D(4), F(4) + 1, A(4)}},
                            {A(2), {E(4), A(4), C(5)}},
                            {D(3), {D(4), F(4) + 1, A(4)}},
                            {G(2), {D(4), G(4), B(4)}},
                            {G(2), {D(4), G(4), B(4)}}});
                // The chords have three notes, so the 3 in the middle wraps to the lowest tone an
                // octave up and gives the figure its peak.
                b.figure("01231210", 0, [](Sketch& s, double t, int n, bool first) {
                    s.marimba(t, n + 12, first ? 0.42 : 0.32);
                });
                b.bassline({{0, 0}, {2, 7}, {3.5, 0}}, 0.7, 0.45);
                b.rhythm("xxxxxxxx", [](Sketch& s, double t, bool) { s.shaker(t, 0.16); });
                b.rhythm("x.......", [](Sketch& s, double t, bool) { s.kick(t, 0.35); });
                // One knock on the last half beat, leading into the kick on the next downbeat.
                b.rhythm(".......x", [](Sketch& s, double t, bool) { s.woodblock(t, 1000, 0.2); });
                b.pads(0.1, 1000);
                return b.done(0.2, 0.55);
            }),
        // One note leading into the next, link after link.
        bed("chain_music",
            [] {
                // Twelve bars at 118 bpm, about 24 s. It ends on the same D minor harmony it
                // starts with, so the loop point passes unnoticed.
                Bed b(118, {{D(2), {D(4), F(4), A(4), C(5)}},
                            {G(2), {D(4), G(4), B(4), C(5)}},
                            {D(2), {D(4), F(4), A(4), C(5)}},
                            {G(2), {D(4), G(4), B(4), C(5)}},
                            {A(2) + 1, {D(4), F(4), A(4), A(4) + 1}},
                            {C(3), {E(4), G(4), A(4) + 1, C(5)}},
                            {D(2), {D(4), F(4), A(4), C(5)}},
                            {A(2), {C(4), E(4), G(4), A(4)}},
                            {A(2) + 1, {D(4), F(4), A(4), A(4) + 1}},
                            {C(3), {E(4), G(4), A(4) + 1, C(5)}},
                            {D(2), {D(4), F(4), A(4), C(5)}},
                            {D(2), {D(4), F(4), A(4), C(5)}}});
                // Every chord here has four tones, so the digits climb it twice a bar without
                // wrapping.
                b.figure("01230123", 0, [](Sketch& s, double t, int n, bool first) {
                    s.pluck(t, n, 0.18, 0.45, first ? 0.34 : 0.26);
                });
                b.bassline({{0, 0}, {1.5, 0}, {2.5, 7}}, 0.6, 0.42);
                b.rhythm("x...x...", [](Sketch& s, double t, bool) { s.kick(t, 0.35); });
                b.rhythm("..x...x.", [](Sketch& s, double t, bool) { s.shaker(t, 0.2); });
                // On every second bar, the chord's top note an octave up. clink takes a frequency,
                // hence the hz() call.
                for (std::size_t i = 0; i < b.bars().size(); i += 2)
                    b.s().clink(b.at(i, 0), hz(b.bars()[i].tones.back() + 12), 0.1);
                b.pads(0.12, 1000);
                return b.done(0.2, 0.55);
            }),
        // Quiet concentration for the typing lessons: no drums, nothing sudden.
        bed("lesson_music",
            [] {
                Bed b(72, {{D(2), {D(4), F(4) + 1, A(4)}},
                           {B(2), {D(4), F(4) + 1, B(4)}},
                           {G(2), {D(4), G(4), B(4)}},
                           {A(2), {C(4) + 1, E(4), A(4)}},
                           {D(2), {D(4), F(4) + 1, A(4)}},
                           {F(2) + 1, {C(4) + 1, F(4) + 1, A(4)}},
                           {G(2), {D(4), G(4), B(4)}},
                           {A(2), {D(4), E(4), A(4)}}});
                b.pads(0.22, 950, 0.8, 1.5);
                // Four characters make one note per beat, the slowest figure of all the beds.
                b.figure("0121", 0, [](Sketch& s, double t, int n, bool first) {
                    s.epiano(t, n + 12, 0.6, first ? 0.26 : 0.2);
                });
                // One root per bar, held 3.6 of its 4 beats, so it lets go shortly before the
                // next.
                b.bassline({{0, 0}}, 3.6, 0.35);
                return b.done(0.3, 0.7);
            }),
        // A steady pulse to type along to, kept out of the way of the words.
        bed("typing_test_music",
            [] {
                std::vector<Bar> bars;
                const Bar am{A(2), {E(4), A(4), C(5)}}, f{F(2), {F(4), A(4), C(5)}},
                    c{C(3), {E(4), G(4), C(5)}}, g{G(2), {D(4), G(4), B(4)}};
                // Four passes through the same four chords make sixteen bars, about 31 s at 124
                // bpm.
                for (int i = 0; i < 4; ++i)
                    for (const auto& bar : {am, f, c, g})
                        bars.push_back(bar);
                Bed b(124, bars);
                // An octave of -1 drops the plucks below the written chord, away from the epiano
                // notes added further down.
                b.figure("00100010", -1,
                         [](Sketch& s, double t, int n, bool) { s.pluck(t, n, 0.12, 0.3, 0.3); });
                b.bassline({{0, 0}, {1.5, 0}, {2, 12}, {3, 7}}, 0.5, 0.42);
                b.rhythm("x...x...", [](Sketch& s, double t, bool) { s.kick(t, 0.45); });
                b.rhythm(".x.x.x.x", [](Sketch& s, double t, bool) { s.shaker(t, 0.2); });
                b.pads(0.12, 1000);
                // A short answer in the last two bars of each group of four. It writes to bars i +
                // 2 and i + 3, so the number of bars has to stay a multiple of four.
                for (std::size_t i = 0; i < b.bars().size(); i += 4) {
                    b.s().epiano(b.at(i + 2, 0), E(5), 1.5 * b.beat(), 0.2);
                    b.s().epiano(b.at(i + 2, 2), D(5), 1.5 * b.beat(), 0.18);
                    b.s().epiano(b.at(i + 3, 0), B(4), 3.0 * b.beat(), 0.18);
                }
                return b.done(0.15, 0.5);
            }),
        // Slow and spacious, for writing and thinking.
        bed("journal_music",
            [] {
                // At 60 bpm a beat is exactly one second, so the beats below can be read as
                // seconds and the loop lasts 32 s.
                Bed b(60, {{F(2), {C(4), E(4), F(4), A(4)}},
                           {A(2), {C(4), E(4), G(4), A(4)}},
                           {A(2) + 1, {D(4), F(4), A(4)}},
                           {C(3), {C(4), F(4), G(4)}},
                           {F(2), {C(4), E(4), F(4), A(4)}},
                           {D(2), {C(4), D(4), F(4), A(4)}},
                           {A(2) + 1, {D(4), F(4), A(4)}},
                           {C(3), {C(4), E(4), G(4)}}});
                // The slow swell and long release overlap heavily: each chord sounds about 2.4 s
                // into the next bar.
                b.pads(0.24, 850, 1.6, 2.5);
                b.bassline({{0, 0}}, 3.8, 0.3);
                // The tune carries its own hold lengths, turned from beats into seconds in the
                // call below.
                for (auto [bar, at, note, hold] : std::initializer_list<Note>{{0, 1, A(5), 2},
                                                                              {1, 2, G(5), 2},
                                                                              {2, 1, F(5), 2},
                                                                              {3, 0, E(5), 3},
                                                                              {4, 1, A(5), 1},
                                                                              {4, 2, C(6), 2},
                                                                              {5, 2, D(6), 2},
                                                                              {6, 1, C(6), 2},
                                                                              {7, 0, G(5), 3}})
                    b.s().epiano(b.at(bar, at), note, hold * b.beat(), 0.22);
                // This strike and the next fall on beat 3, just as the three-beat notes in bars 3
                // and 7 are let go, and fill the gap before the next phrase.
                b.s().glock(b.at(3, 3), C(7), 0.08);
                b.s().glock(b.at(7, 3), E(6), 0.08);
                // The largest reverb amounts of all the beds, in keeping with how few notes there
                // are.
                return b.done(0.35, 0.8);
            }),
    };
}

} // namespace synth
