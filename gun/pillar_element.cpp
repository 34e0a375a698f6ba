/*
 * Holds a pillar's health and what becomes of it. Hits lower the health, and the one that brings
 * it to zero or below opens the way, removes the intact look and triggers the drop animation.
 * Releasing the prize is a separate call, DecideCollectionType. Shake only sets a duration;
 * OnFrame uses it up, jittering the pillar about the place recorded on the first frame.
 */
#include "gun/pillar_element.h"

#include <algorithm>
#include <string>

#include "core/money.h"
#include "platform/animation.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(PillarElement);

namespace {
// Draws points in the cube around the sphere until one falls inside: (0.9, 0.9, 0.9) has squared
// length 2.43 and is drawn again, (0.5, 0.5, 0.5) has 0.75 and is kept. About half the draws pass.
glm::vec3 InsideUnitSphere() {
    for (;;) {
        // One draw a statement: a call's arguments are evaluated in an order each compiler chooses.
        const float x = RandomRange(-1.0f, 1.0f);
        const float y = RandomRange(-1.0f, 1.0f);
        const float z = RandomRange(-1.0f, 1.0f);
        const glm::vec3 p(x, y, z);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}
}  // namespace

void PillarElement::OnFirstFrame() {
    // OnFrame writes this position back whenever no shake runs, so moving the pillar later by
    // other means does not last.
    originalPosition = GetEntity().LocalPosition();
    _animator = GetComponent<Animator>();
}

// Does not check for breaking: a value of zero or less leaves the pillar standing until its next
// hit.
void PillarElement::SetupValue(int value) {
    health = value;
    if (healthText) healthText->SetText(std::to_string(health));
}

void PillarElement::TakeHit(Entity& bullet) {
    bullet.SetActive(false);
    // A pillar of 25 goes to 15, 5 and then -5, so it breaks on the third hit.
    health = SaturatingAdd(health, -10);
    if (healthText) healthText->SetText(std::to_string(health));
    if (_animator) _animator->SetTrigger("Shake");
    if (health > 0) return;
    // With its collider off, the broken pillar no longer stops the gun.
    if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
    // The intact look and the health label are spent: hidden at once, freed at the end of the
    // frame.
    if (Entity* show = showCasePart.Get()) {
        show->SetActive(false);
        Destroy(*show);
    }
    if (healthText) {
        Entity& label = healthText->GetEntity();
        label.SetActive(false);
        Destroy(label);
        // The label is gone after this frame; the null keeps later calls from writing to it.
        healthText = nullptr;
    }
    if (_animator) _animator->SetTrigger("DollarDrop");
}

void PillarElement::DecideCollectionType() {
    switch (pillarType) {
        case PillarType::Money:
            SetActive(moneyFx, true);
            break;
        case PillarType::Weapon:
            if (RigidBody* body = dropObjectRb.Get()) {
                Entity& prize = body->GetEntity();
                if (Collider* c = prize.GetComponent<Collider>()) c->SetEnabled(true);
                // A kinematic body ignores forces, so the prize stays put until this is cleared.
                body->isKinematic = false;
                if (ConstantForce* force = prize.GetComponent<ConstantForce>()) force->SetEnabled(true);
            }
            break;
        case PillarType::Rescue:
            break;
    }
}

void PillarElement::Shake() {
    shakeDuration = 0.15f;
    // A shake called during another is timed afresh from the next frame instead of ending with the
    // first.
    _shakeEnds.reset();
}

void PillarElement::OnFrame() {
    Entity& pillar = GetEntity();
    if (shakeDuration > 0.0f) {
        // The shake lasts its seconds in frames from its first: the time left is read from the
        // game's ticks, never summed.
        const Engine& engine = GetEngine();
        const int64_t now = engine.GetTime().gameTicks;
        if (!_shakeEnds) _shakeEnds = now + engine.TicksFor(shakeDuration);
        pillar.SetLocalPosition(originalPosition + InsideUnitSphere() * shakeMagnitude);
        // The current tick counts as used: for 9 ticks starting in tick 100 the end is 109, 8 are
        // left after this frame, and tick 108 is the last to shake. The floor of 0 covers a frame
        // that comes after the end.
        const int64_t left = std::max<int64_t>(0, *_shakeEnds - now - 1);
        shakeDuration = static_cast<float>(static_cast<double>(left) * engine.TickLength());
        if (left == 0) _shakeEnds.reset();
    } else {
        shakeDuration = 0.0f;
        _shakeEnds.reset();
        // Puts the pillar back exactly in place in the first frame after the shake, as the last
        // jitter leaves it off centre.
        pillar.SetLocalPosition(originalPosition);
    }
}

}  // namespace salvo
