// Physics steps on the tick: the pistol runner's player, the bullets its pistols fire and a
// pillar's falling prize move in every tick, each tick by the step its speed gives (no tick
// where a body stands still while the others go on).
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "gun/bullet_element.h"
#include "gun/pillar_element.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "runner/bullets.h"
#include "runner/player.h"
#include "scenes/game_scenes.h"
#include "scenes/gun_templates.h"

namespace salvo {
namespace {

TEST(MotionOnTheTick, TheRunnerItsBulletsAndAFallingPrizeMoveEveryTickByTheSameStep) {
    Engine engine;
    engine.AddSubsystem(std::make_unique<PhysicsWorld>());
    RegisterGame(engine);
    engine.LoadSceneNow(engine.Build().IndexOf("levels"));
    RegisterGunTemplates(engine, LevelGun{});
    engine.Frame();
    Player* player = engine.FindComponent<Player>();
    ASSERT_NE(player, nullptr);
    player->gamerun = true;

    // A pillar beside the track, broken by two hits: its weapon prize falls away under physics.
    PillarElement* pillar = nullptr;
    {
        Engine::BuildScope scope(engine);
        Entity& e = BuildPillar(engine.ActiveScene(), PillarElement::PillarType::Weapon, 10.0f, 0);
        e.SetPosition({60.0f, 0.0f, 0.0f});
        pillar = e.GetComponent<PillarElement>();
    }
    engine.Frame();
    pillar->SetupValue(11);
    for (int hit = 0; hit < 2; ++hit) {
        Entity* shot = engine.Spawn(kGunBulletTemplate, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
        shot->GetComponent<BulletElement>()->OnTriggerContact(*pillar->GetComponent<Collider>());
    }
    ASSERT_TRUE(pillar->Broken());
    // Past the pillar's shake from the hits, which carries the prize with it.
    for (int i = 0; i < 12; ++i) engine.Frame();
    RigidBody* prize = pillar->dropObjectRb.Get();
    ASSERT_NE(prize, nullptr);
    ASSERT_FALSE(prize->isKinematic);

    const float tick = static_cast<float>(Engine::kTick);
    std::vector<float> runner, fall;
    std::vector<float> bullets;  // each bullet's step in each tick it flies
    std::vector<glm::vec3> bulletWas;
    Bullets& flying = *engine.FindComponent<Bullets>();
    float runnerWas = player->GetEntity().Position().z;
    float prizeWas = prize->GetEntity().Position().y;
    for (int i = 0; i < 60; ++i) {
        engine.Frame();
        ASSERT_TRUE(player->gamerun) << "the run ended in tick " << i;
        const float z = player->GetEntity().Position().z;
        runner.push_back(z - runnerWas);
        runnerWas = z;
        const float y = prize->GetEntity().Position().y;
        fall.push_back(y - prizeWas);
        prizeWas = y;
        // A bullet is where one of the last tick's was, a little further along z on its line (the
        // shots of one pistol fly a tenth of a second apart at least, far more than a tick).
        const std::vector<glm::vec3> now = flying.in_flight();
        for (const glm::vec3& b : now)
            for (const glm::vec3& was : bulletWas)
                if (b.x == was.x && b.y == was.y && b.z > was.z && b.z < was.z + 2.0f)
                    bullets.push_back(b.z - was.z);
        bulletWas = now;
    }

    // The runner: speed_player along z, a tick's worth every tick.
    for (size_t i = 0; i < runner.size(); ++i)
        EXPECT_NEAR(runner[i], player->speed_player * tick, 1e-3f) << "tick " << i;
    // The bullets: their speed, the same step every tick they fly.
    ASSERT_GE(bullets.size(), 30u) << "the pistols fired too few bullets to watch";
    for (size_t i = 0; i < bullets.size(); ++i) {
        EXPECT_GT(bullets[i], 0.5f) << "step " << i << " of the bullets";
        EXPECT_NEAR(bullets[i], bullets.front(), 1e-3f) << "step " << i << " of the bullets";
    }
    // The prize: pushed up harder than gravity pulls it, so every step is longer than the one
    // before by the same amount.
    for (size_t i = 0; i < fall.size(); ++i) EXPECT_GT(fall[i], 0.0f) << "tick " << i << " of the prize";
    const float gain = fall[1] - fall[0];
    EXPECT_GT(gain, 0.0f);
    for (size_t i = 1; i < fall.size(); ++i) EXPECT_NEAR(fall[i] - fall[i - 1], gain, 1e-4f) << "tick " << i;
}

}  // namespace
}  // namespace salvo
