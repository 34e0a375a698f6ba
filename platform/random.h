// The game's one seeded random generator, so that a run can be replayed with the same seed, on
// any platform: the stream is std::mt19937_64's (the standard fixes its every output), and every
// draw made from it here is our own code. The standard library's distributions and shuffles are
// each library's own algorithm, so two builds would turn one stream into different numbers: do
// not apply them to this generator.
#pragma once

#include <cstdint>
#include <iterator>
#include <random>
#include <utility>

namespace salvo {

class Random {
  public:
    explicit Random(uint64_t seed = 1) : _engine(seed) {}
    void Seed(uint64_t seed) {
        _engine.seed(seed);
        _draws = 0;
    }
    // The next 64 bits of the stream.
    uint64_t Bits() {
        ++_draws;
        return _engine();
    }
    // An integer from 0 to bound - 1, each equally likely; 0 when bound is 0.
    uint64_t Below(uint64_t bound);
    // An integer from minInclusive to maxExclusive - 1; minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive);
    // A float from min to max, both included, on a grid of 2^24 steps; min when max <= min.
    float Range(float minInclusive, float maxInclusive);
    // A float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    // Puts the elements in a random order, each order equally likely (Fisher and Yates).
    template <class It>
    void Shuffle(It first, It last) {
        using std::swap;
        for (auto n = static_cast<uint64_t>(std::distance(first, last)); n > 1; --n)
            swap(first[static_cast<std::ptrdiff_t>(n - 1)], first[static_cast<std::ptrdiff_t>(Below(n))]);
    }
    // Point `step` of the grid from min to max that float draws take (0 is min, kFloatSteps max).
    static constexpr uint64_t kFloatSteps = uint64_t{1} << 24;
    static float OnGrid(float minInclusive, float maxInclusive, uint64_t step);
    // How many 64-bit words have been drawn since the seed: the generator's place in its stream.
    uint64_t Draws() const { return _draws; }

  private:
    std::mt19937_64 _engine;
    uint64_t _draws = 0;
};

// Draws from the running engine's generator.
int RandomRange(int minInclusive, int maxExclusive);
float RandomRange(float minInclusive, float maxInclusive);

}  // namespace salvo
