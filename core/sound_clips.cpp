#include "platform/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <utility>

namespace salvo {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.141592653589793;
constexpr double kTau = 2.0 * kPi;

// A small deterministic noise source (xorshift32): the same seed gives the same clip every run.
class NoiseSource {
  public:
    explicit NoiseSource(uint32_t seed) : _state(seed ? seed : 0x9e3779b9u) {}
    // Uniform in [-1, 1].
    double Next() {
        _state ^= _state << 13;
        _state ^= _state >> 17;
        _state ^= _state << 5;
        return static_cast<double>(_state) / 2147483647.5 - 1.0;
    }

  private:
    uint32_t _state;
};

// Linear attack, flat hold, then an exponential decay with the given time constant.
struct Envelope {
    double attack = 0.002;
    double hold = 0.0;
    double decay = 0.1;
    double Level(double t) const {
        if (t < 0.0) return 0.0;
        if (t < attack) return t / attack;
        t -= attack;
        if (t < hold) return 1.0;
        return std::exp(-(t - hold) / decay);
    }
};

// One sine partial of a tone: frequency ratio to the fundamental, amplitude, and how fast it dies
// relative to the tone's envelope (below 1 dies sooner, which makes struck sounds brighter at
// the start than at the end).
struct Partial {
    double ratio;
    double amp;
    double decayScale = 1.0;
};

// Exponential glide from f0 to f1 over `glide` seconds, then f1.
double Glide(double f0, double f1, double glide, double t) {
    if (glide <= 0.0 || f0 == f1) return f1;
    return f0 * std::pow(f1 / f0, std::min(t / glide, 1.0));
}

// A float mixing buffer that the sounds are built in, then scaled and turned into a clip.
class Synth {
  public:
    explicit Synth(double seconds) : _s(static_cast<size_t>(seconds * kRate + 0.5), 0.0) {}

    // Adds a tone made of sine partials over `length` seconds from `start`. The fundamental
    // glides from f0 to f1 in `glide` seconds (the whole length when glide is 0). The last few
    // milliseconds fade out so a tone cut short does not click.
    void Tone(double start, double length, double f0, double f1, std::initializer_list<Partial> partials,
              Envelope env, double gain, double glide = 0.0) {
        if (glide <= 0.0) glide = length;
        const size_t first = Index(start);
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
                if (f * p.ratio < kRate * 0.45) v += p.amp * pe.Level(t) * std::sin(phase[k]);
                phase[k] += kTau * f * p.ratio / kRate;
                if (phase[k] > kTau) phase[k] -= kTau;
                ++k;
            }
            _s[first + i] += gain * v * TailFade(i, count);
        }
    }

    // The noise bandwidth of 1 to 4 equal one-pole stages, relative to one stage.
    static constexpr double kPoleBandwidth[4] = {1.0, 0.5, 0.375, 0.3125};

    // Adds white noise through a low-pass filter whose cutoff glides from c0 to c1 in `glide`
    // seconds (the whole length when 0). `poles` one-pole stages make the slope steeper. The
    // filter's loss is made up so that `gain` sets a similar loudness at any cutoff.
    void Noise(double start, double length, Envelope env, double c0, double c1, double gain, uint32_t seed,
               int poles = 1, double glide = 0.0) {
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
            const double makeUp = std::sqrt(2.0 / (a * kPoleBandwidth[poles - 1]));
            _s[first + i] += gain * 0.5 * v * std::min(makeUp, 60.0) * env.Level(t) * TailFade(i, count);
        }
    }

    // Adds white noise through a resonant band-pass at `centre` Hz (quality q): a ringing,
    // hollow colour for knocks and metal.
    void BandNoise(double start, double length, Envelope env, double centre, double q, double gain,
                   uint32_t seed) {
        NoiseSource noise(seed);
        const size_t first = Index(start);
        const size_t count = std::min(Index(length), _s.size() - std::min(first, _s.size()));
        const double w0 = kTau * centre / kRate;
        const double alpha = std::sin(w0) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        const double b0 = alpha / a0, b2 = -alpha / a0;
        const double a1 = -2.0 * std::cos(w0) / a0, a2 = (1.0 - alpha) / a0;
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

    // Adds a delayed copy of everything so far: a single echo off a far wall.
    void Echo(double delay, double gain) {
        const size_t d = Index(delay);
        if (d == 0 || d >= _s.size()) return;
        // Walking down leaves the earlier samples untouched until they have been read.
        for (size_t i = _s.size(); i-- > d;) _s[i] += gain * _s[i - d];
    }

    // Scales the mix to the given peak (a fraction of full scale), fades both ends in and out so
    // the clip starts and ends at silence (which also lets it loop without a click) and rounds
    // it to 16-bit samples.
    ClipRef Finish(std::string name, double peak) {
        const size_t n = _s.size();
        const size_t fadeIn = std::min(Index(0.002), n), fadeOut = std::min(Index(0.010), n);
        for (size_t i = 0; i < fadeIn; ++i)
            _s[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fadeIn);
        for (size_t i = 0; i < fadeOut; ++i)
            _s[n - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fadeOut);
        double highest = 0.0;
        for (double v : _s) highest = std::max(highest, std::abs(v));
        const double scale = highest > 0.0 ? peak / highest : 0.0;
        auto clip = std::make_shared<AudioClip>();
        clip->name = std::move(name);
        clip->sampleRate = kRate;
        clip->samples.resize(n);
        for (size_t i = 0; i < n; ++i)
            clip->samples[i] =
                static_cast<int16_t>(std::lround(std::clamp(_s[i] * scale, -1.0, 1.0) * 32767.0));
        return clip;
    }

  private:
    static size_t Index(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate + 0.5); }
    // A 3 ms fade at the end of a part, so cutting it short does not click.
    static double TailFade(size_t i, size_t count) {
        const size_t fade = Index(0.003);
        const size_t left = count - 1 - i;
        return left >= fade ? 1.0 : static_cast<double>(left) / fade;
    }

    std::vector<double> _s;
};

// Rising chime: three bell notes climbing a major chord, each ringing on under the next.
ClipRef GateEnterPositive() {
    Synth s(0.55);
    const double notes[] = {783.99, 1046.50, 1318.51};
    for (int i = 0; i < 3; ++i) {
        const double at = 0.065 * i;
        s.Tone(at, 0.55 - at, notes[i], notes[i],
               {{1.0, 1.0}, {2.0, 0.35, 0.6}, {3.01, 0.15, 0.4}, {4.2, 0.08, 0.25}},
               {0.004, 0.0, i == 2 ? 0.18 : 0.10}, 1.0);
    }
    return s.Finish("gateEnterPositive", 0.8);
}

// Falling buzz: two slightly detuned sawtooth voices sliding down, with a wobble.
ClipRef GateEnterNegative() {
    Synth s(0.45);
    for (double detune : {1.0, 1.025}) {
        s.Tone(0.0, 0.45, 330.0 * detune, 105.0 * detune,
               {{1, 1.0}, {2, 0.5}, {3, 0.33}, {4, 0.25}, {5, 0.2}, {6, 0.16}, {7, 0.14}, {8, 0.12}},
               {0.005, 0.22, 0.08}, 0.5);
    }
    return s.Finish("gateEnterNegative", 0.75);
}

// Coin: a short high note jumping up a fourth to a ringing one.
ClipRef Money() {
    Synth s(0.38);
    const std::initializer_list<Partial> squareish = {{1, 1.0}, {3, 0.28}, {5, 0.1}};
    s.Tone(0.0, 0.075, 987.77, 987.77, squareish, {0.002, 0.07, 0.05}, 0.8);
    s.Tone(0.07, 0.31, 1318.51, 1318.51, squareish, {0.002, 0.03, 0.09}, 0.8);
    return s.Finish("money", 0.75);
}

// Click: a tiny bright tick.
ClipRef Click() {
    Synth s(0.06);
    s.Tone(0.0, 0.06, 2200.0, 1900.0, {{1.0, 1.0}, {2.37, 0.4, 0.6}}, {0.0005, 0.0, 0.007}, 1.0);
    s.BandNoise(0.0, 0.02, {0.0003, 0.0, 0.003}, 3500.0, 1.5, 0.6, 11);
    return s.Finish("click", 0.55);
}

// Rifle crack: a very sharp noise spike, a deep boom under it, a duller body and an echo.
ClipRef SniperShoot() {
    Synth s(0.7);
    s.Noise(0.0, 0.08, {0.0004, 0.002, 0.010}, 12000.0, 6000.0, 1.6, 21);
    s.Noise(0.0, 0.45, {0.001, 0.01, 0.07}, 3500.0, 350.0, 0.9, 22, 2, 0.25);
    s.Tone(0.0, 0.35, 120.0, 42.0, {{1.0, 1.0}, {2.0, 0.3, 0.6}}, {0.001, 0.005, 0.07}, 0.9, 0.12);
    s.Echo(0.13, 0.28);
    s.Echo(0.29, 0.12);
    return s.Finish("sniperShoot", 0.85);
}

// Gunshot: the same ingredients as the rifle, smaller and quicker, with no echo.
ClipRef CommandoShoot() {
    Synth s(0.22);
    s.Noise(0.0, 0.05, {0.0004, 0.001, 0.006}, 9000.0, 5000.0, 1.3, 31);
    s.Noise(0.0, 0.22, {0.001, 0.004, 0.035}, 4500.0, 600.0, 0.9, 32, 2, 0.12);
    s.Tone(0.0, 0.2, 160.0, 65.0, {{1.0, 1.0}, {2.0, 0.3}}, {0.001, 0.004, 0.035}, 0.8, 0.08);
    return s.Finish("commandoShoot", 0.8);
}

// Thud: a dropping low tone with a soft knock on top. Short, so it also loops as a rattle.
ClipRef Collision() {
    Synth s(0.18);
    s.Tone(0.0, 0.18, 150.0, 60.0, {{1.0, 1.0}, {2.0, 0.45, 0.6}, {3.1, 0.2, 0.4}}, {0.001, 0.004, 0.04}, 1.0,
           0.06);
    s.Noise(0.0, 0.06, {0.0005, 0.002, 0.012}, 1800.0, 500.0, 0.7, 41, 2);
    return s.Finish("collision", 0.8);
}

// Rattle of rounds: quick metallic clinks at uneven times, quiet at both ends so it loops.
ClipRef BulletCollection() {
    Synth s(0.5);
    NoiseSource pick(51);
    const double times[] = {0.004, 0.055, 0.125, 0.17, 0.245, 0.3, 0.37};
    uint32_t seed = 52;
    for (double at : times) {
        const double f = 2700.0 + 900.0 * (0.5 + 0.5 * pick.Next());
        const double gain = 0.65 + 0.35 * (0.5 + 0.5 * pick.Next());
        s.Tone(at, 0.11, f, f, {{1.0, 1.0}, {1.52, 0.6, 0.8}, {2.41, 0.35, 0.6}}, {0.0008, 0.0, 0.018}, gain);
        s.BandNoise(at, 0.01, {0.0003, 0.0, 0.002}, 6000.0, 1.0, 0.5 * gain, seed++);
    }
    return s.Finish("bulletCollection", 0.7);
}

// Hollow hit: drum-like modes of a wooden shell plus a resonant knock.
ClipRef Barrell() {
    Synth s(0.35);
    s.Tone(0.0, 0.35, 168.0, 150.0, {{1.0, 1.0}, {1.59, 0.6, 0.7}, {2.14, 0.4, 0.5}, {2.65, 0.25, 0.4}},
           {0.001, 0.0, 0.09}, 1.0, 0.05);
    s.BandNoise(0.0, 0.2, {0.0005, 0.0, 0.035}, 420.0, 5.0, 0.9, 61);
    s.Noise(0.0, 0.03, {0.0003, 0.0, 0.005}, 4000.0, 2000.0, 0.5, 62);
    return s.Finish("barrell", 0.8);
}

// Heavy thud: lower and longer than the collision, with the crunch of the impact.
ClipRef Wall() {
    Synth s(0.45);
    s.Tone(0.0, 0.45, 95.0, 38.0, {{1.0, 1.0}, {2.0, 0.5, 0.7}, {3.0, 0.25, 0.5}}, {0.001, 0.01, 0.1}, 1.0,
           0.12);
    s.Noise(0.0, 0.3, {0.0008, 0.005, 0.05}, 900.0, 250.0, 0.8, 71, 2);
    s.Noise(0.0, 0.04, {0.0003, 0.0, 0.008}, 3000.0, 1500.0, 0.4, 72);
    return s.Finish("wall", 0.85);
}

// A grunt: a voice-like tone (harmonics shaped by the resonances of an "uh") that drops in
// pitch, after a short knock.
ClipRef Enemy() {
    Synth s(0.2);
    struct Formant {
        double freq, width, gain;
    };
    const Formant formants[] = {{650, 110, 1.0}, {1100, 130, 0.6}, {2450, 180, 0.25}};
    // The voice's harmonics, each weighted by how near it sits to a resonance at the mean pitch.
    auto weight = [&](int k) {
        const double f = 140.0 * k;
        double w = 0.0;
        for (const Formant& fm : formants) w += fm.gain / (1.0 + std::pow((f - fm.freq) / fm.width, 2.0));
        return (w + 0.05) / std::sqrt(k);
    };
    s.Tone(0.0, 0.2, 175.0, 115.0,
           {{1, weight(1)},
            {2, weight(2)},
            {3, weight(3)},
            {4, weight(4)},
            {5, weight(5)},
            {6, weight(6)},
            {7, weight(7)},
            {8, weight(8)},
            {9, weight(9)},
            {10, weight(10)},
            {11, weight(11)},
            {12, weight(12)},
            {14, weight(14)},
            {16, weight(16)},
            {17, weight(17)},
            {18, weight(18)}},
           {0.01, 0.06, 0.04}, 1.0);
    s.Noise(0.0, 0.03, {0.0005, 0.0, 0.006}, 2500.0, 800.0, 0.5, 81);
    return s.Finish("enemy", 0.8);
}

// Explosion: a crack, then a roar of noise that darkens as it fades, over a deep rumble.
ClipRef CarExplosion() {
    Synth s(0.8);
    s.Noise(0.0, 0.06, {0.0005, 0.0, 0.012}, 10000.0, 6000.0, 1.0, 91);
    s.Noise(0.0, 0.8, {0.004, 0.04, 0.16}, 5000.0, 180.0, 1.2, 92, 2, 0.5);
    s.Noise(0.0, 0.8, {0.01, 0.05, 0.22}, 160.0, 90.0, 1.0, 93, 3);
    s.Tone(0.0, 0.6, 60.0, 28.0, {{1.0, 1.0}}, {0.003, 0.02, 0.15}, 0.7, 0.3);
    // Debris: a few small crackles in the tail.
    NoiseSource pick(94);
    for (int i = 0; i < 6; ++i) {
        const double at = 0.12 + 0.08 * i + 0.03 * pick.Next();
        s.BandNoise(at, 0.02, {0.0003, 0.0, 0.004}, 1800.0 + 600.0 * pick.Next(), 2.0, 0.35 * (1.0 - i / 7.0),
                    95 + i);
    }
    return s.Finish("car_explosion", 0.85);
}

// Unlock: a bright rising arpeggio ending on a held sparkle.
ClipRef OpenSkin() {
    Synth s(0.7);
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i) {
        const double at = 0.07 * i;
        s.Tone(at, 0.7 - at, notes[i], notes[i],
               {{1.0, 1.0}, {2.0, 0.4, 0.7}, {3.0, 0.2, 0.5}, {4.2, 0.08, 0.3}},
               {0.004, 0.0, i == 3 ? 0.2 : 0.1}, i == 3 ? 1.0 : 0.8);
    }
    s.Tone(0.21, 0.49, 2093.0, 2093.0, {{1.0, 1.0}, {1.5, 0.4}}, {0.004, 0.0, 0.12}, 0.25);
    return s.Finish("openskin", 0.8);
}

// Pickup: a quick upward sweep.
ClipRef CollectCube() {
    Synth s(0.12);
    s.Tone(0.0, 0.12, 700.0, 1500.0, {{1.0, 1.0}, {2.0, 0.3}, {3.0, 0.12}}, {0.003, 0.04, 0.03}, 1.0, 0.08);
    return s.Finish("collect_cube", 0.65);
}

struct Entry {
    const char* name;
    ClipRef (*make)();
    ClipRef clip;
};

std::mutex& CacheLock() {
    static std::mutex lock;
    return lock;
}

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries = {
        {"gateEnterPositive", GateEnterPositive, nullptr},
        {"gateEnterNegative", GateEnterNegative, nullptr},
        {"money", Money, nullptr},
        {"click", Click, nullptr},
        {"sniperShoot", SniperShoot, nullptr},
        {"commandoShoot", CommandoShoot, nullptr},
        {"collision", Collision, nullptr},
        {"bulletCollection", BulletCollection, nullptr},
        {"barrell", Barrell, nullptr},
        {"wall", Wall, nullptr},
        {"enemy", Enemy, nullptr},
        {"car_explosion", CarExplosion, nullptr},
        {"openskin", OpenSkin, nullptr},
        {"collect_cube", CollectCube, nullptr},
    };
    return entries;
}

}  // namespace

ClipRef SoundClip(std::string_view name) {
    std::lock_guard<std::mutex> guard(CacheLock());
    for (Entry& e : Entries()) {
        if (name != e.name) continue;
        if (!e.clip) e.clip = e.make();
        return e.clip;
    }
    return nullptr;
}

std::vector<std::string> SoundNames() {
    std::lock_guard<std::mutex> guard(CacheLock());
    std::vector<std::string> names;
    for (const Entry& e : Entries()) names.emplace_back(e.name);
    return names;
}

}  // namespace salvo
