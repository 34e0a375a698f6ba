// Throwing a resting body: it turns dynamic (and joins the physics world, if it waited outside it)
// and leaves with the velocity an impulse gives it.
#pragma once

#include <glm/glm.hpp>

#include "platform/physics.h"

namespace salvo {

// Makes the body dynamic and gives it `impulse`. The velocity is set rather than pushed, so it
// holds even before the world has rebuilt the body as a dynamic one.
inline void launch_body(RigidBody& body, glm::vec3 impulse) {
    body.isKinematic = false;
    body.SetEnabled(true);
    body.SetVelocity(body.mass > 0.0f ? impulse / body.mass : impulse);
    body.WakeUp();
}

}  // namespace salvo
