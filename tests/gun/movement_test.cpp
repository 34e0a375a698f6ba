#include <gtest/gtest.h>

#include "gun/pillar_element.h"
#include "gun_fixture.h"
#include "platform/camera.h"
#include "platform/input.h"

namespace salvo::testing {
namespace {

TEST_F(GunTest, IgnoresTheFingerUntilItHasSwungInThenFollowsItWithinItsBounds) {
    Build();
    Entity& g = gun->GetEntity();
    Input& input = engine.GetInput();
    input.PointerDown({540, 600});
    engine.Frame();
    input.PointerMove({900, 600});
    engine.Frame();
    EXPECT_EQ(g.Position(), glm::vec3(0.0f));  // not started

    gun->StartMovement();
    EXPECT_TRUE(gun->currentGun->ActiveSelf());
    input.PointerMove({540, 600});
    Frames(12);  // 0.2 s into the 0.35 s swing
    EXPECT_EQ(g.Position(), glm::vec3(0.0f));
    EXPECT_FALSE(shooter->_canShoot);
    Frames(12);
    ASSERT_TRUE(gun->_canMove);
    EXPECT_TRUE(shooter->_canShoot);

    // Forward: 10 units a second, a tick's worth a tick.
    float z = g.Position().z;
    engine.Frame();
    EXPECT_NEAR(g.Position().z - z, 10.0f / 60.0f, 1e-4f);

    // Sideways: "Mouse X" × xSpeed × π/180 per frame, however fast the finger.
    input.PointerMove({576, 600});  // one axis unit
    engine.Frame();
    EXPECT_NEAR(g.Position().x, 30.0f * 0.017453292f, 1e-4f);
    for (float x : {1080.0f, 0.0f}) {  // a whole screen's width in one frame
        input.PointerMove({x, 600});
        engine.Frame();
        EXPECT_FLOAT_EQ(g.Position().x, x > 0.0f ? 4.85f : -4.85f);
    }
}

TEST_F(GunTest, ATouchMovedThisFrameStepsTheGunByItsOwnDelta) {
    Build();
    StartGun();
    Input& input = engine.GetInput();
    input.TouchDown(0, {540, 600});
    engine.Frame();
    float x = gun->GetEntity().Position().x;
    input.TouchMove(0, {612, 600});
    engine.Frame();
    EXPECT_NEAR(gun->GetEntity().Position().x - x, 30.0f * 72.0f * 0.017453292f / 36.0f, 1e-4f);
    x = gun->GetEntity().Position().x;
    engine.Frame();  // the finger held still
    EXPECT_NEAR(gun->GetEntity().Position().x, x, 1e-5f);
}

TEST_F(GunTest, TheSwingInHandsTheCameraToTheGun) {
    Build();
    VirtualCamera* cam = nullptr;
    {
        Engine::BuildScope scope(engine);
        cam = &engine.ActiveScene().CreateEntity("Rig").AddComponent<VirtualCamera>();
    }
    gun->cmFollower = *cam;
    StartGun();
    EXPECT_EQ(cam->follow.Get(), &gun->GetEntity());
    EXPECT_FLOAT_EQ(cam->followOffset.y, 4.5f);
}

// The first standing pillar stops the gun and wins; physics pushing it on into the next one
// neither wins again nor plays the clip again.
TEST_F(GunTest, APillarStopsTheGunAndWinsOnce) {
    Build(true);
    Entity* pillarEntity = nullptr;
    {
        Engine::BuildScope scope(engine);
        for (float z : {6.0f, 6.6f}) {
            Entity& p = engine.ActiveScene().CreateEntity("Pillar");
            p.SetLocalPosition({0, 0, z});
            p.AddComponent<PillarElement>().health = 500;
            auto& c = p.AddComponent<BoxCollider>();
            c.isTrigger = true;
            c.size = {12, 4, 0.4f};
            if (!pillarEntity) pillarEntity = &p;
        }
    }
    StartGun();
    MainController::instance->SetActionType(GameState::FinishReached);
    int wins = 0;
    MainController::GameStateChanged.Subscribe(
        this, [&](GameState n, GameState) { wins += n == GameState::Levelwin; });
    Frames(120);
    MainController::GameStateChanged.Unsubscribe(this);
    EXPECT_EQ(State(), GameState::Levelwin);
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(Played("collision"), 1);
    EXPECT_FALSE(shooter->_canShoot);
    EXPECT_EQ(gun->moveSpeed, 0.0f);
    EXPECT_FALSE(gun->GetComponent<Collider>()->isTrigger);
    EXPECT_FALSE(gun->GetComponent<RigidBody>()->isKinematic);
    EXPECT_LT(gun->GetEntity().Position().z, 6.0f);
}

// Every pillar broken: the gun flies on to the end of its track, stops there and wins.
TEST_F(GunTest, TheEndOfTheTrackStopsAGunThatMetNoStandingPillar) {
    Build();
    gun->trackEndZ = 8.0f;
    StartGun();
    Frames(120);
    EXPECT_EQ(State(), GameState::Levelwin);
    EXPECT_FLOAT_EQ(gun->GetEntity().Position().z, 8.0f);
    EXPECT_EQ(Played("collision"), 1);
    EXPECT_FALSE(shooter->_canShoot);
}

}  // namespace
}  // namespace salvo::testing
