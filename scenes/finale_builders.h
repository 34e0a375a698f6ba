// Builds a level's shooting finale from its `sniper` entry: the sniper collider on the track with
// its display group (82 bullets, their landing points, the counter and three stars) and the
// finale's scene as its child 0; the sniper panel; and the shooting canvas with the shooter, its
// scope button, scope and kill label (or the commando's hint).
#pragma once

#include "finales/sight_lines.h"
#include "scenes/army_templates.h"
#include "platform/scene.h"

namespace salvo {

class SplinePath;
struct LevelData;

// Where a finale's scene stands: at the sniper collider's place, turned to the road's heading but
// level, so a road that climbs or falls there tilts neither its ground nor its camera.
TrackPose FinaleFloor(const SplinePath& track, const TrackPlace& place);

// The commando's sandbags stand this far in front of its cover (in the finale's frame).
inline constexpr glm::vec3 kCoverAhead{0.0f, 0.0f, 0.9f};

// What the bullet rack beside the road fills during the finale (its board, counter and icon), in
// the sniper collider's frame.
SightBox RackSightBox();

// Registers the templates the finales spawn (the commando's second-wave enemy).
void RegisterFinaleTemplates(Engine& engine);

// Returns the sniper collider's entity. Throws LevelDataError when the finale's scene would have
// no camera rig for its shooter.
Entity& BuildSniperFinale(Scene& scene, const LevelData& level, const SplinePath& track);

}  // namespace salvo
