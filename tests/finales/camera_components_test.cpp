#include <gtest/gtest.h>

#include "finales/cam_rotation.h"
#include "finales/camera_lock.h"
#include "tests/finales/finale_fixture.h"

namespace salvo::testing {
namespace {

using CameraComponentsTest = FinaleTest;

TEST_F(CameraComponentsTest, CameraLockHoldsXWhileTheTargetMoves) {
    Entity& target = engine.ActiveScene().CreateEntity("Target");
    Entity& holder = engine.ActiveScene().CreateEntity("Follow Camera");
    auto& vc = holder.AddComponent<VirtualCamera>();
    vc.priority = 50;
    vc.follow = target;
    vc.followOffset = {1.0f, 2.0f, -5.0f};
    holder.AddComponent<CameraLock>().m_XPosition = 3.5f;
    Entity& main = Camera::Main()->GetEntity();
    for (glm::vec3 p : {glm::vec3(0.0f), glm::vec3(-8.0f, 1.0f, 4.0f), glm::vec3(12.0f, -2.0f, 9.0f)}) {
        target.SetPosition(p);
        Frames(1);
        EXPECT_FLOAT_EQ(main.Position().x, 3.5f);
        EXPECT_FLOAT_EQ(main.Position().y, p.y + 2.0f);
        EXPECT_FLOAT_EQ(main.Position().z, p.z - 5.0f);
    }
}

TEST_F(CameraComponentsTest, CamRotationTurnsWithThePointerAndOneFingerOnly) {
    auto& turn = rig->AddComponent<CamRotation>();
    turn.rotationSpeed = 2.0f;
    In().PointerDown({500, 500});
    Frames(1);
    In().PointerMove({500.0f + kPixelsPerAxisUnit, 500.0f + 2.0f * kPixelsPerAxisUnit});
    Frames(1);
    glm::vec3 e = rig->LocalEulerAngles();
    // One axis unit right turns 2 degrees right; two up tilt 4 degrees up. The touch path is off
    // (no touches), and the roll never changes.
    EXPECT_NEAR(Turn(e.y), 2.0f, 1e-3f);
    EXPECT_NEAR(Turn(e.x), -4.0f, 1e-3f);
    EXPECT_NEAR(Turn(e.z), 0.0f, 1e-4f);
    In().PointerUp({500, 572});
    Frames(1);

    // Two fingers: the touch path stays off (the first finger still moves the pointer's axes).
    turn.rotationSpeed = 0.0f;
    In().TouchDown(0, {300, 300});
    In().TouchDown(1, {700, 300});
    Frames(1);
    In().TouchMove(0, {400, 400});
    Frames(1);
    EXPECT_NEAR(Turn(rig->LocalEulerAngles().y), 2.0f, 1e-3f);
    In().TouchUp(1, {700, 300});
    Frames(1);
    In().TouchMove(0, {500, 400});
    Frames(1);
    EXPECT_NEAR(Turn(rig->LocalEulerAngles().y), 2.0f, 1e-3f) << "a gain of 0 turns nothing";
    turn.rotationSpeed = 1.0f;
    In().TouchMove(0, {600, 400});
    Frames(1);
    float k = static_cast<float>(kFrame) * 20.0f * 0.017453292f;
    // The one finger's 100 pixels, plus the pointer axes' 100 / 36 units from the same move.
    EXPECT_NEAR(Turn(rig->LocalEulerAngles().y), 2.0f + k * 100.0f + 100.0f / kPixelsPerAxisUnit, 1e-3f);
}

}  // namespace
}  // namespace salvo::testing
