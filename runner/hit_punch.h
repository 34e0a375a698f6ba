// A short pop of scale on what was hit, so every hit shows: a new hit restarts the pop.
#pragma once

#include "platform/entity.h"
#include "platform/tween.h"

namespace salvo {

inline void punch(Entity& e, float scale = 1.25f) {
    Tweens().KillAll(e);
    e.SetLocalScale(glm::vec3(1.0f));
    Tweens().Scale(e, scale, 0.06f).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo);
}

}  // namespace salvo
