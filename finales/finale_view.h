// What a finale's camera frames: the targets still standing (the enemies and tanks a shot still
// counts), whether one is in view, and a turn of the camera's holder that brings the nearest one
// into view without rolling the picture.
//
// The holder (a camera rig, or the camera's own entity) turns about the world's vertical for the
// sideways part and about the camera's horizontal right axis for the up-and-down part, so a view
// that stands level stays level, and the Euler angles a drag adds to keep meaning what they did.
#pragma once

#include <glm/glm.hpp>

#include "platform/entity.h"

namespace salvo {

class Engine;

namespace finale_view {

// The screen's width over its height: the game keeps 9:16.
inline constexpr float kAspect = 9.0f / 16.0f;
// A finale's opening, and the view after a release, keep a standing target inside this inner
// share of the view: in plain sight, not at its very edge.
inline constexpr float kViewShare = 0.3f;

// A standing enemy, or a tank not yet blown up, active and still taking shots.
bool IsStanding(Entity& target);
// Where a shot aims at a target: the centre of its collider, in the world.
glm::vec3 AimPoint(Entity& target);
// The standing target nearest the centre of a view from `eye` along `forward` (by angle), or null.
Entity* NearestStanding(Engine& engine, glm::vec3 eye, glm::vec3 forward);

// Where `point` lies in a view from `camera` (its forward is +z, its up +y) with the vertical field
// `fov` (degrees): how far off the centre, sideways and up, as a share of the half-width and the
// half-height of the view, each way (1 at the view's edge). Behind the camera: very far.
glm::vec2 OffCentre(const Entity& camera, float fov, glm::vec3 point);
// True when `point` lies inside the inner `share` of that view (1: anywhere in it).
bool InView(const Entity& camera, float fov, glm::vec3 point, float share = 1.0f);
// True when some standing target's aim point is inside the view.
bool AnyStandingInView(Engine& engine, const Entity& camera, float fov, float share = 1.0f);

// Turns `holder` (which carries `camera` or is it) by `fraction` of what it takes to bring `point`
// inside the inner `share` of a view of `fov` degrees: 1 turns all the way. Returns true when the
// point is inside by then (no more turning needed).
bool TurnToward(Entity& holder, const Entity& camera, glm::vec3 point, float fov, float share,
                float fraction);

}  // namespace finale_view
}  // namespace salvo
