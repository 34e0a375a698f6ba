#include "platform/gl/render_scale.h"

#include <gtest/gtest.h>

#include <functional>

namespace salvo {
namespace {

constexpr double kPaced = 1000.0 / 60.0;  // frames at a 60 Hz display's pace

// A GPU slow at its pixels: its frames take longer the more of the resolution the world is drawn at.
double FillBound(float scale) {
    return 10.0 + 60.0 * static_cast<double>(scale * scale);
}

// Feeds `frames` frames, each as long as `ms` says at the scale of the moment; returns the scale.
float Feed(RenderScale& scale, int frames, const std::function<double(float)>& ms) {
    float s = scale.Scale();
    for (int i = 0; i < frames; ++i) s = scale.Update(ms(s));
    return s;
}
float Feed(RenderScale& scale, int frames, double ms) {
    return Feed(scale, frames, [ms](float) { return ms; });
}

TEST(RenderScale, DropsAStepAtATimeWhileFramesRunLongAndNoLowerThanHalf) {
    RenderScale scale;
    EXPECT_FLOAT_EQ(scale.Scale(), 1.0f);
    EXPECT_FLOAT_EQ(Feed(scale, RenderScale::kSettleFrames - 1, FillBound), 1.0f)
        << "a few frames decide nothing";
    EXPECT_FLOAT_EQ(Feed(scale, 1, FillBound), 0.9f);
    EXPECT_FLOAT_EQ(Feed(scale, RenderScale::kSettleFrames, FillBound), 0.8f) << "one step, then it settles";
    EXPECT_FLOAT_EQ(Feed(scale, 1000, [](float s) { return 40.0 + 10.0 * s; }), 0.8f)
        << "a step that does not shorten the frames is taken back";
    EXPECT_TRUE(scale.LongAtAnyScale());
    RenderScale slow;
    EXPECT_FLOAT_EQ(Feed(slow, 1000, [](float s) { return 200.0 * s * s; }), RenderScale::kLowest);
    EXPECT_TRUE(slow.LongAtAnyScale()) << "long even at the coarsest";
}

// Frames at the display's pace until the scale goes up a step (its mean of the frames takes a few
// to come down first); -1 when it does not within 10,000.
int FramesUntilUp(RenderScale& scale) {
    const float before = scale.Scale();
    for (int i = 1; i <= 10000; ++i)
        if (scale.Update(kPaced) > before + 0.01f) return i;
    return -1;
}

TEST(RenderScale, ComesBackWhenFramesKeepThePaceAndWaitsLongerAfterAStepThatFailed) {
    RenderScale scale;
    Feed(scale, 1000, [](float s) { return 200.0 * s * s; });
    ASSERT_FLOAT_EQ(scale.Scale(), 0.5f);
    const int first = FramesUntilUp(scale);
    EXPECT_GE(first, RenderScale::kFirstProbeFrames);
    EXPECT_LE(first, RenderScale::kFirstProbeFrames + 30);
    EXPECT_FLOAT_EQ(scale.Scale(), 0.6f);
    // That step makes the frames long again: back down, and the next try waits twice as long.
    EXPECT_FLOAT_EQ(Feed(scale, RenderScale::kSettleFrames + 10, [](float s) { return 200.0 * s * s; }),
                    0.5f);
    EXPECT_GE(FramesUntilUp(scale), 2 * RenderScale::kFirstProbeFrames);
    // Steps that hold are followed by the next at the first wait, up to full resolution.
    EXPECT_LE(FramesUntilUp(scale), 2 * RenderScale::kFirstProbeFrames);
    EXPECT_FLOAT_EQ(Feed(scale, 10 * RenderScale::kFirstProbeFrames, kPaced), 1.0f);
}

TEST(RenderScale, FramesLongWhateverTheScaleKeepTheFullPicture) {
    RenderScale scale;
    EXPECT_FLOAT_EQ(Feed(scale, RenderScale::kSettleFrames, 45.0), 0.9f) << "a step is tried";
    EXPECT_FLOAT_EQ(Feed(scale, RenderScale::kSettleFrames, 45.0), 1.0f) << "and taken back";
    EXPECT_FLOAT_EQ(Feed(scale, RenderScale::kLongestProbeFrames - 100, 45.0), 1.0f)
        << "not tried again soon";
}

TEST(RenderScale, AStallAmongPacedFramesLeavesTheScaleAlone) {
    RenderScale scale;
    Feed(scale, 300, kPaced);
    Feed(scale, 1, 2000.0);  // a scene loading
    EXPECT_FLOAT_EQ(Feed(scale, 300, kPaced), 1.0f);
    EXPECT_FLOAT_EQ(scale.Update(0.0), 1.0f) << "no time, no change";
    EXPECT_FALSE(scale.LongAtAnyScale());
}

}  // namespace
}  // namespace salvo
