// A short pop of scale on what was hit, so every hit shows: a new hit restarts the pop.
#pragma once

#include <string>

#include "platform/entity.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace salvo {

inline void punch(Entity& e, float scale = 1.25f) {
    Tweens().KillAll(e);
    e.SetLocalScale(glm::vec3(1.0f));
    Tweens().Scale(e, scale, 0.06f).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo);
}

// A number that a hit has just counted down: the label shows it and pops.
inline void show_hit(const Ref<Label>& text, int number, float scale = 1.25f) {
    Label* label = text.Get();
    if (!label) return;
    label->SetText(std::to_string(number));
    punch(label->GetEntity(), scale);
}

}  // namespace salvo
