// The frustum test and the order of translucent draws, as pure maths.
#include "platform/gl/culling.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "platform/gl/draw_order.h"

namespace salvo {
namespace {

TEST(Frustum, SpheresWhollyOutsideAnyPlaneAreNotSeen) {
    // At the origin looking down -z, 90° vertically, square, from 1 to 100.
    Frustum frustum(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f));
    struct Case {
        glm::vec3 centre;
        float radius;
        bool seen;
    } cases[] = {
        {{0, 0, -10}, 1, true},      // ahead
        {{0, 0, 10}, 1, false},      // behind
        {{0, 0, -0.5f}, 1, true},    // around the eye, reaching past the near plane
        {{12, 0, -10}, 1, false},    // beside, clear of the side plane
        {{10.5f, 0, -10}, 1, true},  // straddling the side plane
        {{0, 0, -102}, 1, false},    // past the far plane
        {{0, 0, -100.5f}, 1, true},  // straddling it
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.Sees({c.centre, c.radius}), c.seen) << c.centre.x << "," << c.centre.z;
}

TEST(Frustum, MeshBoundsGrowWithTheLongestAxis) {
    glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), {1, 2, 3}), {1, 4, 2});
    BoundingSphere box = MeshBounds(MeshKind::Box, model);
    EXPECT_EQ(box.centre, glm::vec3(1, 2, 3));
    EXPECT_NEAR(box.radius, 4.0f * 0.8660254f, 1e-4f);
    EXPECT_NEAR(MeshBounds(MeshKind::Capsule, glm::mat4(1.0f)).radius, 1.0f, 1e-4f);
}

// Items are given back to front: a batch and a screen rectangle each.
TEST(OrderTranslucent, FewestCallsThatKeepTheOverlapsInOrder) {
    const glm::vec4 left(-1, -1, -0.5f, 1), right(0.5f, -1, 1, 1), middle(-0.6f, -1, 0.6f, 1);
    struct Case {
        const char* name;
        std::vector<TranslucentItem> items;
        std::vector<std::vector<size_t>> draws;
    } cases[] = {
        {"nothing", {}, {}},
        {"one batch in one call", {{0, left}, {0, right}, {0, left}}, {{0, 1, 2}}},
        {"two batches apart on screen, interleaved in depth",
         {{0, left}, {1, right}, {0, left}, {1, right}},
         {{0, 2}, {1, 3}}},
        {"the batch behind first where they overlap, though the other holds the farthest item",
         {{1, right}, {0, left}, {1, left}},
         {{1}, {0, 2}}},
        {"in front and behind the same batch: runs of the depth order",
         {{0, middle}, {1, middle}, {0, middle}},
         {{0}, {1}, {2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(OrderTranslucent(c.items), c.draws) << c.name;
}

}  // namespace
}  // namespace salvo
