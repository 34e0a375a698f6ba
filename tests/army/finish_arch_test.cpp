// The arch over the finish line fades as the camera comes close, whichever side it is on.
#include "army/finish_arch.h"

#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace salvo::testing {
namespace {

// Places an arch with a beam and a banner at z = 100, moves the camera along z and runs one frame
// for each case, then compares the arch's opacity with the alpha on both parts. Equal distances in
// front and behind must give equal fades.
TEST(FinishArch, FadesWithTheCamerasDistanceFromItsPlane) {
    Engine engine;
    Entity* camera = nullptr;
    FinishArch* arch = nullptr;
    MeshRenderer* beam = nullptr;
    Label* banner = nullptr;
    {
        Engine::BuildScope scope(engine);
        Scene& scene = engine.ActiveScene();
        camera = &scene.CreateEntity("Main Camera");
        camera->SetTag("MainCamera");
        camera->AddComponent<Camera>();
        Entity& e = scene.CreateEntity("Arch");
        e.SetPosition({0.0f, 0.0f, 100.0f});
        beam = &e.AddComponent<MeshRenderer>();
        beam->material.color = {1.0f, 0.3f, 0.3f, 1.0f};
        Entity& text = scene.CreateEntity("Banner", &e);
        banner = &text.AddComponent<Label>();
        banner->color = {1.0f, 1.0f, 1.0f, 0.8f};
        arch = &e.AddComponent<FinishArch>();
    }
    struct Case {
        float z;  // the camera's
        float opacity;
    };
    // Halfway between the two fade distances the opacity must be 0.5, so this case follows the
    // component's own settings if they change.
    const float middle = (arch->fadeFrom + arch->fadeTo) * 0.5f;
    for (Case c : {Case{100.0f - 20.0f, 1.0f}, Case{100.0f - middle, 0.5f}, Case{100.0f - 2.0f, 0.0f},
                   Case{100.0f + middle, 0.5f}, Case{100.0f + 30.0f, 1.0f}}) {
        SCOPED_TRACE(c.z);
        // The camera stays off the axis: at z = 98 it is about 7 units from the arch's origin but
        // 2 from its plane, and only the latter counts.
        camera->SetPosition({3.0f, 6.0f, c.z});
        engine.Frame();
        EXPECT_NEAR(arch->Opacity(), c.opacity, 1e-4f);
        EXPECT_NEAR(beam->material.color.a, c.opacity, 1e-4f);
        EXPECT_NEAR(banner->color.a, 0.8f * c.opacity, 1e-4f) << "each part keeps its own opacity";
        EXPECT_FLOAT_EQ(beam->material.color.r, 1.0f);
    }
}

}  // namespace
}  // namespace salvo::testing
