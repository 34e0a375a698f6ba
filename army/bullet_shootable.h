// Marks a projectile of the army's volley. Boxes and enemies take a hit from any entity tagged
// "BulletShootable"; the component lets code and reports tell a volley's copies apart.
#pragma once

#include "platform/entity.h"

namespace salvo {

class BulletShootable : public Component {
  public:
    SALVO_KIND(BulletShootable, Component);
};

}  // namespace salvo
