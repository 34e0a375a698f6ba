// The ad service's treasure-box offer on the menu, as the window shows it: a small chest in a
// corner, clear of every button, that the player may tap or leave, and that never follows the
// player into a level.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ad_pacing.h"
#include "platform/simulated_ads.h"
#include "scenes/level_data.h"
#include "tests/frontend/front_fixture.h"

namespace salvo::testing {
namespace {

bool Overlap(const RectTransform& a, const RectTransform& b) {
    auto box = [](const RectTransform& r) {
        Rect out{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (glm::vec2 p : r.ScreenCorners()) out.min = glm::min(out.min, p), out.max = glm::max(out.max, p);
        return out;
    };
    Rect x = box(a), y = box(b);
    return x.min.x < y.max.x && y.min.x < x.max.x && x.min.y < y.max.y && y.min.y < x.max.y;
}

TEST(AdOffer, TheChestSitsClearOfTheMenusButtonsOpensItsVideoAndStaysOnTheMenu) {
    EngineServices services;
    services.ads = std::make_unique<SimulatedAdService>();
    Engine engine(std::move(services));
    RegisterGame(engine);
    auto& ads = static_cast<SimulatedAdService&>(engine.Ads());
    ads.Pacer().rules = ReadAdPacing(ContentDir() + "/ad_service.json", "ad_service.json");
    Open(engine, kMainScene);
    RunFor(engine, 30.1);  // the menu asks for its box ad after 30 s
    ASSERT_EQ(ads.Calls().Shown("treasure box"), 1u);
    Entity& chest = Must(engine, "AdOffer/Chest");
    EXPECT_FALSE(ads.CoversScreen());
    // Clear of every button of the menu, its panels' buttons included.
    for (Button* button : engine.FindComponents<Button>(true)) {
        if (&button->GetEntity() == &chest) continue;
        SCOPED_TRACE(button->GetEntity().Path());
        EXPECT_FALSE(Overlap(*chest.GetComponent<RectTransform>(), *button->GetComponent<RectTransform>()));
    }

    // Tapped: its video opens over the menu, and the menu stands still until it ends.
    chest.GetComponent<Button>()->Click();
    EXPECT_TRUE(ads.CoversScreen());
    EXPECT_EQ(ads.Calls().back().what, "treasure box video");
    const double time = engine.GetTime().time;
    for (int i = 0; i < 50; ++i) engine.Frame();  // the game's clocks stand: count frames
    EXPECT_EQ(engine.GetTime().time, time);
    ads.Close();

    // Left alone, the next chest goes with the menu, and the box ads asked for in a level are
    // not shown there.
    RunFor(engine, 90.0);
    ASSERT_TRUE(ads.OfferShowing());
    Must(engine, "Canvas/StartButton").GetComponent<Button>()->Click();
    RunFor(engine, 0.1);
    EXPECT_NE(engine.ActiveScene().Name(), "Main");
    EXPECT_FALSE(ads.OfferShowing());
    RunFor(engine, 90.0);
    ASSERT_GE(ads.Calls().Count("treasure box"), 3u);
    EXPECT_EQ(ads.Calls().back().what, "treasure box");
    EXPECT_EQ(ads.Calls().back().declined, "scene");
    EXPECT_FALSE(ads.OfferShowing());
}

}  // namespace
}  // namespace salvo::testing
