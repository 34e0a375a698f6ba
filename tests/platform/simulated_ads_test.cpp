// The window's stand-in for the ad service: what it shows, and when a rewarded video pays out.
#include "platform/simulated_ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {
namespace {

// Runs an engine whose ad service is the simulated one and checks what the player would see and be
// paid. Requests go to the service, frames carry time forward, and the results are read from the
// overlay or offer entities in the persistent scene, from the collected reward messages and from
// the service's record of calls. Button presses go through the engine's pointer input, as a
// player's would.
class SimulatedAdsTest : public ::testing::Test {
  protected:
    SimulatedAdsTest() : engine(Services()), ads(static_cast<SimulatedAdService&>(engine.Ads())) {
        ads.Rewards().Subscribe("key-1", [this](const std::string& m) { rewards.push_back(m); });
    }
    // Static because it runs in the constructor's initializer list, before any member exists. The
    // service is moved into the engine, which is why the fixture gets it back as a reference from
    // the engine; the cast holds because this is the type put in here.
    static EngineServices Services() {
        EngineServices s;
        auto ads = std::make_unique<SimulatedAdService>();
        ads->texts.close = "Close";
        ads->texts.privacyTitle = "Privacy";
        ads->texts.privacyBody = "What we keep";
        s.ads = std::move(ads);
        return s;
    }
    // The ticks `seconds` last.
    void Run(double seconds) {
        for (int64_t n = engine.TicksFor(seconds); n > 0; --n) engine.Frame();
    }
    Entity* Overlay() { return engine.PersistentScene().Find("AdOverlay"); }

    // Declared before `ads`, which is bound to a service this engine hands out: members are
    // initialized in declaration order.
    Engine engine;
    SimulatedAdService& ads;
    std::vector<std::string> rewards;
};

TEST_F(SimulatedAdsTest, ARewardedVideoWatchedToTheEndPaysOnceAndCloses) {
    ads.Request(AdKind::RewardedVideo, {"key-1"});
    engine.Frame();
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(ads.Showing());
    // Stops 0.1 s short of the end, where nothing may be paid yet; the next 0.2 s carry it past
    // the end.
    Run(ads.rewardedSeconds - 0.1);
    EXPECT_TRUE(rewards.empty());
    Run(0.2);
    EXPECT_EQ(rewards, std::vector<std::string>{"key-1"});
    Run(0.1);
    EXPECT_FALSE(ads.Showing());
    EXPECT_EQ(Overlay(), nullptr);
    // Another full video's length, to catch a second payment that comes late.
    Run(ads.rewardedSeconds);
    EXPECT_EQ(rewards.size(), 1u);
}

TEST_F(SimulatedAdsTest, ARewardedVideoClosedEarlyPaysNothing) {
    ads.Request(AdKind::RewardedVideo, {"key-1"});
    Run(1.0);
    Entity* close = Overlay()->Find("Card/Close");
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->ActiveSelf()) << "the close button comes after a few seconds";
    // The countdown shows the whole seconds left: 8 s from the request, one has passed.
    EXPECT_EQ(Overlay()->Find("Card/Countdown")->GetComponent<Label>()->Text(), "7");
    // One tick more leaves a little under 7 s, and the label must still read 7: part of a second
    // counts as a whole one.
    engine.Frame();
    EXPECT_EQ(Overlay()->Find("Card/Countdown")->GetComponent<Label>()->Text(), "7");
    // Over a second has passed already, so this wait ends well after the button is due. The entity
    // found earlier is the one switched on.
    Run(ads.closeButtonSeconds);
    ASSERT_TRUE(close->ActiveInHierarchy());
    // The close button, pressed and released over it.
    glm::vec2 at = close->GetComponent<RectTransform>()->ScreenCenter();
    engine.GetInput().PointerDown(at);
    engine.Frame();
    engine.GetInput().PointerUp(at);
    engine.Frame();
    EXPECT_FALSE(ads.Showing());
    // Runs past the time the video would have ended, so a reward still pending after the close
    // would show up.
    Run(ads.rewardedSeconds);
    EXPECT_TRUE(rewards.empty());
}

TEST_F(SimulatedAdsTest, InterstitialsAndPagesAreShownAndRecorded) {
    ads.Request(AdKind::Interstitial, {});
    // Showing is already true before any frame has run.
    EXPECT_TRUE(ads.Showing());
    // Nobody closes the interstitial here; it goes by itself once its time is up.
    Run(ads.interstitialSeconds + 0.1);
    EXPECT_FALSE(ads.Showing());

    ads.OpenPrivacyPolicy();
    engine.Frame();
    ASSERT_NE(Overlay(), nullptr);
    // Written in the words it was given.
    EXPECT_EQ(Overlay()->Find("Card/Title")->GetComponent<Label>()->Text(), "Privacy");
    EXPECT_EQ(Overlay()->Find("Card/Body")->GetComponent<Label>()->Text(), "What we keep");
    EXPECT_EQ(Overlay()->Find("Card/Close/Text")->GetComponent<Label>()->Text(), "Close");
    Run(5.0);
    EXPECT_TRUE(ads.Showing()) << "a page stays until it is closed";
    ads.Close();
    engine.Frame();
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(ads.Calls().Count("interstitial"), 1u);
    EXPECT_EQ(ads.Calls().Count("privacy policy"), 1u);
}

TEST_F(SimulatedAdsTest, TheTreasureBoxOfferIsASmallChestOnlyWhereItMayBe) {
    // Main is added first, so it is the scene that index 0 loads below, and the only one whose
    // name the offer's rule lists.
    engine.Build().Add("Main", nullptr);
    engine.Build().Add("Level1", nullptr);
    ads.Pacer().rules.treasureBoxScenes = {"Main"};
    engine.LoadSceneNow(0);
    ads.Request(AdKind::TreasureBox, {});
    engine.Frame();
    Entity* chest = engine.PersistentScene().Find("AdOffer/Chest");
    ASSERT_NE(chest, nullptr);
    EXPECT_FALSE(ads.CoversScreen()) << "the game goes on beside the offer";
    glm::vec2 size = chest->GetComponent<RectTransform>()->Size();
    // The chest may take up at most a fiftieth of the screen's area.
    EXPECT_LE(size.x * size.y, 0.02f * kScreenWidth * kScreenHeight);

    // Tapped: the chest goes and its video opens, with the empty key, over the game.
    glm::vec2 at = chest->GetComponent<RectTransform>()->ScreenCenter();
    engine.GetInput().PointerDown(at);
    engine.Frame();
    engine.GetInput().PointerUp(at);
    engine.Frame();
    EXPECT_FALSE(ads.OfferShowing());
    EXPECT_TRUE(ads.CoversScreen());
    EXPECT_EQ(ads.Calls().back().what, "treasure box video");
    EXPECT_EQ(ads.Calls().back().args, std::vector<std::string>{""});
    // Ends the video, so the next request starts with nothing covering the screen.
    ads.Close();

    // Left alone, the chest goes when a scene it may not be in opens, and is not shown there.
    ads.Request(AdKind::TreasureBox, {});
    EXPECT_TRUE(ads.OfferShowing());
    engine.LoadScene("Level1");
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(ads.OfferShowing());
    // Asked for again in Level1, the offer is refused at once, yet the request is still recorded,
    // with the reason it was declined.
    ads.Request(AdKind::TreasureBox, {});
    EXPECT_FALSE(ads.OfferShowing());
    EXPECT_EQ(ads.Calls().back().declined, "scene");
}

}  // namespace
}  // namespace salvo
