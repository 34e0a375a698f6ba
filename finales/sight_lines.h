// Lines of sight in a shooting finale. A target is in sight when its aim point shows in the part of
// the screen the finale's HUD leaves free and nothing that a shot cannot bring down stands between
// the camera's eye and it: a prop beside the road, a gate, a crate, a tower, a pillar. Those are
// kept as oriented boxes, one round each drawn shape; building parts, which fall when shot, are
// not among them (the physics sees them).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/entity.h"
#include "platform/render.h"

namespace salvo {

// An oriented box in the world.
struct SightBox {
    glm::vec3 centre{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 half{0.5f};

    // The box round a drawn mesh of `kind`, `size` and `offset` on an entity at `position`, turned
    // by `rotation` (a capsule of height h reaches h above and below its middle; the other kinds,
    // half their size).
    static SightBox OfMesh(MeshKind kind, glm::vec3 size, glm::vec3 offset, glm::vec3 position,
                           glm::quat rotation);
    // A box of half extents `half` about `centre` in the frame of `position` and `rotation`.
    static SightBox InFrame(glm::vec3 centre, glm::vec3 half, glm::vec3 position, glm::quat rotation);
    // This box, given in a thing's own frame, where the thing stands at `position` turned by
    // `rotation`.
    SightBox Placed(glm::vec3 position, glm::quat turn) const {
        return {position + turn * centre, turn * rotation, half};
    }
};

// Whether the segment from `a` to `b` passes through the box (an end inside it counts).
bool SegmentMeets(const SightBox& box, glm::vec3 a, glm::vec3 b);

// The part of the 1080 × 1920 screen a finale leaves to its view, in screen pixels (min x, min y,
// max x, max y): above the scope or fire button, below the kill label, clear of the sides. A target
// whose aim point shows outside it is under the HUD or at the edge, not in sight.
inline constexpr glm::vec4 kFinalePlayArea{60.0f, 400.0f, 1020.0f, 1550.0f};

// Whether a screen point (x, y in pixels, z the distance in front of the camera) lies in the play
// area, in front of the camera.
inline bool InFinalePlayArea(glm::vec3 screen) {
    return screen.z > 0.1f && screen.x >= kFinalePlayArea.x && screen.x <= kFinalePlayArea.z &&
           screen.y >= kFinalePlayArea.y && screen.y <= kFinalePlayArea.w;
}

// A finale camera's view, worked out from where it stands and looks: the same projection the game's
// camera makes on the 1080 × 1920 screen.
struct SightView {
    glm::vec3 eye{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};  // square to forward
    float fieldOfView = 60.0f;       // vertical, degrees

    // Looking from `eye` toward `at`, with `up` the frame's up (made square to the look).
    static SightView Looking(glm::vec3 eye, glm::vec3 at, float fieldOfView, glm::vec3 up);
    glm::vec3 Right() const { return glm::cross(up, forward); }
    // x and y in screen pixels, z the distance in front of the eye (as Camera::WorldToScreenPoint).
    glm::vec3 ToScreen(glm::vec3 world) const;
    // Whether the box lies wholly outside the view (beside, above, below or behind it) or beyond
    // `farthest` in front of the eye: false when any part of it may be seen nearer than that.
    bool Misses(const SightBox& box, float farthest) const;
};

// What stands in a finale's sight that shots pass through, for whoever aims there (the autoplay
// bot asks before it takes a shot). Built with the finale by the level builder.
class FinaleSight : public Component {
  public:
    SALVO_KIND(FinaleSight, Component);
    std::vector<SightBox> blockers;

    // The index of a box the segment from `from` to `to` meets, or -1 when the line is clear.
    int Blocking(glm::vec3 from, glm::vec3 to) const;
};

}  // namespace salvo
