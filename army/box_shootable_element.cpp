#include "army/box_shootable_element.h"

#include <cstdint>
#include <limits>
#include <string>

#include "platform/animation.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(BoxShootableElement);

glm::vec3 BoxShootableElement::ShootPoint() const {
    if (Entity* point = shootPoint.Get()) return point->Position();
    return GetEntity().Position();
}

void BoxShootableElement::OnFirstFrame() {
    ShowHealth();
    _scaleAmount = health > 0 ? 1.0f / static_cast<float>(health) : 0.0f;
}

void BoxShootableElement::Damage() {
    if (Entity* fx = hitFx.Get()) {
        fx->SetActive(true);
        if (auto* animator = fx->GetComponent<Animator>()) animator->SetTrigger("hit");
    }
    Entity& box = GetEntity();
    glm::vec3 scale = box.LocalScale();
    scale.z -= _scaleAmount;
    box.SetLocalScale(scale);
    if (health > std::numeric_limits<int>::min()) --health;
    ShowHealth();
    if (health > 0) return;
    // Broken: hidden at once, freed at the end of the frame with its parts.
    box.SetActive(false);
    Destroy(box);
}

void BoxShootableElement::ShowHealth() {
    // Widened first: the negative of the lowest int does not fit an int.
    if (Label* text = healthText.Get()) text->SetText(std::to_string(-static_cast<int64_t>(health)));
}

}  // namespace salvo
