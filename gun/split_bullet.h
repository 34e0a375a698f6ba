// The container of a split bullet: its children are the bullets that fly. It stays in use while
// any child flies and frees itself (back to the pool) once the last one is spent; before each
// launch it puts every child back where the template placed it.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "platform/entity.h"

namespace salvo {

class SplitBullet : public Component {
  public:
    SALVO_KIND(SplitBullet, Component);
    // Brings every child back to its template place and switches it on.
    void Rearm();

    void OnCreate() override;
    void OnFrame() override;

  private:
    struct Home {
        Ref<Entity> child;
        glm::vec3 position;
        glm::quat rotation;
    };
    std::vector<Home> _homes;
};

}  // namespace salvo
