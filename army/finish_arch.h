// The arch over the finish line fades out as the camera comes close, so a camera that rides on
// through it (following the gun) never has a wall of banner filling the screen. Its meshes and
// labels keep their own colours; only their opacity follows the camera's distance.
#pragma once

#include <vector>

#include "platform/entity.h"

namespace salvo {

class Label;
class MeshRenderer;

class FinishArch : public Component {
  public:
    SALVO_KIND(FinishArch, Component);
    // Fully shown while the camera is farther than fadeFrom from the arch's plane (world units),
    // gone once it is nearer than fadeTo.
    float fadeFrom = 11.0f;
    float fadeTo = 4.5f;

    // The share of the arch's own opacity shown with the camera `distance` from its plane.
    float OpacityAt(float distance) const;
    float Opacity() const { return _opacity; }

    void OnFirstFrame() override;
    void OnLateFrame() override;

  private:
    std::vector<MeshRenderer*> _meshes;
    std::vector<Label*> _labels;
    std::vector<float> _meshAlpha, _labelAlpha;
    float _opacity = 1.0f;
};

}  // namespace salvo
