/*
 * Checks the sound clips that the game looks up by name. One test compares the list of names with
 * the expected one, then fetches each clip and holds its length, loudness, ends and sample count
 * to fixed limits. The other compares an early and a late stretch of the two gate sounds, to hear
 * one rise and the other fall.
 */
#include "core/sound_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/clip_measures.h"

namespace salvo {
namespace {

TEST(Sounds, EveryNamedClipIsShortCleanAndCached) {
    const std::vector<std::string> expected = {
        "gateEnterPositive", "gateEnterNegative", "money",   "click", "sniperShoot", "commandoShoot",
        "collision",         "bulletCollection",  "barrell", "wall",  "enemy",       "car_explosion",
        "openskin",          "collect_cube"};
    std::vector<std::string> names = SoundNames();
    std::vector<std::string> sortedNames = names, sortedExpected = expected;
    std::sort(sortedNames.begin(), sortedNames.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    // Both lists are sorted, so their order is free, but a missing, extra or doubled name fails.
    EXPECT_EQ(sortedNames, sortedExpected);

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ClipRef clip = SoundClip(name);
        ASSERT_NE(clip, nullptr);
        // Compares the references themselves: a second lookup must give the same clip, not an
        // equal copy.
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
    // Only the ratio of late to early crossings counts, so the clips may change pitch as a whole.
    EXPECT_GT(CrossingRate(*gain, 0.3, 0.5), 1.3 * CrossingRate(*gain, 0.0, 0.06));
    EXPECT_LT(CrossingRate(*loss, 0.33, 0.43), 0.6 * CrossingRate(*loss, 0.0, 0.06));
}

}  // namespace
}  // namespace salvo
