// World transforms are cached: after any edit anywhere in a chain, every entity's world values
// match a rebuild from the local values, and the transform version tells readers what moved.
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>
#include <vector>

#include "tests/platform/engine_fixture.h"

namespace salvo {
namespace {

using testing::EngineTest;

// The world matrix rebuilt from the locals up the chain, with nothing cached.
glm::mat4 Rebuilt(const Entity& e) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), e.LocalPosition()) * glm::mat4_cast(e.LocalRotation());
    local = glm::scale(local, e.LocalScale());
    return e.Parent() ? Rebuilt(*e.Parent()) * local : local;
}

void ExpectMatches(const Entity& e) {
    SCOPED_TRACE(e.Path());
    const glm::mat4 want = Rebuilt(e);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(e.LocalToWorld()[c][r], want[c][r], 1e-4f);
    const glm::vec3 p(0.3f, -1.2f, 2.0f);
    const glm::vec3 back = e.InverseTransformPoint(e.TransformPoint(p));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], p[i], 1e-3f);
}

TEST_F(EngineTest, CachedWorldTransformsFollowEveryEditOfTheChain) {
    Entity& a = SceneNow().CreateEntity("a");
    Entity& b = SceneNow().CreateEntity("b", &a);
    Entity& c = SceneNow().CreateEntity("c", &b);
    Entity& other = SceneNow().CreateEntity("other");
    other.SetLocalPosition({5.0f, 0.0f, 0.0f});
    other.SetLocalScale(glm::vec3(2.0f));
    const std::vector<Entity*> all = {&a, &b, &c, &other};
    struct Edit {
        const char* what;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"root moved",
         [&] {
             a.SetLocalPosition({1.0f, 2.0f, 3.0f});
         }},
        {"middle turned",
         [&] {
             b.SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
         }},
        {"middle scaled",
         [&] {
             b.SetLocalScale({2.0f, 1.0f, 0.5f});
         }},
        {"leaf placed in the world",
         [&] {
             c.SetPosition({-4.0f, 1.0f, 7.0f});
         }},
        {"leaf turned in the world",
         [&] {
             c.SetRotation(EulerToQuat({10.0f, 20.0f, 30.0f}));
         }},
        {"root turned after the leaf was read",
         [&] {
             a.SetLocalRotation(EulerToQuat({0.0f, 0.0f, 45.0f}));
         }},
        {"leaf moved to another parent, keeping its place", [&] { c.SetParent(&other, true); }},
        {"new parent moved",
         [&] {
             other.SetLocalPosition({0.0f, -3.0f, 1.0f});
         }},
        {"leaf back under the middle, keeping its locals", [&] { c.SetParent(&b, false); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        for (Entity* e : all) (void)e->Position();  // everything cached before the edit
        edit.apply();
        for (Entity* e : all) ExpectMatches(*e);
    }
    // SetPosition lands where it was asked to, under a turned and scaled parent.
    c.SetPosition({1.0f, 1.0f, 1.0f});
    EXPECT_NEAR(glm::length(c.Position() - glm::vec3(1.0f)), 0.0f, 1e-4f);
}

TEST_F(EngineTest, TheTransformVersionChangesForWhatMovedAndOnlyForThat) {
    Entity& a = SceneNow().CreateEntity("a");
    Entity& b = SceneNow().CreateEntity("b", &a);
    Entity& c = SceneNow().CreateEntity("c", &b);
    Entity& apart = SceneNow().CreateEntity("apart");
    (void)c.Position();
    const uint64_t va = a.TransformVersion(), vb = b.TransformVersion(), vc = c.TransformVersion(),
                   vApart = apart.TransformVersion();
    (void)c.Rotation();  // reading changes nothing
    EXPECT_EQ(c.TransformVersion(), vc);
    b.SetLocalPosition({0.0f, 1.0f, 0.0f});
    EXPECT_EQ(a.TransformVersion(), va);
    EXPECT_NE(b.TransformVersion(), vb);
    EXPECT_NE(c.TransformVersion(), vc) << "a child moves with its parent";
    EXPECT_EQ(apart.TransformVersion(), vApart);
    // Moved twice before anyone reads it: the child still reads the latest place.
    const uint64_t seen = c.TransformVersion();
    b.SetLocalPosition({0.0f, 2.0f, 0.0f});
    b.SetLocalPosition({0.0f, 3.0f, 0.0f});
    EXPECT_NE(b.TransformVersion(), seen);
    EXPECT_NEAR(c.Position().y, 3.0f, 1e-5f);
}

}  // namespace
}  // namespace salvo
