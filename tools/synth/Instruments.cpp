/*
 * Renders single notes and noises, each built sample by sample from a formula in time t and scaled
 * by vel. Struck sounds add up fading sines in one shared helper; the others run an oscillator, a
 * tuned delay line or filtered noise through an envelope. The caller's rate and the note's
 * duration fix the buffer size first, then a loop fills it. Phases, filters and noise generators
 * are locals made anew in each call, so the order in which notes are rendered does not matter.
 */
#include "Instruments.h"

#include <algorithm>
#include <cmath>

namespace synth::inst {

namespace {

// Negative durations count as zero, and the extra sample keeps the buffer from ever being empty.
// At 22050 Hz, 0.35 s gives 7717 + 1 = 7718 samples.
std::size_t length(int rate, double seconds) {
    return static_cast<std::size_t>(std::max(0.0, seconds) * rate) + 1;
}

// A mode of a struck object: a sine at `ratio` times the note that dies away.
struct Mode {
    double ratio;
    // Relative to the other modes; vel scales the finished sum.
    double amp;
    double decay; // seconds to fall by 1/e
};

// Modes are summed first and the attack is applied once to the sum. Both attack and each decay are
// time constants used as divisors, so they must be above zero.
Samples struck(int rate, double freq, double vel, const std::vector<Mode>& modes, double attack,
               double seconds) {
    Samples out(length(rate, seconds));
    // Set at 0.45 of the rate, a little under the true limit of one half. At 22050 Hz that is
    // 9922.5 Hz.
    const double nyquist = rate * 0.45;
    for (const auto& m : modes) {
        const double f = freq * m.ratio;
        // A mode above the limit would alias back as a false lower pitch, so it is dropped. For a
        // 2000 Hz glock at 22050 Hz, ratio 2.76 (5520 Hz) stays and 5.40 (10800 Hz) goes.
        if (f >= nyquist)
            continue;
        const double w = 2.0 * pi * f / rate;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            out[i] +=
                static_cast<float>(m.amp * std::exp(-t / m.decay) * std::sin(w * static_cast<double>(i)));
        }
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The gain starts at exactly zero and reaches about 63% after `attack` seconds, which
        // softens the onset.
        out[i] *= static_cast<float>(vel * (1.0 - std::exp(-t / attack)));
    }
    return out;
}

// Release that falls smoothly to zero over `release` seconds after `hold`.
float releaseGain(double t, double hold, double release) {
    if (t <= hold)
        return 1.0f;
    // The fraction of the release already spent. With hold 0.35 and release 0.18, t = 0.44 gives u
    // = 0.5 and a gain of one half; the half cosine is flat at both ends, so there is no corner to
    // click.
    const double u = (t - hold) / release;
    return u >= 1.0 ? 0.0f : static_cast<float>(0.5 * (1.0 + std::cos(pi * u)));
}

} // namespace

Samples marimba(int rate, double freq, double vel) {
    // Higher bars ring for less time: 0.55 s at 300 Hz, 0.275 s at 1200 Hz, with limits at both
    // extremes.
    const double ring = std::clamp(0.55 * std::sqrt(300.0 / freq), 0.18, 0.9);
    // The upper modes die much sooner than the fundamental, leaving a nearly pure tone after the
    // knock. Stopping at 5.5 time constants cuts the note at about 0.4% of its level.
    return struck(rate, freq, vel, {{1.0, 1.0, ring}, {3.93, 0.22, ring * 0.25}, {9.2, 0.04, ring * 0.08}},
                  0.0008, ring * 5.5);
}

Samples glock(int rate, double freq, double vel) {
    // The exponent 0.3 makes ring time depend on pitch more gently than the marimba's square root
    // does.
    const double ring = std::clamp(0.8 * std::pow(1000.0 / freq, 0.3), 0.35, 1.4);
    return struck(
        rate, freq, vel,
        {{1.0, 1.0, ring}, {2.76, 0.42, ring * 0.45}, {5.40, 0.2, ring * 0.22}, {8.93, 0.08, ring * 0.12}},
        0.0004, ring * 5.5);
}

Samples bell(int rate, double freq, double seconds, double vel) {
    // Chowning's bell: an inharmonic modulator whose depth fades with the ring.
    Samples out(length(rate, seconds));
    // Five time constants fit in the note, so it ends near 0.7% of its level. `seconds` must be
    // above zero because tau is a divisor below.
    const double tau = seconds / 5.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The depth fades faster than the loudness, so the clang goes first and a plain sine is
        // left.
        const double index = 2.2 * std::exp(-t / (tau * 0.6));
        const double mod = index * std::sin(2.0 * pi * freq * 1.4 * t);
        const double amp = std::exp(-t / tau) * (1.0 - std::exp(-t / 0.0015));
        out[i] = static_cast<float>(vel * amp * std::sin(2.0 * pi * freq * t + mod));
    }
    return out;
}

Samples epiano(int rate, double freq, double hold, double vel) {
    const double release = 0.18;
    const double tau = std::clamp(1.4 * std::pow(261.6 / freq, 0.4), 0.4, 2.5);
    // A long hold is cut once the note has decayed through five time constants, about 7 s at 261.6
    // Hz, rather than rendering near silence.
    const double seconds = std::min(hold + release, tau * 5.0);
    Samples out(length(rate, seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The hammer's bark: a brief bright modulation, then a mellow body.
        const double index = vel * (0.35 + 1.1 * std::exp(-t / 0.12));
        const double tine = 0.6 * std::exp(-t / 0.012) * std::sin(2.0 * pi * freq * 14.0 * t);
        const double phase = 2.0 * pi * freq * t;
        const double v = std::sin(phase + index * std::sin(phase) + tine);
        const double amp = std::exp(-t / tau) * (1.0 - std::exp(-t / 0.002)) * releaseGain(t, hold, release);
        out[i] = static_cast<float>(vel * amp * v);
    }
    return out;
}

Samples pluck(int rate, double freq, double hold, double brightness, double vel) {
    // Karplus-Strong with an all-pass to tune the fractional part of the delay.
    const double t60 = std::clamp(1.6 * std::sqrt(200.0 / freq), 0.35, 3.0);
    const double release = 0.08;
    const double seconds = std::min(hold + release, t60);
    // The averaging reads the two oldest samples, half a sample short of the
    // line's length: the line and the all-pass make up the rest of the period.
    const double delay = rate / freq + 0.5;
    // Subtracting 0.1 before rounding down keeps the fraction between 0.1 and 1.1, which holds the
    // all-pass coefficient well below 1. For 440 Hz at 22050 Hz, delay is 50.61, n is 50 and frac
    // is 0.61. The minimum of 2 gives the averaging two separate cells.
    const auto n = static_cast<std::size_t>(std::max(2.0, std::floor(delay - 0.1)));
    const double frac = delay - static_cast<double>(n);
    const double c = (1.0 - frac) / (1.0 + frac);
    // Loss for one trip round the line, chosen so that t60 * freq trips multiply to 0.001. At 200
    // Hz, t60 is 1.6 s, making 320 trips at about 0.979 each.
    const double loss = std::pow(0.001, 1.0 / (t60 * freq));

    // Seeding from the pitch gives the same note the same starting noise on every render.
    Noise noise(static_cast<std::uint32_t>(freq * 1000.0) + 17u);
    OnePole soften;
    soften.setLowpass(rate, freq * (1.5 + 14.0 * brightness));
    Samples line(n);
    double mean = 0;
    for (auto& v : line) {
        v = soften.lowpass(noise.next());
        mean += v;
    }
    // A constant offset would pass through the averaging and circulate with the string, so it is
    // taken out before the loop starts.
    mean /= static_cast<double>(n);
    for (auto& v : line)
        v = static_cast<float>(v - mean);

    Samples out(length(rate, seconds));
    std::size_t pos = 0;
    double apIn = 0, apOut = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const float current = line[pos];
        const float next = line[(pos + 1) % n];
        const double averaged = 0.5 * (current + next) * loss;
        // Uses the previous input and output, so apIn and apOut may be updated just after this
        // line and not before.
        const double tuned = c * averaged + apIn - c * apOut;
        apIn = averaged;
        apOut = tuned;
        // The oldest cell has been read into `current` and can now be overwritten; it comes round
        // again n samples later.
        line[pos] = static_cast<float>(tuned);
        pos = (pos + 1) % n;
        out[i] =
            static_cast<float>(vel * current * releaseGain(t, hold, release) * (1.0 - std::exp(-t / 0.001)));
    }
    return out;
}

Samples pad(int rate, double freq, double hold, double attack, double release, double cutoff, double vel) {
    Samples out(length(rate, hold + release));
    // The two filters below strongly reduce what lies far above the cutoff, so the saw is asked
    // for no more than 2.5 times it, and never for more than 0.45 of the rate.
    const double limit = std::min(cutoff * 2.5, rate * 0.45);
    const auto& table = Wavetable::saw(freq, limit);
    // Uneven offsets make the voices beat at different speeds: at 440 Hz the outer two differ from
    // the middle by about 1.8 and 2.0 Hz.
    const double detune[3] = {-0.004, 0.0, 0.0045};
    // Staggered starts, in cycles, keep the three saws from lining up at the onset.
    double phase[3] = {0.0, 0.31, 0.67};
    auto filter = Biquad::lowpass(rate, cutoff, 0.6);
    auto second = Biquad::lowpass(rate, cutoff * 1.5, 0.6);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double v = 0;
        for (int k = 0; k < 3; ++k) {
            v += table.at(phase[k]);
            phase[k] += freq * (1.0 + detune[k]) / rate;
        }
        const float env = adsr(t, hold, attack, 0.6, 0.85, release);
        out[i] = second.run(filter.run(static_cast<float>(v / 3.0))) * env * static_cast<float>(vel);
    }
    return out;
}

Samples brass(int rate, double freq, double hold, double vel) {
    const double release = 0.14;
    Samples out(length(rate, hold + release));
    const auto& table = Wavetable::saw(freq, rate * 0.4);
    double phase = 0;
    Biquad filter = Biquad::lowpass(rate, freq * 2, 0.8);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The tone opens with the breath, then settles a little.
        if (i % 32 == 0) {
            const double open = 1.0 - std::exp(-t / 0.035);
            const double settle = 0.65 + 0.35 * std::exp(-t / 0.25);
            // The cutoff follows the pitch and the velocity. At vel 1 it starts at 1.2 times freq
            // and settles towards 4.45 times; softer notes stay duller. It is refreshed every 32
            // samples, which spares computing coefficients for each one.
            filter.retune(Biquad::lowpass(rate, freq * (1.2 + 5.0 * open * settle * vel), 0.8));
        }
        const double vibrato = t > 0.2 ? 1.0 + 0.003 * std::sin(2.0 * pi * 5.2 * t) : 1.0;
        // Accumulating phase lets the vibrato bend the pitch without a jump in the waveform.
        phase += freq * vibrato / rate;
        const float env = adsr(t, hold, 0.025, 0.12, 0.8, release);
        out[i] = filter.run(table.at(phase)) * env * static_cast<float>(vel);
    }
    return out;
}

Samples beep(int rate, double freq, double hold, double vel) {
    const double release = 0.05;
    Samples out(length(rate, hold + release));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double v = std::sin(2.0 * pi * freq * t) + 0.12 * std::sin(4.0 * pi * freq * t);
        out[i] = static_cast<float>(vel * v * adsr(t, hold, 0.006, 0.08, 0.8, release));
    }
    return out;
}

Samples glide(int rate, double from, double to, double seconds, double vel, double body) {
    Samples out(length(rate, seconds));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = std::min(1.0, t / seconds);
        // Moves by equal ratios in equal times, so 400 to 1600 Hz passes 800 at the halfway point.
        // Both ends must be positive.
        const double f = from * std::pow(to / from, u);
        phase += f / rate;
        const double p = 2.0 * pi * phase;
        const double v = std::sin(p) + body * (0.4 * std::sin(2 * p) + 0.2 * std::sin(3 * p));
        const double env = std::min(1.0, t / 0.008) * std::min(1.0, (seconds - t) / 0.06);
        // The harmonics add at most 0.6 * body, so this divisor keeps the wave within vel for any
        // body from zero up.
        out[i] = static_cast<float>(vel * v * std::max(0.0, env) / (1.0 + body * 0.6));
    }
    return out;
}

Samples bass(int rate, double freq, double hold, double vel) {
    const double release = 0.12;
    Samples out(length(rate, hold + release));
    OnePole lp;
    lp.setLowpass(rate, 700);
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += freq / rate;
        const double p = 2.0 * pi * phase;
        const double v = std::sin(p) + 0.25 * std::sin(2 * p) + 0.1 * std::sin(3 * p);
        // The envelope is applied before the filter, so the filter rounds its edges too.
        out[i] = lp.lowpass(static_cast<float>(v * vel * adsr(t, hold, 0.008, 0.25, 0.7, release)));
    }
    return out;
}

Samples kick(int rate, double vel) {
    Samples out(length(rate, 0.35));
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch drops from 133 Hz towards 48 Hz with a 30 ms time constant, which makes the
        // thump.
        phase += (48.0 + 85.0 * std::exp(-t / 0.03)) / rate;
        const double amp = std::exp(-t / 0.12) * std::min(1.0, t / 0.001);
        out[i] = static_cast<float>(vel * amp * std::sin(2.0 * pi * phase));
    }
    return out;
}

Samples shaker(int rate, std::uint32_t seed, double vel) {
    Samples out(length(rate, 0.09));
    Noise noise(seed);
    auto hp = Biquad::highpass(rate, 6000, 0.7);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double amp = std::min(1.0, t / 0.004) * std::exp(-t / 0.022);
        out[i] = static_cast<float>(vel * amp) * hp.run(noise.next());
    }
    return out;
}

Samples woodblock(int rate, double freq, double vel) {
    auto out = struck(rate, freq, vel, {{1.0, 1.0, 0.03}, {2.57, 0.45, 0.016}}, 0.0003, 0.15);
    Noise noise(static_cast<std::uint32_t>(freq) + 5u);
    auto bp = Biquad::bandpass(rate, freq * 2.0, 2.0);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The noise has a 2 ms time constant and adds a knock on top of the two ringing modes.
        out[i] += static_cast<float>(0.35 * vel * std::exp(-t / 0.002)) * bp.run(noise.next());
    }
    return out;
}

Samples clink(int rate, double freq, double vel) {
    return struck(rate, freq, vel,
                  {{1.0, 1.0, 0.22}, {2.32, 0.55, 0.14}, {4.25, 0.35, 0.08}, {6.63, 0.2, 0.05}}, 0.0003, 0.9);
}

Samples click(int rate, double freq, double decay, std::uint32_t seed, double vel) {
    // Seven time constants bring the burst below 0.1% before it is cut.
    Samples out(length(rate, decay * 7.0));
    Noise noise(seed);
    auto bp = Biquad::bandpass(rate, freq, 2.5);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double amp = std::min(1.0, t / 0.0005) * std::exp(-t / decay);
        out[i] = static_cast<float>(vel * amp) * bp.run(noise.next()) * 3.0f;
    }
    return out;
}

Samples whoosh(int rate, double seconds, double from, double to, std::uint32_t seed, double vel) {
    Samples out(length(rate, seconds));
    Noise noise(seed);
    Biquad bp = Biquad::bandpass(rate, from, 1.4);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = t / seconds;
        if (i % 32 == 0)
            bp.retune(Biquad::bandpass(rate, from * std::pow(to / from, u), 1.4));
        // Squared sine: silent and flat at both ends, loudest halfway through the sweep.
        const double s = std::sin(pi * std::min(u, 1.0));
        out[i] = static_cast<float>(vel * s * s) * bp.run(noise.next()) * 2.5f;
    }
    return out;
}

} // namespace synth::inst
