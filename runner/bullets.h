// A pistol's bullet: flies along z for 1.2 seconds and spends itself on the first thing it hits.
#pragma once

#include "platform/entity.h"

namespace salvo {

class Bullet : public Component {
  public:
    SALVO_KIND(Bullet, Component);
    // Marks the bullet used: true the first time only, so one bullet counts one hit.
    bool spend();

    void OnFirstFrame() override;
    void OnTriggerContact(Collider& other) override;

  private:
    bool _spent = false;
};

}  // namespace salvo
