/*
 * Records the starting alpha of each mesh and label on the first frame, then in late frames scales
 * those records by the opacity for the camera's distance, so repeated fades never compound.
 */
#include "army/finish_arch.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(FinishArch);

float FinishArch::OpacityAt(float distance) const {
    // Equal or reversed limits make a hard step at fadeTo, with no division by zero.
    if (fadeFrom <= fadeTo) return distance >= fadeTo ? 1.0f : 0.0f;
    // With the defaults, 7.75 gives (7.75 - 4.5) / 6.5 = 0.5.
    return std::clamp((distance - fadeTo) / (fadeFrom - fadeTo), 0.0f, 1.0f);
}

void FinishArch::OnFirstFrame() {
    for (MeshRenderer* mesh : GetEntity().GetComponentsInChildren<MeshRenderer>(true)) {
        _meshes.push_back(mesh);
        _meshAlpha.push_back(mesh->material.color.a);
    }
    for (Label* label : GetEntity().GetComponentsInChildren<Label>(true)) {
        _labels.push_back(label);
        _labelAlpha.push_back(label->color.a);
    }
}

void FinishArch::OnLateFrame() {
    Camera* camera = Camera::Main();
    if (!camera) return;
    const Entity& arch = GetEntity();
    // Only the offset along the arch's forward axis counts, on either side of it.
    float distance = std::abs(glm::dot(camera->GetEntity().Position() - arch.Position(), arch.Forward()));
    float opacity = OpacityAt(distance);
    if (opacity == _opacity) return;
    _opacity = opacity;
    for (size_t i = 0; i < _meshes.size(); ++i) _meshes[i]->material.color.a = _meshAlpha[i] * opacity;
    for (size_t i = 0; i < _labels.size(); ++i) _labels[i]->color.a = _labelAlpha[i] * opacity;
}

}  // namespace salvo
