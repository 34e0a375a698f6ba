// Small builders for world content: coloured meshes and labels standing in the world.
#pragma once

#include <string>

#include "platform/render.h"
#include "platform/ui.h"

namespace salvo::world {

// A mesh of the given kind, colour and size (and offset) on the entity.
MeshRenderer& AddMesh(Entity& e, MeshKind kind, glm::vec4 color, glm::vec3 size,
                      glm::vec3 offset = glm::vec3(0.0f), float shininess = 0.0f);
// An outlined label in the world, laid out on one line in a box of reference pixels.
Label& AddWorldLabel(Entity& e, const std::string& text, float fontSize, glm::vec2 box);

}  // namespace salvo::world
