// Ad calls, rich-text markup and the debug log.
#include "AdEvent/ad_event_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/log.h"
#include "platform/loop.h"

namespace salvo {
namespace {

using Args = std::vector<std::string>;

// The expected digits follow from scaling a channel by 255, dropping the fraction and keeping the
// low eight bits, with no clamp to 0..1.
TEST(AdEventUtils, HexOfEachChannelsLowestByte) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        glm::vec4 color;
        const char* hex;
    };
    // Worked by hand: 510 is 0x1FE, which leaves FE, and -25 ends in E7 in two's complement. NaN
    // counts as 0. The infinities become the largest and smallest 32-bit integers, whose low bytes
    // are FF and 00. In the last row 254.7 and 1.02 show truncation.
    const Case cases[] = {
        {{0, 1, 1, 1}, "00FFFFFF"},
        {{1, 0, 0, 1}, "FF0000FF"},
        {{0.5f, 0.5f, 0.5f, 0.5f}, "7F7F7F7F"},  // 127.5 truncates to 127
        {{2.0f, 0, 0, 0}, "FE000000"},           // 510 keeps its lowest byte
        {{-0.1f, 0, 0, 0}, "E7000000"},          // -25 keeps its lowest byte
        {{nan, 1, nan, 1}, "00FF00FF"},
        {{inf, -inf, 1e30f, -1e30f}, "FF00FF00"},  // held to the 32-bit range first
        {{0.999f, 0.004f, 0.2f, 0.8f}, "FE0133CC"},
    };
    for (const Case& c : cases) EXPECT_EQ(AdEventUtils::ToHexString(c.color), c.hex) << c.hex;
}

// The text and the size go in unchecked: an empty text still gets its pair of tags, non-ASCII text
// passes through unchanged, and a negative size is written as it is.
TEST(AdEventUtils, ColourAndSizeTags) {
    EXPECT_EQ(AdEventUtils::SetColor("abc", {1, 0, 0, 1}), "<color=#FF0000FF>abc</color>");
    EXPECT_EQ(AdEventUtils::SetColor("", {0, 1, 1, 1}), "<color=#00FFFFFF></color>");
    EXPECT_EQ(AdEventUtils::SetSize("abc", 40), "<size=40>abc</size>");
    EXPECT_EQ(AdEventUtils::SetSize("任务", -3), "<size=-3>任务</size>");
}

TEST(AdEventUtils, AdRequestsCarryTheirArguments) {
    Engine engine;
    AdEventUtils::ShowInterstitialAd("menu");
    AdEventUtils::BaoXiang();
    AdEventUtils::BaoXiangReward();
    AdEventUtils::BaoXiangReward({});
    AdEventUtils::BaoXiangReward({"k", "v"});
    const auto& calls = engine.Ads().Calls();
    // An ASSERT, because the lines below index up to calls[4].
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].what, "interstitial");
    EXPECT_EQ(calls[0].args, Args{"menu"});
    EXPECT_EQ(calls[1].what, "treasure box");
    EXPECT_EQ(calls[1].args, Args{});
    // Entries 2 and 3 come from the call without arguments and the one with an empty list; both
    // must be recorded alike.
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(calls[i].what, "rewarded video");
        EXPECT_EQ(calls[i].args, Args{""}) << "a reward always has a key, if an empty one";
    }
    EXPECT_EQ(calls[4].args, (Args{"k", "v"}));
}

TEST(AdEventUtils, LogWritesTheValueAndHandsItBack) {
    Engine engine;
    EXPECT_EQ(AdEventUtils::Log(42), 42);
    EXPECT_EQ(AdEventUtils::Log(std::string("<color=#00FFFFFF>x</color>")), "<color=#00FFFFFF>x</color>");
    // Last(2) gives the lines oldest first, and the markup is stored in the log unchanged.
    EXPECT_EQ(engine.GetLog().Last(2), (std::vector<std::string>{"42", "<color=#00FFFFFF>x</color>"}));
}

}  // namespace
}  // namespace salvo
