// Builders of the army half of a level: the templates (a row with its bullets, the loose bullet,
// the coin icons), the things along the track (gates, money, bullet pickups, decorations, the
// finish line), the road itself and the army.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "finales/sight_lines.h"
#include "platform/path.h"
#include "platform/scene.h"
#include "scenes/level_data.h"

namespace salvo {

class Engine;

inline constexpr const char* kBulletRowTemplate = "Bullet Row";
inline constexpr const char* kLooseBulletTemplate = "Loose Bullet";
inline constexpr const char* kMoneyUiBundleTemplate = "Money Ui Bundle";

// Brass rounds with copper tips, and the rest of the army's palette.
inline constexpr glm::vec4 kBrass{0.86f, 0.66f, 0.26f, 1.0f};
inline constexpr glm::vec4 kBrassRim{0.66f, 0.47f, 0.16f, 1.0f};
inline constexpr glm::vec4 kCopper{0.80f, 0.42f, 0.24f, 1.0f};

// Registers the army's templates with the level's row settings (each level may have its own row).
void RegisterArmyTemplates(Engine& engine, const LevelRowTemplate& row);

// One standing round under `parent`: a brass case with a rim and a copper tip, `height` tall.
Entity& BuildRound(Scene& scene, Entity* parent, const std::string& name, float height = 0.62f);
// A row: `bullets` rounds across, listed from the centre outwards (right, left, right, ...), so a
// row widens evenly; the first `shown` are on.
Entity& BuildBulletRow(Scene& scene, const LevelRowTemplate& row);
Entity& BuildLooseBullet(Scene& scene);
// A group of coin icons for the screen canvas.
Entity& BuildMoneyUiBundle(Scene& scene);

// The world pose of a place along the track, facing along it.
struct TrackPose {
    glm::vec3 position;
    glm::quat rotation;
};
TrackPose PoseAt(const SplinePath& path, const TrackPlace& place);

// The width a gate of `gates` takes: `full`, or less where another gate stands beside it (closer
// than `nearAlong` along the road), so that each keeps to its own part of the road; at least `least`.
template <class Gate>
float GateWidthBeside(const std::vector<Gate>& gates, const Gate& gate, float full, float nearAlong,
                      float least) {
    float width = full;
    for (const Gate& other : gates)
        if (&other != &gate && std::abs(other.place.at - gate.place.at) < nearAlong)
            width = std::min(width, std::abs(other.place.x - gate.place.x) - 0.1f);
    return std::max(width, least);
}

Entity& BuildGate(Scene& scene, const LevelGate& gate, float width);
// What a gate of `width` fills in its own frame (posts, beam, panel and labels): the view behind it
// is hidden.
SightBox GateSightBox(float width);
// The finish line's arch in its own frame: its two posts and its banner (the road between them is
// open).
std::vector<SightBox> FinishArchSightBoxes(float width);
Entity& BuildDollar(Scene& scene);
Entity& BuildBulletPickup(Scene& scene);
Entity& BuildDecoration(Scene& scene, const std::string& kind);
Entity& BuildFinishLine(Scene& scene, float width);
// The grass everywhere around the road: a plane this high and this wide, under the track's middle.
inline constexpr float kGroundHeight = -0.15f;
inline constexpr float kGroundSize = 800.0f;
// What the grass hides: everything below it.
SightBox GroundSightBox(const SplinePath& path);

// The road along the path with its edge lines and the verge beside it, and the ground around it,
// in the scenery's colours.
Entity& BuildTrack(Scene& scene, const SplinePath& path, float width, float length,
                   const LevelScenery& scenery = {});

// The army: the entity with BulletsController and BulletSnakeMovement, its head (the moving node,
// with the path follower, BulletInteractions and the counter) and its rows.
// Returns the army; its head is the child named "Head".
Entity& BuildArmy(Scene& scene, const LevelArmy& army, std::shared_ptr<const SplinePath> path, float startAt);

// Everything of the level file along the track, placed on it.
void BuildTrackContent(Scene& scene, const LevelData& level, const SplinePath& path);

}  // namespace salvo
