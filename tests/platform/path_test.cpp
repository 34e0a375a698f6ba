#include "platform/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/loop.h"

namespace salvo {
namespace {

// A track with a tight bend, a long straight and uneven point spacing, where a curve taken by its
// own parameter would speed up and slow down.
std::shared_ptr<SplinePath> BendyPath() {
    return std::make_shared<SplinePath>(std::vector<glm::vec3>{
        {0, 0, 0}, {0, 0, 2}, {3, 0, 12}, {3.5f, 0, 13}, {-4, 0, 30}, {-4, 1, 60}, {0, 0, 64}});
}

TEST(SplinePath, PassesThroughItsPointsAndMeasuresItsLength) {
    SplinePath straight({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    EXPECT_NEAR(straight.Length(), 10.0f, 1e-3f);
    EXPECT_NEAR(glm::length(straight.PointAt(5.0f) - glm::vec3(0, 0, 5)), 0.0f, 1e-3f);

    auto path = BendyPath();
    for (const glm::vec3& p : path->Points())
        EXPECT_LT(glm::length(path->PointAt(path->NearestDistance(p)) - p), 1e-2f);
    EXPECT_EQ(path->PointAt(-3.0f), path->Points().front());
    EXPECT_EQ(path->PointAt(path->Length() + 3.0f), path->Points().back());
}

TEST(SplinePath, NearestPointMatchesAWalkAlongTheWholeCurve) {
    // The bendy track, and a hairpin whose two legs run 1.5 apart: the nearest point must come
    // from the right leg, and from anywhere for a point far off the curve.
    std::vector<std::shared_ptr<SplinePath>> paths = {
        BendyPath(), std::make_shared<SplinePath>(std::vector<glm::vec3>{
                         {0, 0, 0}, {0, 0, 20}, {0.75f, 0, 22}, {1.5f, 0, 20}, {1.5f, 0, 0}})};
    for (const auto& path : paths) {
        auto walked = [&](glm::vec3 p) {
            float best = glm::length(path->Points().back() - p);
            for (float d = 0.0f; d <= path->Length(); d += 0.002f)
                best = std::min(best, glm::length(path->PointAt(d) - p));
            return best;
        };
        for (float along : {0.0f, 3.3f, 11.0f, 21.0f, 40.0f, path->Length()}) {
            PathFrame f = path->FrameAt(along);
            for (glm::vec2 off : {glm::vec2(0.0f), glm::vec2(0.7f, 0.5f), glm::vec2(-2.5f, 0.0f),
                                  glm::vec2(9.0f, 3.0f), glm::vec2(-200.0f, 0.0f)}) {
                glm::vec3 p = f.position + f.side * off.x + f.up * off.y;
                SCOPED_TRACE(testing::Message() << along << " " << off.x << "," << off.y);
                float found = glm::length(path->PointAt(path->NearestDistance(p)) - p);
                EXPECT_NEAR(found, walked(p), 2e-3f);
            }
        }
    }
}

TEST(SplinePath, DegeneratePointListsSitStill) {
    SplinePath none(std::vector<glm::vec3>{});
    EXPECT_EQ(none.Length(), 0.0f);
    EXPECT_EQ(none.PointAt(1.0f), glm::vec3(0.0f));
    SplinePath one({{1, 2, 3}, {1, 2, 3}});
    EXPECT_EQ(one.Length(), 0.0f);
    EXPECT_EQ(one.PointAt(4.0f), glm::vec3(1, 2, 3));
}

TEST(PathFollower, MovesAtItsSpeedInUnitsPerSecondWithinOnePercent) {
    Engine engine;
    Entity& e = engine.ActiveScene().CreateEntity("Node");
    auto& follower = e.AddComponent<PathFollower>();
    follower.path = BendyPath();
    follower.speed = 6.0f;
    const auto dt = static_cast<float>(Engine::kTick);
    engine.Frame();  // first frame: placed at the start, then the first step
    glm::vec3 last = e.Position();
    float worst = 0.0f;
    while (!follower.AtEnd()) {
        engine.Frame();
        if (follower.AtEnd()) break;
        float step = glm::length(e.Position() - last) / dt;
        worst = std::max(worst, std::abs(step - follower.speed) / follower.speed);
        last = e.Position();
    }
    EXPECT_LT(worst, 0.01f);
}

TEST(PathFollower, OffsetIsSidewaysAndUpwardInThePathsFrame) {
    Engine engine;
    Entity& e = engine.ActiveScene().CreateEntity("Node");
    auto& follower = e.AddComponent<PathFollower>();
    // A path along +x: the viewer's right, looking along +x from behind, is -z.
    follower.path = std::make_shared<SplinePath>(std::vector<glm::vec3>{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    follower.distance = 5.0f;
    follower.motionOffset = {2.0f, 0.5f};
    follower.Place();
    EXPECT_NEAR(glm::length(e.Position() - glm::vec3(5.0f, 0.5f, -2.0f)), 0.0f, 1e-3f);
    // Facing along the tangent: the entity's forward is +x, its up is +y.
    EXPECT_NEAR(glm::length(e.Forward() - glm::vec3(1, 0, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(e.Up() - glm::vec3(0, 1, 0)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(e.Right() - glm::vec3(0, 0, -1)), 0.0f, 1e-3f);

    // On a bend the offset turns with the path: it stays square to the tangent.
    auto bendy = BendyPath();
    follower.path = bendy;
    follower.motionOffset = {2.3f, 0.0f};
    for (float d : {3.0f, 11.0f, 20.0f, 40.0f}) {
        follower.distance = d;
        follower.Place();
        PathFrame frame = bendy->FrameAt(d);
        glm::vec3 shift = e.Position() - frame.position;
        EXPECT_NEAR(glm::length(shift), 2.3f, 1e-3f) << d;
        EXPECT_NEAR(glm::dot(shift, frame.tangent), 0.0f, 1e-3f) << d;
    }
}

TEST(PathFollower, StopsAtTheEndOnceAndHoldsStillWhileDisabled) {
    Engine engine;
    Entity& e = engine.ActiveScene().CreateEntity("Node");
    auto& follower = e.AddComponent<PathFollower>();
    follower.path = std::make_shared<SplinePath>(std::vector<glm::vec3>{{0, 0, 0}, {0, 0, 3}});
    follower.speed = 10.0f;
    int ends = 0;
    follower.onEnd = [&] { ++ends; };
    for (int i = 0; i < 36; ++i) engine.Frame();
    EXPECT_TRUE(follower.AtEnd());
    EXPECT_FLOAT_EQ(follower.distance, 3.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_NEAR(e.Position().z, 3.0f, 1e-4f);

    follower.distance = 1.0f;
    follower.Place();
    follower.enabled = false;
    for (int i = 0; i < 5; ++i) engine.Frame();
    EXPECT_FLOAT_EQ(follower.distance, 1.0f);

    follower.enabled = true;
    follower.endBehaviour = PathFollower::EndBehaviour::Loop;
    for (int i = 0; i < 18; ++i) engine.Frame();  // 3 units: wraps from 1 to 1
    EXPECT_NEAR(follower.distance, 1.0f, 1e-3f);
}

}  // namespace
}  // namespace salvo
