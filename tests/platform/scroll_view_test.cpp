// The scroll view: a drag moves the content within its bounds, and what it clips.
#include "platform/scroll_view.h"

#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {
namespace {

// Drives a scroll view through the engine's own pointer input and checks how far its content
// moves. A canvas, a viewport, taller content and one line inside it are built first. Successive
// drags then run on the same view, so each starts from the offset the last one left. Finally it
// asks which rectangle clips the line, and that the viewport itself has none.
TEST(ScrollView, ADragScrollsTheContentWithinItsBoundsAndItsViewportClips) {
    Engine engine;
    ScrollView* view = nullptr;
    Entity* content = nullptr;
    Entity* line = nullptr;
    {
        Engine::BuildScope scope(engine);
        Scene& scene = engine.ActiveScene();
        Entity& canvas = scene.CreateEntity("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>().sizeDelta = {kScreenWidth, kScreenHeight};
        Entity& viewport = scene.CreateEntity("Viewport", &canvas);
        Layout(viewport, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {800, 600});
        content = &scene.CreateEntity("Content", &viewport);
        // A content 1000 high with no label: it keeps its built height.
        Layout(*content, {0, 1}, {1, 1}, {0, 0}, {0, 1000}, {0.5f, 1.0f});
        line = &scene.CreateEntity("Line", content);
        Layout(*line, {0.5f, 1.0f}, {0.5f, 1.0f}, {0, -50}, {100, 40});
        view = &viewport.AddComponent<ScrollView>();
        view->content = *content;
    }
    engine.Frame();
    // The content is 1000 high in a viewport 600 high, which leaves 400 to scroll.
    EXPECT_FLOAT_EQ(view->MaxOffset(), 400.0f);
    Input& input = engine.GetInput();
    // A frame runs after the press, the move and the release, so each is handled in a tick of its
    // own.
    auto drag = [&](glm::vec2 from, float dy) {
        input.PointerDown(from);
        engine.Frame();
        input.PointerMove(from + glm::vec2(0, dy));
        engine.Frame();
        input.PointerUp(from + glm::vec2(0, dy));
        engine.Frame();
    };
    glm::vec2 centre(kScreenWidth / 2, kScreenHeight / 2);
    drag(centre, 150.0f);  // up: shows what lies below
    EXPECT_FLOAT_EQ(view->Offset(), 150.0f);
    // 150 + 900 would be 1050; the offset stops at 400.
    drag(centre, 900.0f);
    EXPECT_FLOAT_EQ(view->Offset(), 400.0f);
    // The viewport reaches 300 above the centre, so a press at 500 misses it, though the drag ends
    // inside at 200. Had it counted, the offset would have dropped to 100.
    drag(centre + glm::vec2(0, 500), -300.0f);  // a press outside the viewport scrolls nothing
    EXPECT_FLOAT_EQ(view->Offset(), 400.0f);
    drag(centre, -1000.0f);
    EXPECT_FLOAT_EQ(view->Offset(), 0.0f);

    Rect clip;
    ASSERT_TRUE(ClipRectFor(*line, clip));
    EXPECT_EQ(clip.min, centre - glm::vec2(400, 300));
    EXPECT_EQ(clip.max, centre + glm::vec2(400, 300));
    EXPECT_FALSE(ClipRectFor(*view->content->Parent(), clip)) << "the viewport itself is not clipped";
}

}  // namespace
}  // namespace salvo
