#include "core/sound_clips.h"

#include <memory>
#include <mutex>

#include "platform/synth.h"

namespace salvo {
namespace {

// Rising chime: three bell notes climbing a major chord, each ringing on under the next.
void GateEnterPositive(Synth& s) {
    const double notes[] = {783.99, 1046.50, 1318.51};
    for (int i = 0; i < 3; ++i) {
        const double at = 0.065 * i;
        s.Tone(at, 0.55 - at, notes[i], notes[i],
               {{1.0, 1.0}, {2.0, 0.35, 0.6}, {3.01, 0.15, 0.4}, {4.2, 0.08, 0.25}},
               {0.004, 0.0, i == 2 ? 0.18 : 0.10}, 1.0);
    }
}

// Falling buzz: two slightly detuned sawtooth voices sliding down, with a wobble.
void GateEnterNegative(Synth& s) {
    for (double detune : {1.0, 1.025}) {
        s.Tone(0.0, 0.45, 330.0 * detune, 105.0 * detune,
               {{1, 1.0}, {2, 0.5}, {3, 0.33}, {4, 0.25}, {5, 0.2}, {6, 0.16}, {7, 0.14}, {8, 0.12}},
               {0.005, 0.22, 0.08}, 0.5);
    }
}

// Coin: a short high note jumping up a fourth to a ringing one.
void Money(Synth& s) {
    const std::initializer_list<Partial> squareish = {{1, 1.0}, {3, 0.28}, {5, 0.1}};
    s.Tone(0.0, 0.075, 987.77, 987.77, squareish, {0.002, 0.07, 0.05}, 0.8);
    s.Tone(0.07, 0.31, 1318.51, 1318.51, squareish, {0.002, 0.03, 0.09}, 0.8);
}

// Click: a tiny bright tick.
void Click(Synth& s) {
    s.Tone(0.0, 0.06, 2200.0, 1900.0, {{1.0, 1.0}, {2.37, 0.4, 0.6}}, {0.0005, 0.0, 0.007}, 1.0);
    s.BandNoise(0.0, 0.02, {0.0003, 0.0, 0.003}, 3500.0, 1.5, 0.6, 11);
}

// Rifle crack: a very sharp noise spike, a deep boom under it, a duller body and an echo.
void SniperShoot(Synth& s) {
    s.Noise(0.0, 0.08, {0.0004, 0.002, 0.010}, 12000.0, 6000.0, 1.6, 21);
    s.Noise(0.0, 0.45, {0.001, 0.01, 0.07}, 3500.0, 350.0, 0.9, 22, 2, 0.25);
    s.Tone(0.0, 0.35, 120.0, 42.0, {{1.0, 1.0}, {2.0, 0.3, 0.6}}, {0.001, 0.005, 0.07}, 0.9, 0.12);
    s.Echo(0.13, 0.28);
    s.Echo(0.29, 0.12);
}

// Gunshot: the same ingredients as the rifle, smaller and quicker, with no echo.
void CommandoShoot(Synth& s) {
    s.Noise(0.0, 0.05, {0.0004, 0.001, 0.006}, 9000.0, 5000.0, 1.3, 31);
    s.Noise(0.0, 0.22, {0.001, 0.004, 0.035}, 4500.0, 600.0, 0.9, 32, 2, 0.12);
    s.Tone(0.0, 0.2, 160.0, 65.0, {{1.0, 1.0}, {2.0, 0.3}}, {0.001, 0.004, 0.035}, 0.8, 0.08);
}

// Thud: a dropping low tone with a soft knock on top. Short, so it also loops as a rattle.
void Collision(Synth& s) {
    s.Tone(0.0, 0.18, 150.0, 60.0, {{1.0, 1.0}, {2.0, 0.45, 0.6}, {3.1, 0.2, 0.4}}, {0.001, 0.004, 0.04}, 1.0,
           0.06);
    s.Noise(0.0, 0.06, {0.0005, 0.002, 0.012}, 1800.0, 500.0, 0.7, 41, 2);
}

// Rattle of rounds: quick metallic clinks at uneven times, quiet at both ends so it loops.
void BulletCollection(Synth& s) {
    NoiseSource pick(51);
    const double times[] = {0.004, 0.055, 0.125, 0.17, 0.245, 0.3, 0.37};
    uint32_t seed = 52;
    for (double at : times) {
        const double f = 2700.0 + 900.0 * (0.5 + 0.5 * pick.Next());
        const double gain = 0.65 + 0.35 * (0.5 + 0.5 * pick.Next());
        s.Tone(at, 0.11, f, f, {{1.0, 1.0}, {1.52, 0.6, 0.8}, {2.41, 0.35, 0.6}}, {0.0008, 0.0, 0.018}, gain);
        s.BandNoise(at, 0.01, {0.0003, 0.0, 0.002}, 6000.0, 1.0, 0.5 * gain, seed++);
    }
}

// Hollow hit: drum-like modes of a wooden shell plus a resonant knock.
void Barrell(Synth& s) {
    s.Tone(0.0, 0.35, 168.0, 150.0, {{1.0, 1.0}, {1.59, 0.6, 0.7}, {2.14, 0.4, 0.5}, {2.65, 0.25, 0.4}},
           {0.001, 0.0, 0.09}, 1.0, 0.05);
    s.BandNoise(0.0, 0.2, {0.0005, 0.0, 0.035}, 420.0, 5.0, 0.9, 61);
    s.Noise(0.0, 0.03, {0.0003, 0.0, 0.005}, 4000.0, 2000.0, 0.5, 62);
}

// Heavy thud: lower and longer than the collision, with the crunch of the impact.
void Wall(Synth& s) {
    s.Tone(0.0, 0.45, 95.0, 38.0, {{1.0, 1.0}, {2.0, 0.5, 0.7}, {3.0, 0.25, 0.5}}, {0.001, 0.01, 0.1}, 1.0,
           0.12);
    s.Noise(0.0, 0.3, {0.0008, 0.005, 0.05}, 900.0, 250.0, 0.8, 71, 2);
    s.Noise(0.0, 0.04, {0.0003, 0.0, 0.008}, 3000.0, 1500.0, 0.4, 72);
}

// A grunt: a voice-like tone (harmonics shaped by the resonances of an "uh") that drops in
// pitch, after a short knock.
void Enemy(Synth& s) {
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
}

// Explosion: a crack, then a roar of noise that darkens as it fades, over a deep rumble.
void CarExplosion(Synth& s) {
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
}

// Unlock: a bright rising arpeggio ending on a held sparkle.
void OpenSkin(Synth& s) {
    const double notes[] = {523.25, 659.25, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i) {
        const double at = 0.07 * i;
        s.Tone(at, 0.7 - at, notes[i], notes[i],
               {{1.0, 1.0}, {2.0, 0.4, 0.7}, {3.0, 0.2, 0.5}, {4.2, 0.08, 0.3}},
               {0.004, 0.0, i == 3 ? 0.2 : 0.1}, i == 3 ? 1.0 : 0.8);
    }
    s.Tone(0.21, 0.49, 2093.0, 2093.0, {{1.0, 1.0}, {1.5, 0.4}}, {0.004, 0.0, 0.12}, 0.25);
}

// Pickup: a quick upward sweep.
void CollectCube(Synth& s) {
    s.Tone(0.0, 0.12, 700.0, 1500.0, {{1.0, 1.0}, {2.0, 0.3}, {3.0, 0.12}}, {0.003, 0.04, 0.03}, 1.0, 0.08);
}

// A recipe: the clip's name, its length in seconds, the peak it is scaled to, and the code that
// mixes it into a buffer of that length.
struct Recipe {
    const char* name;
    double seconds;
    double peak;
    void (*mix)(Synth&);
};

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {"gateEnterPositive", 0.55, 0.8, GateEnterPositive},
        {"gateEnterNegative", 0.45, 0.75, GateEnterNegative},
        {"money", 0.38, 0.75, Money},
        {"click", 0.06, 0.55, Click},
        {"sniperShoot", 0.7, 0.85, SniperShoot},
        {"commandoShoot", 0.22, 0.8, CommandoShoot},
        {"collision", 0.18, 0.8, Collision},
        {"bulletCollection", 0.5, 0.7, BulletCollection},
        {"barrell", 0.35, 0.8, Barrell},
        {"wall", 0.45, 0.85, Wall},
        {"enemy", 0.2, 0.8, Enemy},
        {"car_explosion", 0.8, 0.85, CarExplosion},
        {"openskin", 0.7, 0.8, OpenSkin},
        {"collect_cube", 0.12, 0.65, CollectCube},
    };
    return recipes;
}

}  // namespace

ClipRef SoundClip(std::string_view name) {
    // One clip per name for the whole process; its samples are mixed on first use.
    static std::mutex lock;
    static std::vector<ClipRef> clips(Recipes().size());
    const std::vector<Recipe>& recipes = Recipes();
    for (size_t i = 0; i < recipes.size(); ++i) {
        const Recipe& r = recipes[i];
        if (name != r.name) continue;
        std::lock_guard<std::mutex> guard(lock);
        if (!clips[i])
            clips[i] = std::make_shared<AudioClip>(r.name, Synth::kRate, Synth::SampleCount(r.seconds), [r] {
                Synth s(r.seconds);
                r.mix(s);
                return s.Finish(r.peak);
            });
        return clips[i];
    }
    return nullptr;
}

std::vector<std::string> SoundNames() {
    std::vector<std::string> names;
    for (const Recipe& r : Recipes()) names.emplace_back(r.name);
    return names;
}

void MixSounds(const std::function<bool()>& stopRequested) {
    for (const std::string& name : SoundNames()) {
        if (stopRequested()) return;
        SoundClip(name)->Samples();
    }
}

}  // namespace salvo
