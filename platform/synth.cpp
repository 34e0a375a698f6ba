/*
 * Sounds are built by adding parts into one buffer of doubles, `_s`, whose length is fixed at
 * construction. Tones and the two kinds of noise sum onto what is already there, so their order
 * among themselves hardly matters, but an echo repeats only what was mixed before it. Finishing
 * comes last and once, because it fades the buffer in place before scaling a copy to 16 bits.
 */
#include "platform/synth.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace salvo {
namespace {

constexpr int kRate = Synth::kRate;
constexpr double kPi = 3.141592653589793;
constexpr double kTau = 2.0 * kPi;

// Exponential glide from f0 to f1 over `glide` seconds, then f1.
double Glide(double f0, double f1, double glide, double t) {
    // The glide is a ratio, so both ends must be non-zero with the same sign: 400 to 100 Hz over 1
    // s passes 200 Hz at 0.5 s.
    if (glide <= 0.0 || f0 == f1) return f1;
    return f0 * std::pow(f1 / f0, std::min(t / glide, 1.0));
}

// The noise bandwidth of 1 to 4 equal one-pole stages, relative to one stage.
constexpr double kPoleBandwidth[4] = {1.0, 0.5, 0.375, 0.3125};

}  // namespace

// A zero attack skips the division. With attack 0.002, hold 0 and decay 0.1, the level at 0.102 s
// is exp(-1), about 0.37.
double Envelope::Level(double t) const {
    if (t < 0.0) return 0.0;
    if (t < attack) return t / attack;
    t -= attack;
    if (t < hold) return 1.0;
    return std::exp(-(t - hold) / decay);
}

Synth::Synth(double seconds) : _s(static_cast<size_t>(seconds * kRate + 0.5), 0.0) {}

void Synth::Tone(double start, double length, double f0, double f1, std::initializer_list<Partial> partials,
                 Envelope env, double gain, double glide) {
    if (glide <= 0.0) glide = length;
    const size_t first = Index(start);
    // Clips the part to the buffer: in a 1 s mix, 0.5 s starting at 0.9 s keeps 4410 samples, and
    // a start past the end keeps none.
    const size_t count = std::min(Index(length), _s.size() - std::min(first, _s.size()));
    std::vector<double> phase(partials.size(), 0.0);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = Glide(f0, f1, glide, t);
        double v = 0.0;
        size_t k = 0;
        for (const Partial& p : partials) {
            Envelope pe = env;
            pe.decay *= p.decayScale;
            // Partials at or above 19845 Hz are muted so they cannot alias; their phase still
            // advances, so a falling glide brings them in smoothly.
            if (f * p.ratio < kRate * 0.45) v += p.amp * pe.Level(t) * std::sin(phase[k]);
            // Phase is accumulated because the frequency changes during a glide; sin(kTau * f * t)
            // would give the wrong pitch.
            phase[k] += kTau * f * p.ratio / kRate;
            if (phase[k] > kTau) phase[k] -= kTau;
            ++k;
        }
        _s[first + i] += gain * v * TailFade(i, count);
    }
}

void Synth::Noise(double start, double length, Envelope env, double c0, double c1, double gain, uint32_t seed,
                  int poles, double glide) {
    if (glide <= 0.0) glide = length;
    NoiseSource noise(seed);
    const size_t first = Index(start);
    const size_t count = std::min(Index(length), _s.size() - std::min(first, _s.size()));
    double y[4] = {0.0, 0.0, 0.0, 0.0};
    poles = std::clamp(poles, 1, 4);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double cutoff = std::min(Glide(c0, c1, glide, t), kRate * 0.45);
        const double a = 1.0 - std::exp(-kTau * cutoff / kRate);
        double v = noise.Next();
        for (int p = 0; p < poles; ++p) {
            y[p] += a * (v - y[p]);
            v = y[p];
        }
        // One stage passes about a/2 of white noise's power, and further stages pass less, hence
        // the inverse square root. The cap of 60 stops very low cutoffs from being boosted without
        // bound.
        const double makeUp = std::sqrt(2.0 / (a * kPoleBandwidth[poles - 1]));
        _s[first + i] += gain * 0.5 * v * std::min(makeUp, 60.0) * env.Level(t) * TailFade(i, count);
    }
}

void Synth::BandNoise(double start, double length, Envelope env, double centre, double q, double gain,
                      uint32_t seed) {
    NoiseSource noise(seed);
    const size_t first = Index(start);
    const size_t count = std::min(Index(length), _s.size() - std::min(first, _s.size()));
    const double w0 = kTau * centre / kRate;
    const double alpha = std::sin(w0) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    const double b0 = alpha / a0, b2 = -alpha / a0;
    const double a1 = -2.0 * std::cos(w0) / a0, a2 = (1.0 - alpha) / a0;
    // Undoes the band-pass's loss, which grows as the band centre / q narrows: 1000 Hz at q 10
    // gives about 11.9.
    const double makeUp = std::sqrt(kRate * q / (kPi * centre));
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double x = noise.Next();
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        _s[first + i] += gain * 0.5 * makeUp * y * env.Level(t) * TailFade(i, count);
    }
}

void Synth::Echo(double delay, double gain) {
    const size_t d = Index(delay);
    // The buffer does not grow, so a delay of its whole length or more adds nothing, and echoes
    // are cut at its end.
    if (d == 0 || d >= _s.size()) return;
    // Walking down leaves the earlier samples untouched until they have been read.
    for (size_t i = _s.size(); i-- > d;) _s[i] += gain * _s[i - d];
}

std::vector<int16_t> Synth::Finish(double peak) {
    const size_t n = _s.size();
    const size_t fadeIn = std::min(Index(0.002), n), fadeOut = std::min(Index(0.010), n);
    for (size_t i = 0; i < fadeIn; ++i) _s[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fadeIn);
    for (size_t i = 0; i < fadeOut; ++i)
        _s[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fadeOut);
    // The peak is measured after the fades, so the finished clip still reaches it; a silent mix
    // gets scale 0 instead of a division by zero.
    double highest = 0.0;
    for (double v : _s) highest = std::max(highest, std::abs(v));
    const double scale = highest > 0.0 ? peak / highest : 0.0;
    std::vector<int16_t> samples(n);
    for (size_t i = 0; i < n; ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(_s[i] * scale, -1.0, 1.0) * 32767.0));
    return samples;
}

ClipRef Synth::Finish(std::string name, double peak) {
    return std::make_shared<AudioClip>(std::move(name), kRate, Finish(peak));
}

size_t Synth::Index(double seconds) {
    return static_cast<size_t>(std::max(0.0, seconds) * kRate + 0.5);
}

// A 3 ms fade at the end of a part, so cutting it short does not click.
double Synth::TailFade(size_t i, size_t count) {
    const size_t fade = Index(0.003);
    // Needs i < count, since the subtraction is unsigned. The last sample gets 0, and a part
    // shorter than 132 samples is fading from its first one.
    const size_t left = count - 1 - i;
    return left >= fade ? 1.0 : static_cast<double>(left) / fade;
}

}  // namespace salvo
