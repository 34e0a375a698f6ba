// A stored template as the runner's components name it: the template's name in the engine's
// registry, with the position and rotation the template itself stands at.
#pragma once

#include <glm/glm.hpp>
#include <string>

namespace salvo {

struct EntityTemplate {
    std::string name;
    glm::vec3 position{0.0f};
    glm::vec3 euler{0.0f};  // degrees
};

}  // namespace salvo
