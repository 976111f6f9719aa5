// The effects. Families share an instrument so that a listener learns them:
// wood (marimba, woodblock) for moving about the interface, steel bars and bells
// for success and rewards, plucked strings for games, clean tones for timers,
// metal links for the word chain. Good news rises, bad news falls, and the
// sounds heard most often are the shortest and quietest.
#include "Score.h"

#include <cmath>

namespace synth {

namespace {

// Shared by the Sketch, finishEffect and the Recipe in effect below. They must agree, since
// finishEffect turns the rate into the lengths of its fade and ramp.
constexpr int rate = 44100;

// peakDb ends up as a linear peak in finishEffect: -6 gives about 0.50 and -16 about 0.16. As a
// plain aggregate, a Style can also be written in place, as in {-12, 0.12, 0.4}, where no named
// one fits.
struct Style {
    double peakDb; // loudest sample, dB below full scale
    double wet;    // how much room
    double room;   // how large the room
};

// Nothing is rendered here. The drawing function is wrapped in a closure that the Recipe carries,
// and the work happens when that is called. The closure holds copies because this function's
// parameters are gone by then.
Recipe effect(std::string name, double seconds, Style style, std::function<void(Sketch&)> write) {
    return {std::move(name),
            [seconds, style, write] {
                // A new Sketch for every call, so calling a recipe twice does not mix the sound
                // over itself.
                Sketch s(rate, seconds);
                write(s);
                auto out = s.done(style.wet, style.room);
                // The level is set after done has applied the room, which can change the peak.
                // Because the whole sound is rescaled, the strengths given to notes in a recipe
                // matter for their balance, not for the final loudness. A quiet tail is cut as
                // well, so the result can be shorter than what done returned.
                finishEffect(out, rate, style.peakDb);
                return out;
            },
            rate, false};
}

// A quick upward run of notes on one instrument.
template <class Play>
void run(Sketch& s, double start, double step, std::initializer_list<int> notes, Play play) {
    // List order is time order: start 0, step 0.065 and three notes give 0, 0.065 and 0.13.
    // Several recipes place their next event at the step after the last note, so a changed step
    // means moving that event too.
    double t = start;
    for (int n : notes) {
        play(s, t, n);
        t += step;
    }
}

// From here to grand, peak, wet and room all grow from one style to the next. As linear peaks they
// go from about 0.16 for quiet to about 0.60 for grand.
const Style quiet{-16, 0.03, 0.1};
const Style soft{-11, 0.12, 0.4};
const Style plain{-8, 0.15, 0.5};
const Style bright{-6, 0.2, 0.6};
const Style grand{-4.5, 0.25, 0.75};

} // namespace

std::vector<Recipe> effects() {
    // These players fix the remaining arguments of an instrument, so that run can call it with
    // just a sketch, a time and a note. A change here reaches every recipe that passes the player
    // to run.
    auto marimba = [](Sketch& s, double t, int n) { s.marimba(t, n, 0.9); };
    auto glock = [](Sketch& s, double t, int n) { s.glock(t, n, 0.7); };
    auto pluck = [](Sketch& s, double t, int n) { s.pluck(t, n, 0.25, 0.6, 0.9); };

    return {
        effect("menu_move", 0.1, quiet,
               [](Sketch& s) {
                   // Both strokes start at 0, so they are heard as one short sound. Other recipes
                   // layer instruments in the same way.
                   s.woodblock(0, 1320, 0.8);
                   s.click(0, 3200, 0.0015, 0.15);
               }),
        effect("menu_select", 0.35, soft,
               [](Sketch& s) {
                   // menu_back plays these two notes in the opposite order with the same 0.06 gap,
                   // which is what ties the pair together. Change them together.
                   s.marimba(0, G(5), 0.8);
                   s.marimba(0.06, D(6), 0.9);
               }),
        effect("menu_back", 0.35, {-12, 0.12, 0.4},
               [](Sketch& s) {
                   s.marimba(0, D(6), 0.75);
                   s.marimba(0.06, G(5), 0.8);
               }),
        effect("correct", 0.7, bright,
               [&](Sketch& s) {
                   s.marimba(0, C(5), 0.6);
                   run(s, 0, 0.065, {C(6), E(6), G(6)}, glock);
               }),
        effect("wrong", 0.6, plain,
               [](Sketch& s) {
                   // hz takes fractions of a note, so the bends can be finer than the scale:
                   // taking off 0.4 lowers the frequency by about 2.3 percent, and the 1.2 in the
                   // second glide by about 6.7 percent.
                   s.glide(0, hz(E(4)), hz(E(4) - 0.4), 0.15, 0.8, 0.8);
                   s.glide(0.16, hz(C(4)), hz(C(4) - 1.2), 0.3, 0.85, 0.8);
                   // Starts with the second glide at 0.16 and has to move with it.
                   s.woodblock(0.16, 240, 0.3);
               }),
        effect("tick", 0.08, {-13, 0.02, 0.1},
               [](Sketch& s) {
                   s.woodblock(0, 2100, 0.9);
                   s.click(0, 5000, 0.001, 0.2);
               }),
        effect("game_start", 0.9, bright,
               [&](Sketch& s) {
                   // Four notes 0.075 apart fall at 0, 0.075, 0.15 and 0.225. The glock and the
                   // pad enter at 0.3, exactly where a fifth note would, so the pulse carries on.
                   run(s, 0, 0.075, {C(5), E(5), G(5), C(6)}, pluck);
                   s.glock(0.3, C(7), 0.45);
                   s.pad(0.3, C(4), 0.25, 0.02, 0.3, 1800, 0.25);
               }),
        effect("game_over", 1.6, plain,
               [](Sketch& s) {
                   s.epiano(0, G(4), 0.2, 0.9);
                   s.epiano(0.22, E(4), 0.2, 0.85);
                   // The last of three notes 0.22 apart. Both pads enter with it at 0.44, so the
                   // figure ends on a full chord instead of a single note.
                   s.epiano(0.44, C(4), 0.7, 0.85);
                   s.pad(0.44, C(3), 0.6, 0.08, 0.5, 900, 0.35);
                   s.pad(0.44, G(3), 0.6, 0.08, 0.5, 900, 0.25);
               }),
        effect("high_score", 1.7, grand,
               [](Sketch& s) {
                   s.brass(0, G(4), 0.09, 0.9);
                   s.brass(0.12, C(5), 0.09, 0.9);
                   s.brass(0.24, E(5), 0.09, 0.95);
                   // The three short notes before this one are 0.12 apart, and 0.36 is the next
                   // beat. The two brass notes below share that time and are given less strength,
                   // which leaves this one on top of the chord.
                   s.brass(0.36, G(5), 0.6, 1.0);
                   s.brass(0.36, E(5), 0.6, 0.6);
                   s.brass(0.36, C(5), 0.6, 0.5);
                   s.glock(0.5, C(7), 0.4);
                   s.glock(0.6, E(7), 0.35);
                   s.glock(0.7, G(7), 0.3);
               }),
        effect("level_up", 0.9, bright,
               [&](Sketch& s) {
                   // Six notes 0.05 apart put the last at 0.25; the glock follows at 0.32, a
                   // little later than the next step, so it stands apart from the run.
                   run(s, 0, 0.05, {C(5), D(5), E(5), G(5), A(5), C(6)}, marimba);
                   s.glock(0.32, C(7), 0.5);
               }),
        effect("letter_type", 0.06, {-13, 0.02, 0.1},
               [](Sketch& s) {
                   s.click(0, 2600, 0.004, 0.9);
                   // The second and third arguments are plain frequencies, as the calls that pass
                   // hz results show, so a key click can use values that belong to no note.
                   s.glide(0, 210, 150, 0.025, 0.5);
               }),
        effect("letter_delete", 0.12, {-14, 0.02, 0.1},
               [](Sketch& s) {
                   s.click(0, 1300, 0.004, 0.8);
                   // Starts 5 ms after the click and sweeps further down than the glide of
                   // letter_type, from 900 to 480, which helps to tell deleting from typing.
                   s.glide(0.005, 900, 480, 0.07, 0.35);
               }),
        effect("countdown", 0.25, plain, [](Sketch& s) { s.beep(0, A(5), 0.1, 0.9); }),
        effect("countdown_go", 0.6, bright,
               [](Sketch& s) {
                   // The lower beep is the note that countdown uses. Here it is joined by a second
                   // one and given 0.35 where countdown has 0.1, so the last signal differs from
                   // those before it.
                   s.beep(0, A(6), 0.35, 0.7);
                   s.beep(0, A(5), 0.35, 0.6);
               }),
        effect("hint", 0.8, soft,
               [](Sketch& s) {
                   s.glock(0, E(6), 0.6);
                   s.glock(0.12, A(6), 0.65);
                   s.glock(0.3, E(7), 0.2);
               }),
        effect("streak_3", 0.6, plain,
               [&](Sketch& s) {
                   // The streak recipes grow out of one another: streak_5 starts with these three
                   // notes and adds two, streak_10 adds one more. Their steps shrink from 0.06 to
                   // 0.055 and 0.05. An edit to the shared notes belongs in all three.
                   run(s, 0, 0.06, {C(5), E(5), G(5)}, marimba);
               }),
        effect("streak_5", 0.8, bright,
               [&](Sketch& s) {
                   run(s, 0, 0.055, {C(5), E(5), G(5), C(6), E(6)}, marimba);
                   s.glock(0.28, E(7), 0.3);
               }),
        effect("streak_10", 1.2, bright,
               [&](Sketch& s) {
                   run(s, 0, 0.05, {C(5), E(5), G(5), C(6), E(6), G(6)}, marimba);
                   // The marimba's last note is at 0.25, so starting at 0.3 continues its 0.05
                   // step on another instrument. The pads enter at 0.25, under the handover.
                   run(s, 0.3, 0.06, {C(7), E(7), G(7)}, glock);
                   s.pad(0.25, C(4), 0.35, 0.05, 0.4, 2200, 0.3);
                   s.pad(0.25, G(4), 0.35, 0.05, 0.4, 2200, 0.2);
               }),
        // One short of twenty: climbs and stops on the leading note, waiting.
        effect("streak_19", 0.9, bright,
               [&](Sketch& s) {
                   // Adding 1 moves up by one step of hz, a twelfth of a doubling. The last of the
                   // five notes falls at 0.28, and the two strokes below repeat it ever more
                   // softly.
                   run(s, 0, 0.07, {G(5), G(5) + 1, A(5), A(5) + 1, B(5)}, marimba);
                   s.marimba(0.42, B(5), 0.5);
                   s.marimba(0.5, B(5), 0.4);
               }),
        effect("streak_20", 1.6, grand,
               [&](Sketch& s) {
                   s.brass(0, C(5), 0.08, 0.9);
                   s.brass(0.1, E(5), 0.08, 0.9);
                   s.brass(0.2, G(5), 0.08, 0.95);
                   // Giving all four notes one start time makes a chord. Each gets 0.55 where the
                   // single notes before had about 0.9, since their levels add up. 0.3 is the next
                   // beat after three notes 0.1 apart, and the kick marks it too.
                   for (int n : {C(5), E(5), G(5), C(6)})
                       s.brass(0.3, n, 0.55, 0.55);
                   run(s, 0.35, 0.05, {C(7), E(7), G(7), C(8)}, glock);
                   s.kick(0.3, 0.5);
               }),
        effect("streak_lost", 0.8, plain,
               [](Sketch& s) {
                   s.glide(0, 620, 240, 0.55, 0.8, 0.6);
                   s.marimba(0, E(4), 0.4);
               }),
        effect("achievement_unlock", 1.6, grand,
               [&](Sketch& s) {
                   // Five notes 0.07 apart end at 0.28, so the bell at 0.35 lands on the following
                   // step. achievement_rare is built alike: eight notes 0.05 apart, then a bell at
                   // 0.4.
                   run(s, 0, 0.07, {G(5), C(6), E(6), G(6), C(7)}, glock);
                   s.bell(0.35, C(6), 1.2, 0.35);
                   for (int n : {C(4), G(4), E(5)})
                       s.pad(0.1, n, 0.5, 0.15, 0.6, 2000, 0.22);
               }),
        effect("achievement_rare", 2.4, grand,
               [&](Sketch& s) {
                   run(s, 0, 0.05, {C(6), D(6), E(6), G(6), A(6), C(7), D(7), E(7)}, glock);
                   s.bell(0.4, C(6), 1.8, 0.35);
                   s.bell(0.55, G(6), 1.6, 0.25);
                   for (int n : {C(4), G(4), D(5), E(5)})
                       s.pad(0.05, n, 1.0, 0.25, 0.8, 2400, 0.2);
                   // The seed is fixed and the generator is made anew in each rendering, so the
                   // scattered notes come out the same every time.
                   Noise sparkle(42);
                   for (int i = 0; i < 7; ++i) {
                       const int high[] = {C(7), E(7), G(7), A(7), C(8)};
                       // The random part is at most a third of the 0.12 spacing, so the notes keep
                       // their order: the first falls between 0.6 and 0.64, the last between 1.32
                       // and 1.36.
                       const double at = 0.6 + 0.12 * i + 0.04 * sparkle.unit();
                       // unit stays below 1, so the product cut to an integer is 0 to 4 and fits
                       // the array: 0.5 gives index 2. The factor has to follow the length of
                       // high.
                       s.glock(at, high[static_cast<int>(sparkle.unit() * 5)], 0.18);
                   }
               }),
        effect("lookup_start", 0.35, soft,
               [](Sketch& s) {
                   s.beep(0, E(6), 0.04, 0.6);
                   s.beep(0.09, A(6), 0.05, 0.6);
                   // Starts at 0 and runs under both beeps at a low strength of 0.12, against 0.6
                   // for whooshes that carry a sound by themselves.
                   s.whoosh(0, 0.25, 800, 2400, 0.12);
               }),
        effect("lookup_found", 0.7, plain,
               [](Sketch& s) {
                   s.epiano(0, G(5), 0.1, 0.8);
                   s.epiano(0.09, B(5), 0.1, 0.8);
                   s.epiano(0.18, D(6), 0.35, 0.85);
               }),
        effect("lookup_not_found", 0.7, {-9, 0.15, 0.5},
               [](Sketch& s) {
                   s.epiano(0, E(5), 0.14, 0.8);
                   s.epiano(0.16, C(5), 0.35, 0.75);
               }),
        effect("browse_enter", 0.45, soft,
               [](Sketch& s) {
                   // browse_exit swaps 450 and 3200 to turn the sweep round. The marimba stroke
                   // moves as well, from 0.2 here to 0.03 there, so entering ends with the stroke
                   // and leaving begins with it.
                   s.whoosh(0, 0.28, 450, 3200, 0.6);
                   s.marimba(0.2, C(6), 0.5);
               }),
        effect("browse_exit", 0.45, soft,
               [](Sketch& s) {
                   s.whoosh(0, 0.28, 3200, 450, 0.6);
                   s.marimba(0.03, G(5), 0.45);
               }),
        effect("practice_start", 0.7, plain,
               [&](Sketch& s) {
                   run(s, 0, 0.09, {G(4), C(5), E(5)}, pluck);
               }),
        effect("practice_complete", 1.4, plain,
               [](Sketch& s) {
                   // Start and third argument add up to 0.8 in each of the four notes: 0 + 0.8,
                   // 0.08 + 0.72, 0.16 + 0.64 and 0.24 + 0.56. Keep that sum when moving a note.
                   s.epiano(0, C(5), 0.8, 0.7);
                   s.epiano(0.08, E(5), 0.72, 0.7);
                   s.epiano(0.16, G(5), 0.64, 0.7);
                   s.epiano(0.24, C(6), 0.56, 0.75);
                   s.pad(0, C(4), 0.7, 0.1, 0.5, 1500, 0.3);
               }),
        effect("word_mastered", 1.2, bright,
               [](Sketch& s) {
                   s.bell(0, C(6), 1.0, 0.5);
                   s.glock(0.1, E(7), 0.4);
                   s.glock(0.2, G(7), 0.35);
               }),
        effect("quick_play", 0.6, bright,
               [](Sketch& s) {
                   s.glide(0, 300, 1200, 0.17, 0.7, 0.5);
                   // Starts at 0.17, the same figure as the glide's fourth argument, so the two
                   // values belong together.
                   s.marimba(0.17, C(7), 0.7);
                   s.glock(0.22, G(7), 0.3);
               }),
        effect("dice_roll", 0.9, plain,
               [](Sketch& s) {
                   // Rattles that slow down as the dice settle.
                   Noise r(7);
                   // t is the time of the next strike and gap the wait after it. The gap grows by
                   // 22 percent each time, so the first strikes fall at 0, 0.035, 0.078 and 0.130.
                   // The fixed seed makes the uneven strikes repeatable.
                   double t = 0;
                   double gap = 0.035;
                   for (int i = 0; i < 11; ++i) {
                       s.woodblock(t, 850 + 700 * r.unit(), 0.5 + 0.4 * r.unit());
                       t += gap;
                       gap *= 1.22;
                   }
               }),
        effect("lesson_perfect", 1.9, grand,
               [&](Sketch& s) {
                   // Two notes 0.12 apart lead to 0.24, where the chord, the glock run and the pad
                   // all start. That shared time is the main beat, so shifting it means changing
                   // all three.
                   s.brass(0, C(5), 0.1, 0.85);
                   s.brass(0.12, G(5), 0.1, 0.9);
                   for (int n : {C(5), E(5), G(5), C(6)})
                       s.brass(0.24, n, 0.7, 0.55);
                   run(s, 0.24, 0.06, {C(6), E(6), G(6), C(7), E(7), G(7)}, glock);
                   s.pad(0.24, C(4), 0.8, 0.1, 0.6, 2000, 0.25);
               }),
        effect("lesson_good", 1.2, plain,
               [](Sketch& s) {
                   // Two chords, one per loop: the notes of a loop share a start time, 0 for the
                   // first and 0.36 for the second.
                   for (int n : {F(4), A(4), C(5)})
                       s.epiano(0, n, 0.3, 0.6);
                   for (int n : {E(4), G(4), C(5), E(5)})
                       s.epiano(0.36, n, 0.6, 0.6);
               }),
        effect("lesson_complete", 1.1, plain,
               [&](Sketch& s) {
                   // The third note falls at 0.24, and the pad enters there to support the note
                   // the figure rests on.
                   run(s, 0, 0.12, {G(5), A(5), C(6)}, marimba);
                   s.pad(0.24, C(4), 0.4, 0.05, 0.4, 1600, 0.3);
               }),
        effect("wpm_milestone", 1.1, bright,
               [&](Sketch& s) {
                   // Eight notes only 0.035 apart take 0.245 to the last, so they blur into one
                   // sweep. The two glock strokes share 0.3 to close it.
                   run(s, 0, 0.035, {C(5), D(5), E(5), F(5), G(5), A(5), B(5), C(6)}, pluck);
                   s.glock(0.3, C(7), 0.6);
                   s.glock(0.3, G(6), 0.4);
               }),
        effect("section_complete", 1.1, plain,
               [&](Sketch& s) {
                   run(s, 0, 0.08, {G(5), B(5), D(6)}, marimba);
                   // The run ends at 0.16 and its next step would be 0.24; waiting until 0.3 sets
                   // the closing pair apart as an answer.
                   s.marimba(0.3, C(6), 0.9);
                   s.marimba(0.3, E(6), 0.7);
               }),
        effect("chain_grow", 0.5, soft, [](Sketch& s) { s.clink(0, hz(E(6)), 0.8); }),
        effect("chain_5", 0.7, plain,
               [](Sketch& s) {
                   // clink is given a frequency, so the notes go through hz first, unlike the note
                   // values passed straight to marimba or glock. Passing a bare note value here
                   // would ask for a far lower pitch.
                   s.clink(0, hz(C(6)), 0.8);
                   s.clink(0.09, hz(G(6)), 0.8);
               }),
        effect("chain_10", 1.0, bright,
               [](Sketch& s) {
                   s.clink(0, hz(C(6)), 0.8);
                   s.clink(0.08, hz(E(6)), 0.8);
                   s.clink(0.16, hz(G(6)), 0.85);
                   s.glock(0.26, C(7), 0.4);
               }),
        effect("chain_break", 0.8, plain,
               [](Sketch& s) {
                   // Multiplying by 0.97 outside hz lowers the frequency by 3 percent, while the +
                   // 1 inside hz on the next line raises it by about 6 percent. The two links are
                   // therefore close but out of tune with each other, and 0.02 apart, which sounds
                   // broken where the other chain effects ring clear.
                   s.clink(0, hz(C(5)) * 0.97, 0.9);
                   s.clink(0.02, hz(C(5) + 1), 0.6);
                   s.click(0, 1800, 0.02, 0.5);
                   s.glide(0.05, 700, 200, 0.4, 0.45, 0.4);
               }),
        effect("hangman_correct", 0.5, plain,
               [](Sketch& s) {
                   s.pluck(0, A(5), 0.1, 0.7, 0.9);
                   s.pluck(0.07, E(6), 0.2, 0.7, 0.9);
               }),
        effect("hangman_wrong", 0.5, plain,
               [](Sketch& s) {
                   // Three layers make the dull thud: the pluck and the woodblock start together,
                   // and the falling glide follows 0.02 later.
                   s.pluck(0, D(3), 0.2, 0.15, 1.0);
                   s.woodblock(0, 180, 0.6);
                   s.glide(0.02, 300, 190, 0.25, 0.4, 0.5);
               }),
        effect("hangman_win", 1.6, bright,
               [&](Sketch& s) {
                   run(s, 0, 0.1, {C(5), E(5), G(5), C(6), G(5)}, pluck);
                   // The run's five notes end at 0.4, so this chord falls on the next step. Its
                   // second pluck is softer, 0.6 against 1.0, to keep this note in front.
                   s.pluck(0.5, C(6), 0.5, 0.6, 1.0);
                   s.pluck(0.5, E(5), 0.5, 0.6, 0.6);
                   s.glock(0.5, C(7), 0.4);
               }),
        effect("hangman_lose", 1.9, plain,
               [](Sketch& s) {
                   s.epiano(0, A(4), 0.25, 0.8);
                   s.epiano(0.3, G(4), 0.25, 0.75);
                   s.epiano(0.6, F(4), 0.25, 0.75);
                   // The fourth note at a steady distance of 0.3, with 0.8 as its third argument
                   // where the others have 0.25. The two pads start with it, so the descent comes
                   // to rest here.
                   s.epiano(0.9, E(4), 0.8, 0.8);
                   s.pad(0.9, A(2), 0.7, 0.1, 0.5, 800, 0.4);
                   s.pad(0.9, E(3), 0.7, 0.1, 0.5, 800, 0.25);
               }),
        effect("spell_fast", 0.5, bright,
               [](Sketch& s) {
                   s.whoosh(0, 0.16, 1200, 5000, 0.4);
                   s.glide(0, 500, 2000, 0.14, 0.6, 0.3);
                   s.glock(0.13, G(7), 0.45);
               }),
        effect("time_warning", 0.5, plain,
               [](Sketch& s) {
                   // The same beep twice, 0.2 apart. time_critical is more pressing by number and
                   // pace: three beeps 0.13 apart, with a higher peak and less room than the plain
                   // style used here.
                   s.beep(0, E(5), 0.1, 0.85);
                   s.beep(0.2, E(5), 0.1, 0.85);
               }),
        effect("time_critical", 0.5, {-6.5, 0.1, 0.4},
               [](Sketch& s) {
                   for (int i = 0; i < 3; ++i)
                       s.beep(0.13 * i, A(5), 0.07, 0.9);
               }),
        effect("session_30min", 2.2, plain,
               [](Sketch& s) {
                   s.bell(0, G(5), 1.6, 0.8);
                   s.bell(0.55, C(5), 1.8, 0.8);
               }),
        // The first quarter of the Westminster chime, then the hour.
        effect("session_60min", 3.6, plain,
               [](Sketch& s) {
                   // t moves on by 0.45 after each bell, so it stands at 1.8 when the loop ends.
                   // The closing bell adds 0.3 to that and strikes at 2.1, a longer wait than
                   // between the others.
                   double t = 0;
                   for (int n : {E(5), C(5), D(5), G(4)}) {
                       s.bell(t, n, 1.6, 0.75);
                       t += 0.45;
                   }
                   s.bell(t + 0.3, C(4), 2.4, 0.9);
               }),
        effect("online", 0.45, soft,
               [](Sketch& s) {
                   // offline uses the same layout, a short beep and a longer one 0.1 later, so the
                   // two are heard as a pair. Keep their timing alike.
                   s.beep(0, C(6), 0.07, 0.8);
                   s.beep(0.1, G(6), 0.12, 0.8);
               }),
        effect("offline", 0.45, soft,
               [](Sketch& s) {
                   s.beep(0, G(5), 0.07, 0.8);
                   s.beep(0.1, C(5), 0.14, 0.8);
               }),
        effect("victory_fanfare", 2.8, grand,
               [&](Sketch& s) {
                   for (double t : {0.0, 0.12, 0.24})
                       s.brass(t, G(4), 0.07, 0.85);
                   // Continues the pulse of the three short notes, 0.12 apart, and the first kick
                   // falls with it.
                   s.brass(0.36, C(5), 0.3, 0.95);
                   s.brass(0.72, E(5), 0.12, 0.9);
                   s.brass(0.86, G(5), 0.12, 0.95);
                   // The chord, the second kick, the glock run and the pad share the start time
                   // 1.0, the climax of the fanfare. Move them together.
                   for (int n : {C(5), E(5), G(5), C(6)})
                       s.brass(1.0, n, 1.1, 0.55);
                   s.kick(0.36, 0.5);
                   s.kick(1.0, 0.6);
                   run(s, 1.0, 0.06, {C(7), E(7), G(7), C(8)}, glock);
                   s.pad(1.0, C(3), 1.1, 0.1, 0.6, 1500, 0.3);
               }),
        // The program's signature: a rising figure that opens into a wide, warm chord.
        effect("tv_welcome_logo", 3.4, grand,
               [](Sketch& s) {
                   const double steps[] = {0, 0.18, 0.36, 0.54};
                   const int notes[] = {G(4), C(5), E(5), G(5)};
                   // steps and notes are parallel arrays, and the bound of 4 is the length of
                   // both: an added note needs an entry in each and a higher bound. The glock
                   // doubles each note 12 steps up, which in hz is twice the frequency.
                   for (int i = 0; i < 4; ++i) {
                       s.epiano(steps[i], notes[i], 0.3, 0.75);
                       s.glock(steps[i], notes[i] + 12, 0.25);
                   }
                   s.epiano(0.8, D(6), 0.2, 0.7);
                   s.epiano(1.0, C(6), 1.4, 0.8);
                   s.bell(1.0, C(7), 2.0, 0.25);
                   // The pads enter at 0.7, after the figure's last note at 0.54 and before the
                   // closing note at 1.0, so the chord is already sounding when that note arrives.
                   for (int n : {C(3), G(3), D(4), E(4), G(4)})
                       s.pad(0.7, n, 1.4, 0.35, 1.0, 1600, 0.22);
                   s.glock(1.4, G(7), 0.15);
                   s.glock(1.55, E(7), 0.12);
               }),
        // The same figure turned downwards, settling to rest.
        effect("tv_goodbye_logo", 3.2, {-5.5, 0.25, 0.75},
               [](Sketch& s) {
                   const double steps[] = {0, 0.2, 0.4, 0.6};
                   const int notes[] = {C(6), G(5), E(5), D(5)};
                   // Built like the loop in tv_welcome_logo, with 0.2 between notes instead of
                   // 0.18, and the same rule that both arrays must hold as many entries as the
                   // bound.
                   for (int i = 0; i < 4; ++i) {
                       s.epiano(steps[i], notes[i], 0.3, 0.75);
                       s.glock(steps[i], notes[i] + 12, 0.2);
                   }
                   s.epiano(0.85, C(5), 1.3, 0.8);
                   // These pads start at 0.6 together with the last note of the figure, and the
                   // final epiano note and bell follow at 0.85 over the chord.
                   for (int n : {C(2), C(3), G(3), E(4)})
                       s.pad(0.6, n, 1.3, 0.4, 1.1, 1300, 0.22);
                   s.bell(0.85, C(6), 1.8, 0.18);
               }),
    };
}

} // namespace synth
