// The toast notification and the interstitial placement.
#include "AdEvent/notification.h"

#include <gtest/gtest.h>

#include <string>

#include "AdEvent/ad_event_utils.h"
#include "platform/ads.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/ui.h"
#include "scenes/game_scenes.h"

namespace salvo {
namespace {

// Drives the toast and the ad placement components through an engine that moves only when a test
// calls Frame(), then reads the entities, the log and the recorded ad calls. The fixture registers
// the game and loads the main scene before each of its tests, while the later tests use a bare
// engine. Notification::instance is shared static state: it must be null when a test begins, and
// the first Notify fills it.
constexpr double kFrame = Engine::kTick;

// The ticks `seconds` last.
void RunFor(Engine& engine, double seconds) {
    // The end tick is fixed once, before the loop, so the frames add up no rounding error. Game
    // ticks must advance for the loop to end.
    const int64_t end = engine.GetTime().gameTicks + engine.TicksFor(seconds);
    while (engine.GetTime().gameTicks < end) engine.Frame();
}

class NotificationTest : public ::testing::Test {
  protected:
    NotificationTest() {
        RegisterGame(engine);
        engine.LoadSceneNow(kMainScene);
    }
    Engine engine;

    // Dereferences the instance unchecked, so call it only after a successful Notify. This child
    // is what gets shown and hidden.
    Entity& Body() { return *Notification::instance->obj.Get(); }
};

TEST_F(NotificationTest, ShowsTheTextForItsSecondsOnTheDefaultBackground) {
    ASSERT_EQ(Notification::instance, nullptr);
    AdEventUtils::Notify("金币不足", 2.0f);
    Notification* n = Notification::instance;
    ASSERT_NE(n, nullptr);
    // Living in the persistent scene is what lets the same object answer again after the scene
    // load below.
    EXPECT_EQ(&n->GetEntity().GetScene(), &engine.PersistentScene());
    EXPECT_EQ(n->obj.Get(), n->GetEntity().Child(0));
    EXPECT_TRUE(Body().ActiveSelf());
    EXPECT_EQ(n->text->Text(), "金币不足");
    EXPECT_EQ(n->image->color, n->primaryColor);
    // Spawned at the origin, the toast's canvas still covers the screen.
    const glm::vec2 at = Body().GetComponent<RectTransform>()->ScreenCenter();
    EXPECT_NEAR(at.x, kScreenWidth / 2, 1.0f);
    EXPECT_GT(at.y, kScreenHeight / 2);
    EXPECT_LT(at.y, kScreenHeight);
    // The two runs bracket the 2 s limit: still shown at 1.9 s, hidden by 2.1 s.
    RunFor(engine, 1.9);
    EXPECT_TRUE(Body().ActiveSelf());
    RunFor(engine, 0.2);
    EXPECT_FALSE(Body().ActiveSelf());

    // One notification for the whole run, across scene loads.
    engine.LoadSceneNow(kFirstLevelScene);
    AdEventUtils::Notify("again", 1.0f);
    EXPECT_EQ(Notification::instance, n);
    EXPECT_EQ(engine.FindComponents<Notification>(true).size(), 1u);
    EXPECT_TRUE(Body().ActiveSelf());
}

TEST_F(NotificationTest, ALaterNoticeReplacesTheTextButTheEarlierOneStillEndsIt) {
    AdEventUtils::Notify("first", 2.0f);
    // Copied by value before the red notice recolours the image.
    const glm::vec4 primary = Notification::instance->primaryColor;
    RunFor(engine, 1.0);
    const glm::vec4 red{1, 0, 0, 1};
    AdEventUtils::Notify("second", red, 2.0f);
    EXPECT_EQ(Notification::instance->text->Text(), "second");
    EXPECT_EQ(Notification::instance->image->color, red);
    // The second notice, sent at 1 s, would last until 3 s by itself, yet the body is hidden at
    // 2.1 s.
    RunFor(engine, 1.1);  // the first notice's time is up
    EXPECT_FALSE(Body().ActiveSelf());
    RunFor(engine, 1.0);
    EXPECT_FALSE(Body().ActiveSelf());
    // The default background comes back with the next plain notice.
    AdEventUtils::Notify("third", 1.0f);
    EXPECT_EQ(Notification::instance->image->color, primary);
}

TEST(NotificationWithoutTemplate, WritesALogLineAndDoesNothingElse) {
    Engine engine;
    const size_t entities = engine.EntityCount();
    AdEventUtils::Notify("hello", 1.0f);
    AdEventUtils::Notify("hello", {1, 0, 0, 1}, 1.0f);
    EXPECT_EQ(Notification::instance, nullptr);
    EXPECT_EQ(engine.EntityCount(), entities);
    ASSERT_EQ(engine.GetLog().Lines().size(), 2u);
    EXPECT_NE(engine.GetLog().Lines().front().find("Notification"), std::string::npos);
    engine.Frame();
}

TEST(ShowAdSrc, AsksForAnInterstitialOnEachActivation) {
    Engine engine;
    Entity& e = engine.ActiveScene().CreateEntity("Placement");
    e.AddComponent<ShowAdSrc>();
    e.SetActive(false);
    e.SetActive(true);
    e.SetActive(false);
    e.SetActive(true);
    // Adding the component to an active entity counts as the first activation; the two
    // SetActive(true) calls make three.
    EXPECT_EQ(engine.Ads().Calls().Count("interstitial"), 3u);
    EXPECT_EQ(engine.Ads().Calls().size(), 3u);
    Entity& box = engine.ActiveScene().CreateEntity("Box");
    box.AddComponent<ShowBoxSrc>();
    box.AddComponent<AutoTester>();
    EXPECT_EQ(engine.Ads().Calls().size(), 3u);
    EXPECT_TRUE(box.GetComponent<AutoTester>()->模拟激励);
}

}  // namespace
}  // namespace salvo
