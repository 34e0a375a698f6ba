// Lines of sight against oriented boxes, and a view's projection as the game's camera makes it.
#include "finales/sight_lines.h"

#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/loop.h"

namespace salvo {
namespace {

TEST(SightLines, ASegmentMeetsABoxAsItIsTurned) {
    // A thin wall 4 wide, turned 45 degrees about the vertical: its bounds square to the axes would
    // catch lines that pass beside it.
    const SightBox wall = SightBox::InFrame(glm::vec3(0.0f), {2.0f, 1.0f, 0.1f}, {0.0f, 1.0f, 10.0f},
                                            EulerToQuat({0.0f, 45.0f, 0.0f}));
    struct Case {
        const char* name;
        glm::vec3 from, to;
        bool meets;
    };
    const Case cases[] = {
        {"through the middle", {0, 1, 0}, {0, 1, 20}, true},
        {"in a corner of its square bounds", {1.0f, 1, 11.0f}, {1.0f, 1, 11.4f}, false},
        {"over it", {0, 2.2f, 0}, {0, 2.2f, 20}, false},
        {"stops short of it", {0, 1, 0}, {0, 1, 9.5f}, false},
        {"ends inside it", {0, 1, 0}, {0, 1, 10.0f}, true},
        {"across it", {-3, 1, 7.0f}, {3, 1, 13.0f}, true},
        {"along its face, outside", {-2.65f, 1, 13.35f}, {3.35f, 1, 7.35f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SegmentMeets(wall, c.from, c.to), c.meets) << c.name;
}

// The view worked out from where a camera stands and looks puts a point where the camera itself
// draws it, and tells what lies wholly outside it.
TEST(SightLines, AViewProjectsAsTheCameraDoes) {
    Engine engine;
    Entity* e = nullptr;
    {
        Engine::BuildScope scope(engine);
        e = &engine.ActiveScene().CreateEntity("Camera");
    }
    const glm::vec3 eye{2.0f, 6.0f, 11.0f}, at{20.0f, 2.0f, 44.0f};
    const SightView view = SightView::Looking(eye, at, 55.0f, {0.0f, 1.0f, 0.0f});
    e->SetPosition(eye);
    e->SetRotation(glm::quat_cast(glm::mat3(view.Right(), view.up, view.forward)));
    Camera& camera = e->AddComponent<Camera>();
    camera.fieldOfView = 55.0f;
    for (glm::vec3 p : {glm::vec3(14, 1, 34), glm::vec3(-3, 0, 20), glm::vec3(30, 8, 60)}) {
        glm::vec3 ours = view.ToScreen(p), theirs = camera.WorldToScreenPoint(p);
        EXPECT_NEAR(ours.x, theirs.x, 0.5f);
        EXPECT_NEAR(ours.y, theirs.y, 0.5f);
        EXPECT_NEAR(ours.z, theirs.z, 1e-3f);
    }
    const glm::quat none(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(view.Misses({at, none, glm::vec3(1.0f)}, 100.0f)) << "where it looks";
    EXPECT_TRUE(view.Misses({at, none, glm::vec3(1.0f)}, 20.0f)) << "beyond the depth asked about";
    EXPECT_TRUE(view.Misses({eye - view.forward * 5.0f, none, glm::vec3(1.0f)}, 100.0f)) << "behind the eye";
    EXPECT_TRUE(
        view.Misses({eye + view.forward * 20.0f + view.Right() * 15.0f, none, glm::vec3(1.0f)}, 100.0f))
        << "beside the view";
    EXPECT_FALSE(
        view.Misses({eye + view.forward * 20.0f + view.Right() * 6.0f, none, glm::vec3(1.0f)}, 100.0f))
        << "across its edge";
}

}  // namespace
}  // namespace salvo
