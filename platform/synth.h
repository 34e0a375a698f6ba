// A small synthesiser for the game's sounds: tones of sine partials, filtered noise and echoes
// mixed in a float buffer, then scaled and rounded to a mono 16-bit clip at 44.1 kHz.
//
// Noise is drawn from fixed seeds, so the same recipe makes the same clip on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/audio.h"

namespace salvo {

// A small deterministic noise source (xorshift32): the same seed gives the same values every run.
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
    double Level(double t) const;
};

// One sine partial of a tone: frequency ratio to the fundamental, amplitude, and how fast it dies
// relative to the tone's envelope (below 1 dies sooner, which makes struck sounds brighter at
// the start than at the end).
struct Partial {
    double ratio;
    double amp;
    double decayScale = 1.0;
};

// A float mixing buffer that sounds are built in, then scaled and turned into a clip.
class Synth {
  public:
    static constexpr int kRate = 44100;

    explicit Synth(double seconds);

    // Adds a tone made of sine partials over `length` seconds from `start`. The fundamental
    // glides from f0 to f1 in `glide` seconds (the whole length when glide is 0). The last few
    // milliseconds fade out so a tone cut short does not click.
    void Tone(double start, double length, double f0, double f1, std::initializer_list<Partial> partials,
              Envelope env, double gain, double glide = 0.0);

    // Adds white noise through a low-pass filter whose cutoff glides from c0 to c1 in `glide`
    // seconds (the whole length when 0). `poles` one-pole stages (1 to 4) make the slope
    // steeper. The filter's loss is made up so that `gain` sets a similar loudness at any cutoff.
    void Noise(double start, double length, Envelope env, double c0, double c1, double gain, uint32_t seed,
               int poles = 1, double glide = 0.0);

    // Adds white noise through a resonant band-pass at `centre` Hz (quality q): a ringing,
    // hollow colour for knocks and metal.
    void BandNoise(double start, double length, Envelope env, double centre, double q, double gain,
                   uint32_t seed);

    // Adds a delayed copy of everything so far: a single echo off a far wall.
    void Echo(double delay, double gain);

    // Scales the mix to the given peak (a fraction of full scale), fades both ends in and out so
    // the clip starts and ends at silence (which also lets it loop without a click) and rounds
    // it to 16-bit samples.
    std::vector<int16_t> Finish(double peak);
    // The same, as a clip.
    ClipRef Finish(std::string name, double peak);

    // The samples of a mix `seconds` long: what Finish gives, known before mixing.
    static size_t SampleCount(double seconds) { return Index(seconds); }

  private:
    static size_t Index(double seconds);
    static double TailFade(size_t i, size_t count);

    std::vector<double> _s;
};

}  // namespace salvo
