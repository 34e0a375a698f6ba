// Ad pacing and the tap-to-fill treasure box.
#include "AdEvent/treasure_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "AdEvent/treasure_box_manager.h"
#include "platform/ads.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {
namespace {

// Runs two ad features frame by frame and judges them by the calls the engine's ad service
// records. The first fixture configures timed boxes and notes the game time at which each request
// appears, so tests compare whole seconds. The second builds an inactive panel with a slider and
// plays taps against the bar's steady drain. In both, nothing happens between frames except what
// the test itself calls, so the number of frames run is the clock.
constexpr double kFrame = Engine::kTick;

// Game times (to the frame) of every request of a kind.
std::vector<int> RequestSeconds(const std::vector<double>& at) {
    std::vector<int> whole;
    // Adding 0.5 before truncating rounds to the nearest second, so a request seen a frame late,
    // at 5.02, still gives 5. This holds for times of zero or more.
    for (double t : at) whole.push_back(static_cast<int>(t + 0.5));
    return whole;
}

class TreasureBoxTest : public ::testing::Test {
  protected:
    Engine engine;
    // Both lists grow across successive Watch calls and are not cleared between them.
    std::vector<double> boxes, interstitials;

    TreasureBox& Make(bool boxOn, int boxFirst, int boxRepeat, bool adOn, int adFirst, int adRepeat) {
        // The scope stays open until the return, so every field is set before it closes.
        Engine::BuildScope scope(engine);
        auto& box = engine.ActiveScene().CreateEntity("TreasureBox").AddComponent<TreasureBox>();
        box.boxEnabled = boxOn;
        box.boxFirstTime = boxFirst;
        box.boxRepeatTime = boxRepeat;
        box.adEnabled = adOn;
        box.adFirstTime = adFirst;
        box.adRepeatTime = adRepeat;
        return box;
    }
    // Runs to `time`, noting when each request came.
    void Watch(double time) {
        // Starts from the calls already recorded: a request made before this Watch began is not
        // noted.
        size_t seen = engine.Ads().Calls().size();
        // An absolute game time, not a duration: Watch(2.0) followed by Watch(10.5) stops at 10.5
        // s.
        const int64_t until = engine.TicksFor(time);
        while (engine.GetTime().gameTicks < until) {
            engine.Frame();
            const auto& calls = engine.Ads().Calls();
            // One frame may bring several calls; each is visited once and gets that frame's time.
            for (; seen < calls.size(); ++seen) {
                if (calls[seen].what == "treasure box") boxes.push_back(engine.GetTime().time);
                if (calls[seen].what == "interstitial") interstitials.push_back(engine.GetTime().time);
                // The box's own offer takes no argument; its interstitial names the menu's placement.
                EXPECT_EQ(calls[seen].args, calls[seen].what == "interstitial"
                                                ? std::vector<std::string>{"menu"}
                                                : std::vector<std::string>{});
            }
        }
    }
};

TEST_F(TreasureBoxTest, TimersRequestAtTheirFirstTimeAndThenEveryRepeat) {
    Make(false, 1, 1, true, 5, 10);
    Watch(36.0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(RequestSeconds(interstitials), (std::vector<int>{5, 15, 25, 35}));
}

TEST_F(TreasureBoxTest, ARepeatOfZeroOrLessFiresOnceAndANegativeFirstTimeCountsAsZero) {
    Make(true, -3, 0, true, 2, -4);
    Watch(20.0);
    EXPECT_EQ(RequestSeconds(boxes), (std::vector<int>{0}));
    EXPECT_EQ(RequestSeconds(interstitials), (std::vector<int>{2}));
}

TEST_F(TreasureBoxTest, TheFirstSurvivesLoadsAndALaterOneRunsItsOwnTimers) {
    engine.Build().Add("A", [](Scene&) {});
    engine.Build().Add("B", [](Scene&) {});
    engine.LoadSceneNow(0);
    TreasureBox& first = Make(true, 1, 4, false, 0, 0);
    EXPECT_EQ(TreasureBox::Instance, &first);
    EXPECT_EQ(&first.GetEntity().GetScene(), &engine.PersistentScene());
    Watch(2.0);
    engine.LoadScene(1);
    engine.Frame();
    TreasureBox& second = Make(true, 2, 4, false, 0, 0);
    EXPECT_EQ(TreasureBox::Instance, &first);
    EXPECT_EQ(&second.GetEntity().GetScene(), &engine.ActiveScene());
    // Stops before the next requests, due at about 12 s for the second box and 13 s for the first.
    Watch(10.5);
    // The first at 1, 5, 9; the second from its start at about 2 s: 4, 8.
    EXPECT_EQ(RequestSeconds(boxes), (std::vector<int>{1, 4, 5, 8, 9}));
}

class BoxPanelTest : public ::testing::Test {
  protected:
    Engine engine;
    Entity* panel = nullptr;
    TreasureBoxManager* box = nullptr;
    Slider* slider = nullptr;

    BoxPanelTest() {
        Engine::BuildScope scope(engine);
        panel = &engine.ActiveScene().CreateEntity("BoxPanel");
        Entity& bar = engine.ActiveScene().CreateEntity("Bar", panel);
        slider = &bar.AddComponent<Slider>();
        box = &panel->AddComponent<TreasureBoxManager>();
        box->BoxSlider = slider;
        box->MaxValue = 10.0f;
        // Left inactive so that each test chooses when the panel opens, with slider and maximum
        // already in place.
        panel->SetActive(false);
    }
    size_t Rewards() { return engine.Ads().Calls().Count("rewarded video"); }
};

TEST_F(BoxPanelTest, FiveQuickTapsOpenTheBoxWithTheEmptyKey) {
    panel->SetActive(true);
    engine.Frame();
    EXPECT_FLOAT_EQ(slider->maxValue, 10.0f);
    // No frame runs between the taps, so nothing drains and the bar gets to 5, which opens the box
    // although its maximum is 10.
    for (int i = 0; i < 5; ++i) box->OnClickOpenBox();
    engine.Frame();
    EXPECT_TRUE(box->IsFinish);
    EXPECT_FALSE(panel->ActiveSelf());
    // Must be an ASSERT, because back() on an empty call list is undefined.
    ASSERT_EQ(Rewards(), 1u);
    EXPECT_EQ(engine.Ads().Calls().back().args, std::vector<std::string>{""});
    // Opened again, it starts from an empty bar.
    panel->SetActive(true);
    EXPECT_FALSE(box->IsFinish);
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
}

TEST_F(BoxPanelTest, SlowTapsLoseTwoASecondAndAnUntappedBoxNeverOpens) {
    panel->SetActive(true);
    engine.Frame();
    // A tap every half second adds 1 and loses 1 in between: the bar never reaches 5.
    for (int i = 0; i < 20; ++i) {
        box->OnClickOpenBox();
        // Thirty ticks are half a second, which at 2 a second drains the 1 just added.
        for (int f = 0; f < 30; ++f) engine.Frame();
    }
    EXPECT_FALSE(box->IsFinish);
    EXPECT_LT(slider->Value(), 1.0f);
    // Four taps, then a second without: 4 − 2.
    for (int i = 0; i < 4; ++i) box->OnClickOpenBox();
    engine.Frame();
    // Sampled after the frame, so the drop is measured from the real level, whatever the slow taps
    // left behind. One frame drains about 0.033, within the 0.05 tolerance.
    float full = slider->Value();
    for (int f = 0; f < 60; ++f) engine.Frame();
    EXPECT_NEAR(slider->Value(), full - 2.0f, 0.05f);
    // Ten seconds could drain 20, twice the maximum, so the exact zero shows that the bar stops
    // there instead of going negative.
    for (int f = 0; f < 600; ++f) engine.Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
    EXPECT_EQ(Rewards(), 0u);
    EXPECT_TRUE(panel->ActiveSelf());
}

}  // namespace
}  // namespace salvo
