#include <gtest/gtest.h>

#include "core/ui_controller.h"
#include "gun/effects_controller.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "scenes/army_templates.h"
#include "scenes/ui_builders.h"

namespace salvo {
namespace {

TEST(EffectsTest, MoneyPaysAtOnceAndItsCoinsArriveByTens) {
    Engine engine;
    engine.Prefs().SetInt("TotalMoney", 500);
    RegisterArmyTemplates(engine, LevelRowTemplate{});
    Scene& scene = engine.ActiveScene();
    EffectsController* effects = nullptr;
    Entity* icon = nullptr;
    {
        Engine::BuildScope scope(engine);
        Entity& camera = scene.CreateEntity("Main Camera");
        camera.SetTag("MainCamera");
        camera.AddComponent<Camera>();
        Entity& canvas = ui::MakeCanvas(scene, "Canvas");
        auto& hud = canvas.AddComponent<UIController>();
        hud.canvas = canvas;
        icon = &ui::Box(scene, canvas, "MoneyIcon", {1, 1}, {-100, -100}, {60, 60});
        hud.moneyIcon = *icon;
        effects = &scene.CreateEntity("Effects").AddComponent<EffectsController>();
        effects->moneyUiBundlePrefab = kMoneyUiBundleTemplate;
    }
    engine.Frame(0.02);
    glm::vec3 world{0.0f, 0.0f, 10.0f};
    effects->PlayMoneyCollectionEffect(world);
    EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", 0), 502);

    Entity* bundle = engine.Find("Canvas/" + std::string(kMoneyUiBundleTemplate));
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(bundle->ChildCount(), 12);
    // The coins start around the collector's place on screen.
    glm::vec3 screen = Camera::Main()->WorldToScreenPoint(world);
    EXPECT_EQ(bundle->Position(), glm::vec3(screen.x, screen.y, 0.0f));
    for (int i = 0; i < 26; ++i) engine.Frame(0.02);  // 0.52 s
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bundle->Child(i)->ActiveSelf(), i >= 10) << i;
    for (int i = 0; i < 50; ++i) engine.Frame(0.02);  // 1.52 s
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(bundle->Child(i)->ActiveSelf()) << i;
    EXPECT_TRUE(bundle->ActiveSelf());  // the group stays on the canvas
    EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", 0), 502);
}

}  // namespace
}  // namespace salvo
