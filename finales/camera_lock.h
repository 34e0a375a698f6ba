// Holds a virtual camera at one world x: in the final stage of each camera update the computed
// position's x becomes m_XPosition; y and z stay as the rig computed them. Add it to the entity of
// the virtual camera it extends.
#pragma once

#include "platform/entity.h"

namespace salvo {

class CameraLock : public Component {
  public:
    SALVO_KIND(CameraLock, Component);
    float m_XPosition = 0.0f;

    void OnCreate() override;
};

}  // namespace salvo
