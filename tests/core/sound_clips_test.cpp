#include "core/sound_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace salvo {
namespace {

double PeakOf(const AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak / 32768.0;
}

// Zero crossings a second over a stretch of the clip: a rough measure of its pitch.
double CrossingRate(const AudioClip& clip, double from, double to) {
    const size_t a = static_cast<size_t>(from * clip.sampleRate),
                 b = static_cast<size_t>(to * clip.sampleRate);
    int crossings = 0;
    const std::vector<int16_t>& samples = clip.Samples();
    for (size_t i = a + 1; i < b && i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    return crossings / (to - from);
}

TEST(Sounds, EveryNamedClipIsShortCleanAndCached) {
    const std::vector<std::string> expected = {
        "gateEnterPositive", "gateEnterNegative", "money",   "click", "sniperShoot", "commandoShoot",
        "collision",         "bulletCollection",  "barrell", "wall",  "enemy",       "car_explosion",
        "openskin",          "collect_cube"};
    std::vector<std::string> names = SoundNames();
    std::vector<std::string> sortedNames = names, sortedExpected = expected;
    std::sort(sortedNames.begin(), sortedNames.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sortedNames, sortedExpected);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ClipRef clip = SoundClip(name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(SoundClip(name), clip) << "made once and shared";
        EXPECT_EQ(clip->name, name);
        EXPECT_EQ(clip->sampleRate, 44100);
        EXPECT_GE(clip->Length(), 0.05f);
        EXPECT_LE(clip->Length(), 0.8f);
        const double peak = PeakOf(*clip);
        EXPECT_LT(peak, 0.95) << "too close to clipping";
        EXPECT_GT(peak, 0.25) << "too quiet to be heard among the others";
        // Starts and ends at silence: no click at either end, and loops join cleanly.
        EXPECT_LT(std::abs(clip->Samples().front()), 200);
        EXPECT_LT(std::abs(clip->Samples().back()), 200);
        EXPECT_EQ(clip->Samples().size(), clip->SampleCount()) << "the length was told right";
    }
    EXPECT_EQ(SoundClip("no such sound"), nullptr);
    EXPECT_EQ(SoundClip(""), nullptr);
}

TEST(Sounds, GainRisesAndLossFalls) {
    ClipRef gain = SoundClip("gateEnterPositive"), loss = SoundClip("gateEnterNegative");
    ASSERT_TRUE(gain && loss);
    EXPECT_GT(CrossingRate(*gain, 0.3, 0.5), 1.3 * CrossingRate(*gain, 0.0, 0.06));
    EXPECT_LT(CrossingRate(*loss, 0.33, 0.43), 0.6 * CrossingRate(*loss, 0.0, 0.06));
}

}  // namespace
}  // namespace salvo
