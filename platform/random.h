// The game's one seeded random generator, so that a run can be replayed with the same seed.
#pragma once

#include <cstdint>
#include <random>

namespace salvo {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : _engine(seed) {}
    void Seed(uint64_t seed) { _engine.seed(seed); }
    // An integer from minInclusive to maxExclusive - 1; minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float from min to max, both included.
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    std::mt19937_64& Generator() { return _engine; }

  private:
    std::mt19937_64 _engine;
};

// Draws from the running engine's generator.
int RandomRange(int minInclusive, int maxExclusive);
float RandomRange(float minInclusive, float maxInclusive);

}  // namespace salvo
