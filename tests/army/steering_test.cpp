/*
 * Checks how the army is steered along its path and how a row chases the one ahead. The steering
 * tests share a fixture with a game controller, a path follower and the movement component that
 * drives it: state changes set the follower's speed, and drags set its sideways offset. Input is
 * fed in between frames, since each frame turns the movement since the last one into a step. The
 * chase test builds its own small army.
 */
#include <gtest/gtest.h>

#include "army/bullet_snake_movement.h"
#include "army/bullets_row.h"
#include "core/main_controller.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/path.h"

namespace salvo {
namespace {

constexpr double kFrame = Engine::kTick;

class SteeringTest : public ::testing::Test {
  protected:
    // Wires the movement to a follower on a straight path 100 units long. The build scope ends
    // with the constructor, and each test then runs a frame before it changes the state.
    SteeringTest() {
        Scene& scene = engine.ActiveScene();
        Engine::BuildScope scope(engine);
        main = &scene.CreateEntity("GameManager").AddComponent<MainController>();
        Entity& army = scene.CreateEntity("Army");
        Entity& node = scene.CreateEntity("Head", &army);
        follower = &node.AddComponent<PathFollower>();
        follower->path = std::make_shared<SplinePath>(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 100}});
        movement = &army.AddComponent<BulletSnakeMovement>();
        movement->movingNode = node;
        movement->moveSpeed = 8.0f;
    }
    void Frame() { engine.Frame(); }

    Engine engine;
    MainController* main = nullptr;
    PathFollower* follower = nullptr;
    BulletSnakeMovement* movement = nullptr;
};

TEST_F(SteeringTest, StartsOnPlaySlowsForVolleysAndStopsAtTheFinish) {
    Frame();
    EXPECT_FLOAT_EQ(follower->speed, 0.0f);  // standing until play begins
    main->SetActionType(GameState::Create);
    main->SetActionType(GameState::Gameplay);
    EXPECT_FLOAT_EQ(follower->speed, 8.0f);
    EXPECT_TRUE(follower->enabled);
    movement->ToggleSpeed(true);
    movement->ToggleSpeed(true);  // two volleys at once divide twice
    // 8 / 2.5 / 2.5 is 1.28, so slowing down acts on the current speed, not on the full one.
    EXPECT_FLOAT_EQ(follower->speed, 8.0f / 2.5f / 2.5f);
    movement->ToggleSpeed(false);  // the first to end restores the full speed
    EXPECT_FLOAT_EQ(follower->speed, 8.0f);
    main->SetActionType(GameState::FinishReached);
    EXPECT_FLOAT_EQ(follower->speed, 0.0f);
    EXPECT_FALSE(follower->enabled);
    // The follower is disabled at speed 0, yet this gives 3.2, so the slowed speed comes from the
    // full 8 here and not from the zero.
    movement->ToggleSpeed(true);  // applies while stopped, for when it runs again
    EXPECT_FLOAT_EQ(follower->speed, 8.0f / 2.5f);
}

TEST_F(SteeringTest, DragsBeforeTheRunStartsLeaveTheArmyWhereItStands) {
    Input& input = engine.GetInput();
    Frame();
    for (GameState state : {GameState::None, GameState::Create}) {
        main->SetActionType(state);
        input.PointerDown({540, 600});
        Frame();
        input.PointerMove({900, 600});
        // Pointer and finger drag together, so neither way of steering can slip through before
        // play.
        input.TouchDown(0, {540, 600});
        Frame();
        input.TouchMove(0, {900, 600});
        Frame();
        input.PointerUp({900, 600});
        input.TouchUp(0, {900, 600});
        Frame();
        EXPECT_EQ(follower->motionOffset, glm::vec2(0.0f)) << GameStateName(state);
        // The army must not advance along the path either, not just keep its sideways place.
        EXPECT_EQ(follower->distance, 0.0f) << GameStateName(state);
    }
}

TEST_F(SteeringTest, DragsSlideTheArmyWithinBoundsAndTouchesOverrideThePointer) {
    Input& input = engine.GetInput();
    Frame();
    main->SetActionType(GameState::Create);
    main->SetActionType(GameState::Gameplay);
    // The pointer is brought to its start before the press, so the first measured drag is the 36
    // px alone.
    input.PointerMove({540, 600});
    Frame();
    input.PointerDown({540, 600});
    Frame();
    input.PointerMove({576, 600});  // 36 px to the right: 20 × π / 180 units
    Frame();
    EXPECT_NEAR(follower->motionOffset.x, 0.349f, 1e-3f);
    // A lift set by hand, to show that the next drag step writes zero to it.
    follower->motionOffset.y = 0.7f;
    // 424 px would add about 4.1 to the 0.349 already there, well past the edge at 2.3.
    input.PointerMove({1000, 600});
    Frame();
    EXPECT_EQ(follower->motionOffset, glm::vec2(2.3f, 0.0f));  // held at the edge, the lift cleared
    Frame();                                                   // no movement, no step
    EXPECT_EQ(follower->motionOffset, glm::vec2(2.3f, 0.0f));
    input.PointerMove({100, 600});
    Frame();
    EXPECT_EQ(follower->motionOffset, glm::vec2(-2.3f, 0.0f));

    // A finger that moves replaces the pointer's step with its own delta.
    input.PointerUp({100, 600});
    Frame();
    input.TouchDown(0, {500, 600});
    Frame();
    input.TouchMove(0, {572, 600});
    Frame();
    // 72 px is twice the first drag, so about 0.698 units: from -2.3 to about -1.602.
    EXPECT_NEAR(follower->motionOffset.x, -2.3f + 20.0f * (72.0f * 0.017453292f) / 36.0f, 1e-4f);
}

TEST(FollowerTest, ChasesThePreviousSiblingFromBeyondItsStoppingDistance) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    Entity& army = scene.CreateEntity("Army");
    Entity* lead = nullptr;
    Follower* first = nullptr;
    Follower* second = nullptr;
    {
        Engine::BuildScope scope(engine);
        // The order of creation matters: Row 0 comes first under the army, so it is the sibling
        // Row 1 finds ahead of it.
        first = &scene.CreateEntity("Row 0", &army).AddComponent<Follower>();
        lead = &first->GetEntity();
        second = &scene.CreateEntity("Row 1", &army).AddComponent<Follower>();
        second->followSpeed = 6.0f;
        second->stoppingDist = 1.0f;
        // Half a unit behind the lead, less than the stopping distance of 1, so the first frame
        // must not move it.
        second->GetEntity().SetLocalPosition({0, 0, -0.5f});
    }
    engine.Frame();
    EXPECT_FALSE(first->target);  // the first child has no one to chase, and stands
    EXPECT_EQ(second->target.Get(), lead);
    EXPECT_EQ(second->GetEntity().Position(), glm::vec3(0, 0, -0.5f));  // within its stopping distance

    // The gap is now 3.5, beyond the stopping distance. The step is a share of the whole gap: a
    // tenth of the 2.5 beyond the limit would end at -0.25, not -0.15.
    lead->SetPosition({0, 0, 3.0f});
    engine.Frame();
    // k = 6 × 1/60: a tenth of the 3.5 gap.
    EXPECT_NEAR(second->GetEntity().Position().z, -0.5f + 0.35f, 1e-4f);
}

}  // namespace
}  // namespace salvo
