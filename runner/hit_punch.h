// The numbers on the runner's targets: shown, counted down by hits with a short pop of scale (so
// every hit shows; a new hit restarts the pop), and hidden once the target falls.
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

inline void show_number(const Ref<Label>& text, int number) {
    if (Label* label = text.Get()) label->SetText(std::to_string(number));
}

inline void hide_number(const Ref<Label>& text) {
    if (Label* label = text.Get()) label->GetEntity().SetActive(false);
}

// A number that a hit has just counted down: the label shows it and pops.
inline void show_hit(const Ref<Label>& text, int number, float scale = 1.25f) {
    show_number(text, number);
    if (Label* label = text.Get()) punch(label->GetEntity(), scale);
}

}  // namespace salvo
