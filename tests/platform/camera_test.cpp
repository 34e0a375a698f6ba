// The camera's screen mapping and the virtual camera rig.
#include "platform/camera.h"

#include <gtest/gtest.h>

#include "tests/platform/engine_fixture.h"

namespace salvo {
namespace {

using testing::EngineTest;

void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

TEST_F(EngineTest, CameraShowsItsRightOnTheScreensRight) {
    // Yaw turns the camera's right with it: whatever way it faces, its right is the screen's.
    for (float yaw : {0.0f, 90.0f, 180.0f, -35.0f}) {
        SCOPED_TRACE(yaw);
        Entity& e = SceneNow().CreateEntity("camera");
        e.SetPosition({3, 2, -5});
        e.SetEulerAngles({20, yaw, 0});
        auto& camera = e.AddComponent<Camera>();
        glm::vec3 ahead = e.Position() + e.Forward() * 10.0f;
        glm::vec3 centre = camera.WorldToScreenPoint(ahead);
        // A point straight ahead lands in the middle of a 1080 by 1920 screen, and the third
        // component is its distance along the view, here 10.
        ExpectNear(centre, {540, 960, 10});
        // One unit to the side must move the point by more than 20 pixels the right way. The next
        // check does the same for up, where y grows towards the top of the screen.
        EXPECT_GT(camera.WorldToScreenPoint(ahead + e.Right()).x, 560.0f);
        EXPECT_GT(camera.WorldToScreenPoint(ahead + e.Up()).y, 980.0f);
        EXPECT_LT(camera.WorldToScreenPoint(e.Position() - e.Forward()).z, 0.0f)
            << "behind has a negative depth";

        // A ray through a screen point passes through what projects there.
        glm::vec3 target = ahead + e.Right() * 2.0f - e.Up() * 1.5f;
        glm::vec3 screen = camera.WorldToScreenPoint(target);
        Ray ray = camera.ScreenPointToRay(glm::vec2(screen));
        // Drops the target onto the ray to find the ray's nearest point. The dot product is a
        // distance only for a direction of length 1, which is checked below.
        glm::vec3 closest = ray.origin + ray.direction * glm::dot(target - ray.origin, ray.direction);
        ExpectNear(closest, target);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        engine.DestroyImmediate(e);
    }
}

TEST_F(EngineTest, MainCameraIsTheTaggedOne) {
    Entity& first = SceneNow().CreateEntity("first");
    auto& firstCamera = first.AddComponent<Camera>();
    // With no tagged camera the untagged one serves. It does so again once the tagged one is
    // inactive.
    EXPECT_EQ(Camera::Main(), &firstCamera);
    Entity& tagged = SceneNow().CreateEntity("tagged");
    auto& taggedCamera = tagged.AddComponent<Camera>();
    tagged.SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(), &taggedCamera);
    tagged.SetActive(false);
    EXPECT_EQ(Camera::Main(), &firstCamera);
}

TEST_F(EngineTest, RigMovesTheMainCameraToTheLiveVirtualCamera) {
    engine.AddSubsystem(std::make_unique<CameraRig>());
    Entity& cameraEntity = SceneNow().CreateEntity("camera");
    cameraEntity.AddComponent<Camera>();
    Entity& player = SceneNow().CreateEntity("player");
    player.SetPosition({1, 0, 4});

    Entity& follow = SceneNow().CreateEntity("follow");
    auto& chase = follow.AddComponent<VirtualCamera>();
    chase.follow = player;
    chase.followOffset = {0, 5, -8};
    Entity& overview = SceneNow().CreateEntity("overview");
    overview.SetPosition({0, 30, 0});
    auto& wide = overview.AddComponent<VirtualCamera>();
    // Still below the default priority, as the chase camera leads in the first frames.
    wide.priority = 5;
    wide.fieldOfView = 80;
    // Runs on the computed position before it reaches the main camera, so the overview's height of
    // 30 arrives as 31.
    wide.finalStage = [](VirtualCamera&, CameraState& state, float) { state.position.y += 1.0f; };

    Frames(1);
    // The player's place plus the offset: (1, 0, 4) and (0, 5, -8) give (1, 5, -4). The camera is
    // there within one frame, with no easing.
    ExpectNear(cameraEntity.Position(), {1, 5, -4});
    player.SetPosition({2, 0, 10});
    Frames(1);
    ExpectNear(cameraEntity.Position(), {2, 5, 2});

    chase.priority = 1;  // the overview now outranks it
    Frames(1);
    ExpectNear(cameraEntity.Position(), {0, 31, 0});
    // The lens setting comes over with the position.
    EXPECT_EQ(cameraEntity.GetComponent<Camera>()->fieldOfView, 80.0f);
    // An inactive virtual camera drops out whatever its priority, so the chase camera takes over
    // again with only 1.
    overview.SetActive(false);
    Frames(1);
    ExpectNear(cameraEntity.Position(), {2, 5, 2});
}

}  // namespace
}  // namespace salvo
