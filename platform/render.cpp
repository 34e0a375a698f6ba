#include "platform/render.h"

namespace salvo {

SALVO_DEFINE_KIND(DirectionalLight);
SALVO_DEFINE_KIND(DrawLists);
SALVO_DEFINE_KIND(MeshInstances);
SALVO_DEFINE_KIND(MeshRenderer);
SALVO_DEFINE_KIND(Sky);
SALVO_DEFINE_KIND(SpriteRenderer);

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
