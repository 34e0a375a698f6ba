/*
 * Lets the army's head touch a sniper collider by calling the contact handler directly, then
 * follows the game state from BulletCollection to Shooting. The environment, display and element
 * hang on the collider's entity before the contact, because the handler is expected to find them
 * there.
 */
#include <gtest/gtest.h>

#include "army/bullets_row.h"
#include "core/ui_controller.h"
#include "finales/sniper_collider_element.h"
#include "platform/physics.h"
#include "tests/army/army_fixture.h"

namespace salvo::testing {
namespace {

using HandOverTest = ArmyTest;

TEST_F(HandOverTest, TheHeadStopsAtTheSniperColliderOnceAndTheShootingOpensAfterTheBackHalf) {
    Build(1, 10);
    Scene& scene = engine.ActiveScene();
    Entity& collider = scene.CreateEntity("Sniper Collider");
    auto& element = collider.AddComponent<SniperColliderElement>();
    auto& trigger = collider.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    Entity& env = scene.CreateEntity("Shooting Environment", &collider);
    env.SetActive(false);
    scene.CreateEntity("Display", &collider);
    MainController::instance->SetActionType(GameState::Gameplay);
    Frames(1);

    int before = army->_totalBullets;
    head->OnTriggerContact(trigger);
    EXPECT_FALSE(trigger.Enabled());
    EXPECT_EQ(State(), GameState::BulletCollection);
    EXPECT_EQ(army->shootingEnvironment.Get(), &env);
    EXPECT_EQ(army->sniperColliderElement, &element);
    EXPECT_TRUE(element.audioSource->Enabled());  // the collection started on the head
    auto spent = [&] {
        int n = 0;
        // An empty reference and an inactive entity both count as spent, so rows may be destroyed
        // or merely hidden.
        for (const Ref<Entity>& row : army->_bulletRowsList) n += !row || !row->ActiveSelf();
        return n;
    };
    // The cap of 20 frames ends the wait if trimming stalls, and the count below then fails.
    for (int i = 0; i < 20 && army->_totalBullets > before - 5; ++i) Frames(1);
    double trimmed = engine.GetTime().time;
    EXPECT_EQ(spent(), 5);  // the back half, one row a frame
    EXPECT_FALSE(env.ActiveSelf());
    for (int i = 0; i < 200 && State() != GameState::Shooting; ++i) Frames(1);
    EXPECT_EQ(State(), GameState::Shooting);
    // Measured from the end of trimming. Both loops stop on whole frames, hence the tolerance of
    // two and a half.
    EXPECT_NEAR(engine.GetTime().time - trimmed, 1.5, 2.5 * kFrame);
    EXPECT_TRUE(env.ActiveSelf());
    EXPECT_EQ(spent(), 5);
}

}  // namespace
}  // namespace salvo::testing
