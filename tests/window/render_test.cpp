// Renders small scenes into a real (or offscreen) window and reads the screenshot back.
#include "platform/render.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/gl/renderer.h"
#include "platform/input.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/sdl/window.h"
#include "platform/ui.h"
#include "platform/vibration.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

namespace salvo {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;

    // The pixel under a point of the reference screen (origin bottom left).
    glm::ivec3 At(glm::vec2 reference) const {
        int x = std::clamp(static_cast<int>(reference.x / kScreenWidth * static_cast<float>(width)), 0,
                           width - 1);
        int y =
            std::clamp(static_cast<int>((1.0f - reference.y / kScreenHeight) * static_cast<float>(height)), 0,
                       height - 1);
        const unsigned char* p =
            &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
        return {p[0], p[1], p[2]};
    }
};

int Difference(glm::ivec3 a, glm::ivec3 b) {
    glm::ivec3 d = glm::abs(a - b);
    return std::max(d.x, std::max(d.y, d.z));
}

// A window, an engine drawing into it, and a scene built by the test. The window outlives the
// engine, so the renderer can free its GL objects.
class RenderFixture : public ::testing::Test {
  protected:
    void Open(int width = 540, int height = 960, int samples = 4) {
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.samples = samples;
        options.vsync = false;
        options.title = "salvo test";
        window = std::make_unique<Window>(options);
        engine = std::make_unique<Engine>();
        auto owned = std::make_unique<GlRenderer>(*window);
        renderer = owned.get();
        engine->AddSubsystem(std::move(owned));
    }

    void TearDown() override {
        engine.reset();
        window.reset();
    }

    Scene& World() { return engine->ActiveScene(); }

    // A camera ten units behind the origin and four up, looking at it.
    Camera& AddCamera() {
        Entity& e = World().CreateEntity("Main Camera");
        e.SetTag("MainCamera");
        e.SetPosition({0, 4, -10});
        e.SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0, -4, 10)), glm::vec3(0, 1, 0)));
        auto& camera = e.AddComponent<Camera>();
        return camera;
    }

    MeshRenderer& AddMesh(MeshKind kind, glm::vec3 position, glm::vec3 scale, glm::vec4 color) {
        Entity& e = World().CreateEntity("Mesh");
        e.SetPosition(position);
        e.SetLocalScale(scale);
        auto& r = e.AddComponent<MeshRenderer>();
        r.mesh = kind;
        r.material.color = color;
        return r;
    }

    Entity& AddCanvas() {
        Entity& e = World().CreateEntity("Canvas");
        e.AddComponent<Canvas>();
        return e;
    }

    Entity& AddUi(Entity& parent, const std::string& name, glm::vec2 centre, glm::vec2 size) {
        Entity& e = World().CreateEntity(name, &parent);
        // Anchored at the bottom left of the screen, so the anchored position is the screen point.
        Layout(e, glm::vec2(0), glm::vec2(0), centre, size);
        return e;
    }

    Picture Render(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine->Frame();
        std::string path =
            (std::filesystem::temp_directory_path() /
             ("salvo_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
              std::to_string(::getpid()) + "_" + std::to_string(shots++) + ".png"))
                .string();
        EXPECT_TRUE(window->Screenshot(path));
        window->Present();
        Picture picture;
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 3);
        EXPECT_NE(data, nullptr) << "cannot read back " << path;
        if (data) {
            picture.rgb.assign(
                data, data + static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
            stbi_image_free(data);
        }
        if (!keepShots) std::filesystem::remove(path);
        return picture;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
    GlRenderer* renderer = nullptr;
    int shots = 0;
    // SALVO_KEEP_SHOTS=1 leaves the screenshots in the temp folder, for looking at them.
    bool keepShots = std::getenv("SALVO_KEEP_SHOTS") != nullptr;
};

// The fixture: a pale road, a red box at the screen's centre, a translucent gate panel with its
// label standing in the world, and a title label on a rounded panel at the top.
TEST_F(RenderFixture, BoxAtCentreTitleInItsRectAndNineBySixteen) {
    Open();
    const glm::vec2 titleCentre(540, 1660), titleSize(560, 200);
    Label* title = nullptr;
    {
        Engine::BuildScope scope(*engine);
        Camera& camera = AddCamera();
        Entity& sun = World().CreateEntity("Sun");
        sun.SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0.4f, -1.0f, 0.6f)), glm::vec3(0, 1, 0)));
        sun.AddComponent<DirectionalLight>();
        World().CreateEntity("Sky").AddComponent<Sky>();
        AddMesh(MeshKind::Plane, {0, -0.5f, 10}, {6, 1, 60}, {0.93f, 0.9f, 0.84f, 1});
        AddMesh(MeshKind::Box, {-3.05f, -0.45f, 10}, {0.1f, 0.1f, 60}, {1, 1, 1, 1});
        AddMesh(MeshKind::Box, {3.05f, -0.45f, 10}, {0.1f, 0.1f, 60}, {1, 1, 1, 1});
        AddMesh(MeshKind::Box, {0, 0, 0}, {1.4f, 1.4f, 1.4f}, {0.9f, 0.15f, 0.12f, 1});
        AddMesh(MeshKind::Box, {1.6f, 0.7f, 5}, {2.6f, 2.4f, 0.1f}, {0.2f, 0.55f, 1.0f, 0.45f});
        Entity& gateText = World().CreateEntity("Gate Label");
        gateText.SetPosition({1.6f, 0.8f, 4.9f});
        auto& gateLabel = gateText.AddComponent<Label>();
        gateLabel.fontSize = 120;
        gateLabel.outline = true;
        gateLabel.SetText("+2");
        AddMesh(MeshKind::Cylinder, {-1.8f, 0.0f, 3}, {0.8f, 1.0f, 0.8f}, {0.98f, 0.78f, 0.25f, 1})
            .material.shininess = 0.8f;

        Entity& canvas = AddCanvas();
        Entity& panel = AddUi(canvas, "Panel", titleCentre, titleSize + glm::vec2(80, 40));
        auto& image = panel.AddComponent<Image>();
        image.shape = Image::Shape::Rounded;
        image.color = {0.12f, 0.2f, 0.35f, 0.55f};
        Entity& text = AddUi(canvas, "Title", titleCentre, titleSize);
        title = &text.AddComponent<Label>();
        title->fontSize = 120;
        title->SetText("任务 1");

        glm::vec3 centre = camera.WorldToScreenPoint({0, 0, 0});
        ASSERT_NEAR(centre.x, 540, 1);
        ASSERT_NEAR(centre.y, 960, 1);
    }
    Picture shot = Render();
    ASSERT_EQ(shot.width * 16, shot.height * 9);
    EXPECT_EQ(shot.width, 540);

    glm::ivec3 box = shot.At({540, 960});
    EXPECT_GT(box.r, 150) << "the red box is at the centre";
    EXPECT_LT(box.g, 80);
    EXPECT_LT(box.b, 80);
    glm::ivec3 sky = shot.At({540, 1900});
    EXPECT_GT(sky.b, sky.r) << "a blue sky at the top";

    // Text shows inside the title's rect, and only there: compare with the same frame untitled.
    title->SetText("");
    Picture plain = Render();
    int inside = 0, total = 0, outside = 0;
    for (float y = 0; y < kScreenHeight; y += 4) {
        for (float x = 0; x < kScreenWidth; x += 4) {
            bool changed = Difference(shot.At({x, y}), plain.At({x, y})) > 40;
            bool in = std::abs(x - titleCentre.x) <= titleSize.x / 2 &&
                      std::abs(y - titleCentre.y) <= titleSize.y / 2;
            if (in) {
                ++total;
                inside += changed;
            } else {
                outside += changed;
            }
        }
    }
    EXPECT_GT(inside, total / 20) << "text covers part of the title's rect";
    EXPECT_EQ(outside, 0) << "no text outside the title's rect";
}

// 2,000 boxes of five colours and a row of world labels draw in a handful of instanced calls.
TEST_F(RenderFixture, ManyBoxesDrawInFewCalls) {
    Open();
    {
        Engine::BuildScope scope(*engine);
        AddCamera();
        const glm::vec4 colours[5] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}};
        for (int i = 0; i < 2000; ++i)
            AddMesh(MeshKind::Box,
                    {static_cast<float>(i % 40) * 0.3f - 6, 0, static_cast<float>(i / 40) * 0.5f},
                    glm::vec3(0.2f), colours[i % 5]);
        for (int i = 0; i < 200; ++i) {
            Entity& e = World().CreateEntity("Tag");
            e.SetPosition({static_cast<float>(i % 20) - 10, 1.5f, static_cast<float>(i / 20) * 2});
            e.AddComponent<Label>().SetText("+" + std::to_string(i));
        }
    }
    Render();
    // The field is wider than the view: what lies beside it is culled.
    EXPECT_EQ(renderer->Stats().meshInstances + renderer->Stats().culledMeshes, 2000);
    EXPECT_GT(renderer->Stats().meshInstances, 1000);
    EXPECT_GT(renderer->Stats().glyphs, 200);
    EXPECT_LE(renderer->DrawCalls(), 30);
}

// Meshes and world labels wholly outside the view are not drawn; the bounds follow an entity that
// moves into view.
TEST_F(RenderFixture, OnlyWhatTheCameraSeesIsDrawn) {
    Open();
    Entity* mover = nullptr;
    {
        Engine::BuildScope scope(*engine);
        AddCamera();
        AddMesh(MeshKind::Box, {0, 0, 0}, glm::vec3(1.5f), {1, 0.1f, 0.1f, 1});    // in front
        AddMesh(MeshKind::Box, {0, 4, -16}, glm::vec3(1.5f), {0.1f, 1, 0.1f, 1});  // behind the camera
        mover = &AddMesh(MeshKind::Sphere, {30, 0, 0}, glm::vec3(1.0f), {0.1f, 0.1f, 1, 1}).GetEntity();
        for (glm::vec3 at : {glm::vec3(0, 1.8f, 0), glm::vec3(0, 4, -16)}) {
            Entity& e = World().CreateEntity("Tag");
            e.SetPosition(at);
            e.AddComponent<Label>().SetText("+5");
        }
    }
    Picture first = Render();
    EXPECT_EQ(renderer->Stats().meshInstances, 1);
    EXPECT_EQ(renderer->Stats().culledMeshes, 2);
    EXPECT_EQ(renderer->Stats().culledLabels, 1);
    EXPECT_GT(renderer->Stats().glyphs, 0) << "the label in front is drawn";
    EXPECT_GT(first.At({540, 960}).r, 150) << "the box in front shows";

    mover->SetPosition({1.2f, 0, -1});
    Render();
    EXPECT_EQ(renderer->Stats().meshInstances, 2);
    EXPECT_EQ(renderer->Stats().culledMeshes, 1);
}

// A mesh wholly farther from the camera than its draw distance is not drawn, one that reaches
// nearer is: a small sphere far down the view goes, a wide ground whose middle lies as far stays.
TEST_F(RenderFixture, MeshesWhollyBeyondTheirDrawDistanceAreNotDrawn) {
    Open();
    {
        Engine::BuildScope scope(*engine);
        AddCamera();
        AddMesh(MeshKind::Box, {0, 0, 0}, glm::vec3(1.5f), {1, 0.1f, 0.1f, 1}).drawDistance = 50.0f;
        AddMesh(MeshKind::Sphere, {0, 0, 60}, glm::vec3(2.0f), {0.1f, 1, 0.1f, 1}).drawDistance = 50.0f;
        AddMesh(MeshKind::Sphere, {2, 0, 60}, glm::vec3(2.0f), {0.1f, 1, 0.1f, 1});
        AddMesh(MeshKind::Plane, {0, -1, 60}, glm::vec3(100.0f), {0.1f, 0.1f, 1, 1}).drawDistance = 50.0f;
    }
    Render();
    EXPECT_EQ(renderer->Stats().meshInstances, 3);
    EXPECT_EQ(renderer->Stats().culledMeshes, 1);
}

// A mesh whose outline shows fewer pixels across than its least is not drawn: the same small
// cylinder near the camera is, far down the view it goes, and one far away without a least stays.
TEST_F(RenderFixture, MeshesSmallerOnScreenThanTheirLeastAreNotDrawn) {
    Open();
    {
        Engine::BuildScope scope(*engine);
        AddCamera();
        AddMesh(MeshKind::Cylinder, {0, 0, 0}, glm::vec3(0.5f), {1, 0.1f, 0.1f, 1}).minPixels = 10.0f;
        AddMesh(MeshKind::Cylinder, {0, 0, 300}, glm::vec3(0.5f), {0.1f, 1, 0.1f, 1}).minPixels = 10.0f;
        AddMesh(MeshKind::Cylinder, {1, 0, 300}, glm::vec3(0.5f), {0.1f, 0.1f, 1, 1});
    }
    Render();
    EXPECT_EQ(renderer->Stats().meshInstances, 2);
    EXPECT_EQ(renderer->Stats().culledMeshes, 1);
}

// Each mesh is drawn by the shader variant it needs: a shiny sphere shows a highlight that the same
// sphere without a shininess lacks, and a round sprite is cut to its disc while a square one fills
// its quad.
TEST_F(RenderFixture, EachMeshGetsTheHighlightAndTheDiscItNeeds) {
    Open();
    {
        Engine::BuildScope scope(*engine);
        AddCamera();
        Entity& sun = World().CreateEntity("Sun");
        sun.SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0.0f, -0.6f, 1.0f)), glm::vec3(0, 1, 0)));
        sun.AddComponent<DirectionalLight>();
        AddMesh(MeshKind::Sphere, {-1.5f, 1, 0}, glm::vec3(2.0f), {0.5f, 0.1f, 0.1f, 1}).material.shininess =
            1.0f;
        AddMesh(MeshKind::Sphere, {1.5f, 1, 0}, glm::vec3(2.0f), {0.5f, 0.1f, 0.1f, 1});
        for (float x : {-1.5f, 1.5f}) {
            Entity& e = World().CreateEntity("Sprite");
            e.SetPosition({x, -2.0f, 0});
            e.SetLocalScale(glm::vec3(2.0f));
            auto& sprite = e.AddComponent<SpriteRenderer>();
            sprite.color = {0, 0, 1, 1};
            if (x < 0) sprite.shape = SpriteRenderer::Shape::Circle;
        }
    }
    Picture p = Render();
    // The greenest pixel within the sphere's outline: the highlight whitens the red.
    auto brightest = [&](float x) {
        int most = 0;
        for (float dx = -0.8f; dx <= 0.8f; dx += 0.05f)
            for (float dy = -0.8f; dy <= 0.8f; dy += 0.05f) {
                if (dx * dx + dy * dy > 0.64f) continue;
                glm::vec3 s = Camera::Main()->WorldToScreenPoint({x + dx, 1 + dy, 0});
                most = std::max(most, p.At({s.x, s.y}).g);
            }
        return most;
    };
    EXPECT_GT(brightest(-1.5f), brightest(1.5f) + 40) << "the highlight on the shiny sphere only";
    // Near a sprite's corner: the sprite's pure blue, or the pale sky behind it.
    auto corner = [&](float x) {
        glm::vec3 s = Camera::Main()->WorldToScreenPoint({x - 0.9f, -2.9f, 0});
        return p.At({s.x, s.y});
    };
    EXPECT_GT(corner(-1.5f).r, 100) << "the round sprite's corner is cut away";
    EXPECT_LT(corner(1.5f).r, 30) << "the square sprite's corner is drawn";
}

// At half the resolution the world is drawn coarser and stretched over the viewport, and the UI
// over it is drawn as sharp as ever: the box stays at the centre, and the title's text is the same
// pixel for pixel.
TEST_F(RenderFixture, TheWorldAtHalfTheResolutionUnderASharpUi) {
    Open(540, 960, 0);
    {
        Engine::BuildScope scope(*engine);
        AddCamera();
        AddMesh(MeshKind::Box, {0, 0, 0}, {1.4f, 1.4f, 1.4f}, {0.9f, 0.15f, 0.12f, 1});
        AddMesh(MeshKind::Sphere, {2, 0.5f, 4}, glm::vec3(1.5f), {0.1f, 0.6f, 0.2f, 1});
        Entity& canvas = AddCanvas();
        Entity& text = AddUi(canvas, "Title", {540, 1660}, {560, 200});
        auto& title = text.AddComponent<Label>();
        title.fontSize = 120;
        title.SetText("任务 1");
    }
    Picture full = Render();
    renderer->SetWorldScale(0.5f);
    Picture half = Render();
    EXPECT_FLOAT_EQ(renderer->WorldScale(), 0.5f);
    glm::ivec3 box = half.At({540, 960});
    EXPECT_GT(box.r, 150) << "the red box is still at the centre";
    EXPECT_LT(box.g, 80);
    int worldChanged = 0, textChanged = 0;
    for (float y = 0; y < kScreenHeight; y += 4)
        for (float x = 0; x < kScreenWidth; x += 4) {
            // The sky behind the text is stretched too, a level or two apart: the text is not.
            bool changed = Difference(full.At({x, y}), half.At({x, y})) > 40;
            if (std::abs(x - 540) <= 280 && std::abs(y - 1660) <= 100)
                textChanged += changed;
            else
                worldChanged += changed;
        }
    EXPECT_EQ(textChanged, 0) << "the UI is drawn at full resolution";
    EXPECT_GT(worldChanged, 0) << "the world's edges are coarser";
}

// A field of translucent gate panels with translucent glows on the ground between them costs one
// call for the panels and one for the glows, and a glow behind a panel is still tinted by it.
TEST_F(RenderFixture, TranslucentFieldsDrawInOneCallPerKindAndStillBlendBackToFront) {
    Open();
    {
        Engine::BuildScope scope(*engine);
        AddCamera();
        // A dark wall behind everything, so the order of blending shows in the colour.
        MeshRenderer& wall = AddMesh(MeshKind::Box, {0, 2, 40}, {60, 40, 1}, {0.2f, 0.2f, 0.2f, 1});
        wall.material.unlit = true;
        // Panels first and last, so the farthest translucent thing is a panel.
        for (int i = 0; i <= 8; ++i) {
            float z = static_cast<float>(i) * 4.0f;
            MeshRenderer& panel = AddMesh(MeshKind::Box, {0, 1.25f, z}, {2.5f, 2.5f, 0.05f}, {0, 0, 1, 0.5f});
            panel.material.unlit = true;
            if (i == 8) break;
            Entity& glow = World().CreateEntity("Glow");
            glow.SetPosition({0, 0.02f, z + 2.0f});
            glow.SetLocalEulerAngles({90, 0, 0});
            glow.SetLocalScale(glm::vec3(0.6f));
            auto& sprite = glow.AddComponent<SpriteRenderer>();
            sprite.billboard = false;
            sprite.shape = SpriteRenderer::Shape::Circle;
            sprite.color = {1, 0, 0, 0.5f};
        }
    }
    Picture p = Render();
    EXPECT_EQ(renderer->DrawCalls(), 4) << "sky, wall, panels, glows";
    // The nearest glow seen through the nearest panel, with the wall behind: drawn glow first, the
    // blue panel tints it; drawn the other way round, the red would lie over the blue.
    glm::vec3 screen = Camera::Main()->WorldToScreenPoint({0, 0.02f, 2});
    glm::ivec3 c = p.At({screen.x, screen.y});
    EXPECT_GT(c.b, 110) << "the panel is in front";
    EXPECT_GT(c.r, 40) << "the glow shows through it";
    EXPECT_LT(c.r, 110) << "the glow is behind the panel";
}

// A translucent panel in front of an opaque box blends over it, whatever order they were added.
TEST_F(RenderFixture, TranslucentSurfacesBlendOverWhatIsBehind) {
    Open();
    {
        Engine::BuildScope scope(*engine);
        AddCamera();
        // On the line of sight to the box's centre, nearer, and added first.
        AddMesh(MeshKind::Box, {0, 0.8f, -2}, {1, 1, 0.05f}, {0.1f, 0.3f, 1.0f, 0.5f});
        AddMesh(MeshKind::Box, {0, 0, 0}, {2, 2, 2}, {1, 0.1f, 0.1f, 1});
    }
    glm::ivec3 c = Render().At({540, 960});
    EXPECT_GT(c.r, 60) << "the red box shows through";
    EXPECT_GT(c.b, 90) << "tinted by the blue panel";
}

// Image shapes and fills, sampled at points of a 400 × 400 image centred on the screen.
TEST_F(RenderFixture, ImageShapesAndFill) {
    struct Case {
        const char* name;
        Image::Shape shape;
        float fill;
        glm::vec2 offset;  // from the image's centre, in reference pixels
        bool covered;
    };
    const Case cases[] = {
        {"rect corner", Image::Shape::Rect, 1, {-195, -195}, true},
        {"rounded corner", Image::Shape::Rounded, 1, {-196, -196}, false},
        {"rounded edge", Image::Shape::Rounded, 1, {0, -195}, true},
        {"circle corner", Image::Shape::Circle, 1, {-150, 150}, false},
        {"circle edge", Image::Shape::Circle, 1, {195, 0}, true},
        {"fill left", Image::Shape::Rect, 0.5f, {-100, 0}, true},
        {"fill right", Image::Shape::Rect, 0.5f, {100, 0}, false},
    };
    Open();
    Image* image = nullptr;
    {
        Engine::BuildScope scope(*engine);
        Entity& canvas = AddCanvas();
        Entity& e = AddUi(canvas, "Image", {540, 960}, {400, 400});
        image = &e.AddComponent<Image>();
        image->color = {0, 0, 0, 1};
        image->cornerRadius = 60;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image->shape = c.shape;
        image->fillAmount = c.fill;
        glm::ivec3 p = Render().At(glm::vec2(540, 960) + c.offset);
        EXPECT_EQ(p.r + p.g + p.b < 30, c.covered) << p.r << "," << p.g << "," << p.b;
    }
}

// A label's entity scale grows its text on screen.
TEST_F(RenderFixture, LabelScaleGrowsTheText) {
    Open();
    Label* label = nullptr;
    {
        Engine::BuildScope scope(*engine);
        Entity& canvas = AddCanvas();
        Entity& e = AddUi(canvas, "Count", {540, 960}, {300, 120});
        label = &e.AddComponent<Label>();
        label->color = {0, 0, 0, 1};
        label->fontSize = 80;
        label->SetText("888");
    }
    auto inked = [](const Picture& p) {
        int n = 0;
        for (float y = 560; y < 1360; y += 4)
            for (float x = 140; x < 940; x += 4) n += p.At({x, y}).r < 80;
        return n;
    };
    int normal = inked(Render());
    label->GetEntity().SetLocalScale(glm::vec3(2.0f));
    int doubled = inked(Render());
    EXPECT_GT(normal, 0);
    EXPECT_GT(doubled, normal * 3) << "twice the size is about four times the ink";
}

// The letterbox of a window wider than 9:16: black bars, the game's viewport still 9:16.
TEST_F(RenderFixture, WideWindowHasBlackBars) {
    Open(800, 960);
    {
        Engine::BuildScope scope(*engine);
        World().CreateEntity("Sky").AddComponent<Sky>();
    }
    glm::ivec2 drawable = window->DrawableSize();
    Viewport v = window->GameViewport();
    EXPECT_EQ(v.width * 16, v.height * 9);
    EXPECT_GT(v.x, 0);
    engine->Frame();
    unsigned char bar[4] = {9, 9, 9, 9}, game[4] = {0, 0, 0, 0};
    glReadPixels(v.x / 2, drawable.y / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bar);
    glReadPixels(v.x + v.width / 2, drawable.y / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, game);
    window->Present();
    EXPECT_EQ(bar[0] + bar[1] + bar[2], 0);
    EXPECT_GT(game[2], 200) << "the sky fills the viewport";
}

// A running vibration shakes the frame: the picture moves, then settles back.
TEST_F(RenderFixture, VibrationShakesTheFrame) {
    Open();
    {
        Engine::BuildScope scope(*engine);
        Entity& canvas = AddCanvas();
        AddUi(canvas, "Edge", {270, 960}, {540, 1920}).AddComponent<Image>().color = {0, 0, 0, 1};
    }
    Picture still = Render();
    engine->GetVibration().Vibrate(500, engine->GetTime().realTime);
    int moved = 0;
    for (int i = 0; i < 4; ++i) {
        Picture shaken = Render();
        for (float y = 100; y < 1800; y += 50)
            for (float x = 520; x < 560; x += 1)
                moved += Difference(shaken.At({x, y}), still.At({x, y})) > 40;
    }
    EXPECT_GT(moved, 0);
}

// A browser may lose the GL context and give it back empty: rebuilt, the renderer draws the same
// frame as before, its meshes, sky, world label and screen text (the font atlas) all there again.
TEST_F(RenderFixture, RebuiltAfterContextLossDrawsTheSameFrame) {
    Open();
    {
        Engine::BuildScope scope(*engine);
        AddCamera();
        World().CreateEntity("Sky").AddComponent<Sky>();
        AddMesh(MeshKind::Box, {0, 0, 0}, {1.4f, 1.4f, 1.4f}, {0.9f, 0.15f, 0.12f, 1});
        AddMesh(MeshKind::Box, {1.6f, 0.7f, 5}, {2.6f, 2.4f, 0.1f}, {0.2f, 0.55f, 1.0f, 0.45f});
        Entity& gateText = World().CreateEntity("Gate Label");
        gateText.SetPosition({1.6f, 0.8f, 4.9f});
        auto& gateLabel = gateText.AddComponent<Label>();
        gateLabel.fontSize = 120;
        gateLabel.SetText("+2");
        Entity& canvas = AddCanvas();
        AddUi(canvas, "Title", {540, 1660}, {560, 200}).AddComponent<Label>().SetText("任务 1");
    }
    Picture before = Render();
    renderer->RebuildAfterContextLoss();
    Picture after = Render();
    ASSERT_EQ(after.rgb.size(), before.rgb.size());
    int differing = 0;
    for (size_t i = 0; i < before.rgb.size(); ++i) differing += std::abs(before.rgb[i] - after.rgb[i]) > 8;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
}  // namespace salvo
