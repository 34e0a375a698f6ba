/*
 * Checks the two collection effects that show icons on the canvas: coins for money and bullet
 * icons at the finish. Each test builds a canvas with a UIController, gives an EffectsController
 * the name of a registered template, runs one frame, then starts the effect and steps the engine
 * by a counted number of frames. With sixty ticks a second, those counts stand for times. The
 * money test compares the saved total with the coins still showing, while the bullet test counts
 * groups tick by tick and later asks whether they still exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/ui_controller.h"
#include "gun/effects_controller.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "scenes/army_templates.h"
#include "scenes/gun_templates.h"
#include "scenes/level_data.h"
#include "scenes/ui_builders.h"

namespace salvo {
namespace {

// The saved total goes from 500 to 502 before a single frame follows the call, and is still 502
// once the coins are gone. The coins are only for show, so their landing must not pay again.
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
    engine.Frame();
    glm::vec3 world{0.0f, 0.0f, 10.0f};
    effects->PlayMoneyCollectionEffect(world);
    EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", 0), 502);

    Entity* bundle = engine.Find("Canvas/" + std::string(kMoneyUiBundleTemplate));
    ASSERT_NE(bundle, nullptr);
    ASSERT_EQ(bundle->ChildCount(), 12);
    // The coins start around the collector's place on screen.
    glm::vec3 screen = Camera::Main()->WorldToScreenPoint(world);
    EXPECT_EQ(bundle->Position(), glm::vec3(screen.x, screen.y, 0.0f));
    // After 31 ticks coins 0 to 9 are off and coins 10 and 11 still show. The next 61 ticks, 92 in
    // all, bring in those last two.
    for (int i = 0; i < 31; ++i) engine.Frame();  // 0.52 s
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bundle->Child(i)->ActiveSelf(), i >= 10) << i;
    for (int i = 0; i < 61; ++i) engine.Frame();  // 1.52 s
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(bundle->Child(i)->ActiveSelf()) << i;
    EXPECT_TRUE(bundle->ActiveSelf());  // the group stays on the canvas
    EXPECT_EQ(engine.Prefs().GetInt("TotalMoney", 0), 502);
}

// The finish's stream: one group of bullet icons every two ticks (a 0.02 s wait ends on the second
// tick after it began), fifty in all, and every group stays on the canvas, its icons off once they
// land, until the scene ends.
TEST(EffectsTest, BulletIconGroupsComeEveryTwoTicksAndStayUntilTheSceneEnds) {
    Engine engine;
    RegisterGunTemplates(engine, LevelGun{});
    Scene& scene = engine.ActiveScene();
    EffectsController* effects = nullptr;
    Entity* canvas = nullptr;
    {
        Engine::BuildScope scope(engine);
        canvas = &ui::MakeCanvas(scene, "Canvas");
        auto& hud = canvas->AddComponent<UIController>();
        hud.canvas = *canvas;
        Entity& bulletIcon = ui::Box(scene, *canvas, "BulletIcon", {0, 1}, {100, -100}, {60, 60});
        effects = &scene.CreateEntity("Effects").AddComponent<EffectsController>();
        effects->bulletBundlePrefab = kBulletUiBundleTemplate;
        effects->bulletIcon = bulletIcon;
    }
    engine.Frame();
    auto groups = [&] {
        std::vector<Ref<Entity>> found;
        // Only direct children with the template's name count, which leaves out the BulletIcon box
        // on the same canvas.
        for (Entity* child : canvas->Children())
            if (child->Name() == kBulletUiBundleTemplate) found.push_back(child->Handle());
        return found;
    };
    effects->StartRoutine(effects->PlayBulletsCollectionEffect(12));
    // The check comes before the frame, so the first group must exist as soon as the routine
    // starts. Ticks 0 and 1 expect one group, tick 2 expects two and tick 98 reaches fifty; the
    // ticks after that would show a fifty-first.
    for (int tick = 0; tick < 110; ++tick) {
        EXPECT_EQ(groups().size(), std::min<size_t>(static_cast<size_t>(tick / 2 + 1), 50))
            << "tick " << tick;
        engine.Frame();
    }
    // These handles turn false if their entity is freed, so the loop below can tell a freed group
    // from one whose icons are merely off.
    std::vector<Ref<Entity>> spawned = groups();
    ASSERT_EQ(spawned.size(), 50u);
    for (int i = 0; i < 600; ++i) engine.Frame();  // ten seconds on: every icon has landed
    for (const Ref<Entity>& group : spawned) {
        ASSERT_TRUE(group) << "a group was freed before the scene ended";
        EXPECT_TRUE(group->ActiveSelf());
        for (Entity* icon : group->Children()) EXPECT_FALSE(icon->ActiveSelf());
    }
}

}  // namespace
}  // namespace salvo
