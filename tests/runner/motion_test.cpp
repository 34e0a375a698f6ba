// Things that move by themselves: sliding doors and the camera.
#include "runner/cam_follow.h"
#include "runner/operations_one_door.h"
#include "runner_fixture.h"

namespace salvo::testing {
namespace {

struct SlideCase {
    const char* name;
    float startX;
    float firstDirection;  // after the first frame
};

class SlidingDoor : public RunnerTest, public ::testing::WithParamInterface<SlideCase> {};

// The door may be placed inside its track or beyond either end. The test checks which way it sets
// off, lets it settle, and then measures the range it really covers.
TEST_P(SlidingDoor, GoesBackAndForthBetweenZeroAndFifteen) {
    OperationsOneDoor* door;
    {
        Engine::BuildScope scope(engine);
        Entity& e = SceneNow().CreateEntity("Door");
        e.SetLocalPosition({GetParam().startX, 0.0f, 0.0f});
        door = &e.AddComponent<OperationsOneDoor>();
        door->animated = true;
        door->speed = 6.0f;
    }
    Frames(2);
    EXPECT_FLOAT_EQ(door->Direction().x, GetParam().firstDirection);
    Frames(300);  // back within its track from wherever it was placed
    // The bounds start far outside the track and the wrong way round, so the first sample replaces
    // both.
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        lo = std::min(lo, door->GetEntity().Position().x);
        hi = std::max(hi, door->GetEntity().Position().x);
    }
    // The door moves in steps, one per frame, so it need not be sampled exactly at the ends. The
    // tolerance allows for that.
    EXPECT_NEAR(lo, 0.0f, 0.11f);
    EXPECT_NEAR(hi, 15.0f, 0.11f);
}

// At 16 the door is past the right end and must turn back, at -2 it must head right, and from the
// middle it starts to the right.
INSTANTIATE_TEST_SUITE_P(Runner, SlidingDoor,
                         ::testing::Values(SlideCase{"Inside", 7.5f, 1.0f},
                                           SlideCase{"RightOfIt", 16.0f, -1.0f},
                                           SlideCase{"LeftOfIt", -2.0f, 1.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(RunnerTest, TheCameraKeepsToTheCentreLineAndSnapsWhenItsRateIsHigh) {
    Entity* target;
    CamFollow* cam;
    {
        Engine::BuildScope scope(engine);
        target = &SceneNow().CreateEntity("Target");
        Entity& camera = SceneNow().CreateEntity("Camera");
        camera.SetLocalPosition({0.0f, 10.0f, -10.0f});
        cam = &camera.AddComponent<CamFollow>();
        cam->target = *target;
        cam->speed = 1000.0f;
    }
    Frames(2);
    target->SetPosition({8.0f, 1.0f, 50.0f});
    Frames(3);
    // The expected place is the camera's starting offset added to the target: 10 + 1 = 11 in y and
    // -10 + 50 = 40 in z. The target's x of 8 is ignored. The exact comparison also rules out
    // overshoot at a speed of 1000.
    EXPECT_EQ(cam->GetEntity().Position(), glm::vec3(0.0f, 11.0f, 40.0f));
}

}  // namespace
}  // namespace salvo::testing
