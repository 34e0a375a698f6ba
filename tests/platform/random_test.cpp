// The game's generator: the stream and every draw from it are fixed by our code, so a seed plays
// the same game in every build (the browser suite checks the same draws in the page).
#include "platform/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <map>
#include <numeric>
#include <vector>

namespace salvo {
namespace {

TEST(Random, TheFirstDrawsOfSeedOneAreTheseOnEveryPlatform) {
    Random random(1);
    const int ints[] = {528, 462, 930, 246, 384, 409, 628, 665, 848, 424};
    for (int want : ints) EXPECT_EQ(random.Range(0, 1000), want);
    const float floats[] = {0.591685116f, 0.973557055f, 0.969731092f,  0.470911145f, 0.191735506f,
                            0.970294297f, 0.934778631f, 0.0725049973f, 0.762803376f, 0.682415009f};
    for (float want : floats) EXPECT_EQ(random.Value(), want);
    EXPECT_EQ(random.Draws(), 20u);
    // Seeding again starts the stream over.
    random.Seed(1);
    EXPECT_EQ(random.Draws(), 0u);
    EXPECT_EQ(random.Bits(), 2469588189546311528ull);
}

TEST(Random, IntegerDrawsIncludeTheLowerBoundExcludeTheUpperAndAreEven) {
    struct Case {
        int min, max;
    };
    for (Case c : {Case{0, 6}, Case{-3, 2}, Case{INT_MIN, INT_MIN + 3}, Case{INT_MAX - 2, INT_MAX}}) {
        Random random(7);
        std::map<int, int> seen;
        const int span = static_cast<int>(static_cast<int64_t>(c.max) - c.min);
        const int draws = 6000 * span;
        for (int i = 0; i < draws; ++i) ++seen[random.Range(c.min, c.max)];
        ASSERT_EQ(seen.size(), static_cast<size_t>(span)) << c.min << ".." << c.max;
        EXPECT_EQ(seen.begin()->first, c.min);
        EXPECT_EQ(seen.rbegin()->first, c.max - 1);
        for (auto [value, count] : seen) EXPECT_NEAR(count, 6000, 400) << value;
    }
    // An empty range is its lower bound, and draws nothing.
    Random random(7);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(9, 3), 9);
    EXPECT_EQ(random.Draws(), 0u);
    // The widest range draws across it.
    int low = 0, high = 0;
    for (int i = 0; i < 1000; ++i) {
        int v = random.Range(INT_MIN, INT_MAX);
        low += v < 0;
        high += v >= 0;
    }
    EXPECT_NEAR(low, 500, 80);
    EXPECT_NEAR(high, 500, 80);
}

TEST(Random, AWideBoundRefusesTheWordsThatWouldBiasIt) {
    // 3 * 2^62: a quarter of all words would fold onto the lowest third of the range and make it
    // twice as likely (half the draws); refused, it gets its third.
    Random random(3);
    const uint64_t bound = 3 * (uint64_t{1} << 62);
    int lowest = 0;
    for (int i = 0; i < 3000; ++i) lowest += random.Below(bound) < (uint64_t{1} << 62);
    EXPECT_NEAR(lowest, 1000, 100);
    EXPECT_GT(random.Draws(), 3700u);
    EXPECT_EQ(random.Below(1), 0u);
    EXPECT_EQ(random.Below(0), 0u);
}

TEST(Random, FloatDrawsIncludeBothBounds) {
    struct Case {
        float min, max;
    };
    for (Case c : {Case{-0.4f, 0.4f}, Case{1e-8f, 1.0f}, Case{0.1f, 0.3f}, Case{-FLT_MAX, FLT_MAX}}) {
        EXPECT_EQ(Random::OnGrid(c.min, c.max, 0), c.min);
        EXPECT_EQ(Random::OnGrid(c.min, c.max, Random::kFloatSteps), c.max);
        EXPECT_LE(Random::OnGrid(c.min, c.max, Random::kFloatSteps - 1), c.max);
        Random random(11);
        for (int i = 0; i < 1000; ++i) {
            float v = random.Range(c.min, c.max);
            ASSERT_TRUE(v >= c.min && v <= c.max) << v;
        }
    }
    Random random(11);
    EXPECT_EQ(random.Range(2.0f, 2.0f), 2.0f);
    EXPECT_EQ(random.Range(3.0f, 1.0f), 3.0f);
}

TEST(Random, ShuffleMakesEveryOrderEquallyOften) {
    Random random(5);
    std::map<std::vector<int>, int> orders;
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> v{1, 2, 3};
        random.Shuffle(v.begin(), v.end());
        ++orders[v];
    }
    ASSERT_EQ(orders.size(), 6u);
    for (const auto& [order, count] : orders) EXPECT_NEAR(count, 1000, 150);
    // Nothing to shuffle draws nothing.
    std::vector<int> one{4};
    const uint64_t before = random.Draws();
    random.Shuffle(one.begin(), one.end());
    random.Shuffle(one.begin(), one.begin());
    EXPECT_EQ(random.Draws(), before);
}

}  // namespace
}  // namespace salvo
