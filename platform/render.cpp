/*
 * Computes the drift shared by swaying meshes and keeps the engine's draw lists in step with
 * activation: each renderer joins its list when activated and leaves it when deactivated, so
 * DrawLists must already be in the engine.
 */
#include "platform/render.h"

namespace salvo {

SALVO_DEFINE_KIND(DirectionalLight);
SALVO_DEFINE_KIND(DrawLists);
SALVO_DEFINE_KIND(MeshInstances);
SALVO_DEFINE_KIND(MeshRenderer);
SALVO_DEFINE_KIND(Sky);
SALVO_DEFINE_KIND(SpriteRenderer);

glm::vec3 Sway::At(int64_t tick) const {
    const int64_t elapsed = tick - fromTick;
    if (!on || elapsed <= 0 || halfTicks <= 0) return glm::vec3(0.0f);
    // Odd halves run back.
    const float t =
        static_cast<float>(static_cast<double>(elapsed % halfTicks) / static_cast<double>(halfTicks));
    // With halfTicks 10, elapsed 13 gives t 0.3 in the second half, so progress is 0.7; at 10 it
    // is 1 and at 20 it is back to 0.
    const float progress = (elapsed / halfTicks) % 2 == 1 ? 1.0f - t : t;
    return swing * Evaluate(ease, progress);
}

void MeshRenderer::OnActivate() {
    GetEngine().FindSubsystem<DrawLists>()->meshes.Add(*this);
}

void MeshRenderer::OnDeactivate() {
    GetEngine().FindSubsystem<DrawLists>()->meshes.Remove(*this);
}

void MeshInstances::OnActivate() {
    GetEngine().FindSubsystem<DrawLists>()->instanced.Add(*this);
}

void MeshInstances::OnDeactivate() {
    GetEngine().FindSubsystem<DrawLists>()->instanced.Remove(*this);
}

void SpriteRenderer::OnActivate() {
    GetEngine().FindSubsystem<DrawLists>()->sprites.Add(*this);
}

void SpriteRenderer::OnDeactivate() {
    GetEngine().FindSubsystem<DrawLists>()->sprites.Remove(*this);
}

}  // namespace salvo
