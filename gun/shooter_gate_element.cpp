/*
 * Sets up an upgrade gate's labels, raises its value on hits and plays its exit. OnFirstFrame
 * picks the look by type and caches the animator that later hits trigger; a hit before that
 * changes the value but plays no shake. A split gate hides its number, yet the value still grows,
 * and a separate hit count decides its activation.
 */
#include "gun/shooter_gate_element.h"

#include "core/money.h"
#include "core/texts.h"
#include "platform/animation.h"
#include "platform/loop.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(ShooterGateElement);

namespace {
std::string PlusValue(int value) {
    return "+" + std::to_string(value);
}
}  // namespace

const char* ShooterGateTypeName(ShooterGateElement::ShooterGateType type) {
    using T = ShooterGateElement::ShooterGateType;
    switch (type) {
        case T::射速:
            return texts::kGateFireRate;
        case T::范围:
            return texts::kGateRange;
        case T::耐用:
            return texts::kGateDurability;
        case T::伤害:
            return texts::kGateDamage;
        case T::分裂:
            return texts::kGateSplit;
    }
    // Reached only by a value outside the enum, such as one cast from an integer; the title is
    // then blank.
    return "";
}

void ShooterGateElement::OnFirstFrame() {
    if (valueText) valueText->SetText(PlusValue(value));
    if (gateTitleText) gateTitleText->SetText(ShooterGateTypeName(shooterGateType));
    _animator = GetComponent<Animator>();
    if (shooterGateType == ShooterGateType::分裂) {
        SetActive(splitVisual, true);
        if (valueText) valueText->GetEntity().SetActive(false);
        if (capsText) capsText->GetEntity().SetActive(false);
    }
}

void ShooterGateElement::UpdateValueOnShoot() {
    value = SaturatingAdd(value, 5);
    if (valueText) valueText->SetText(PlusValue(value));
    if (_animator) _animator->SetTrigger("Shake");
    if (shooterGateType == ShooterGateType::分裂) {
        ++_splitCounter;
        if (Entity* mask = splitMask.Get())
            mask->SetPosition(mask->Position() + glm::vec3(0, _splitMaskPosInc, 0));
        // The third hit sets the flag; by then the default step of 0.4 has raised the mask by 1.2.
        if (_splitCounter >= 3) splitActivated = true;
    }
}

void ShooterGateElement::GateEnterFx() {
    Entity& gate = GetEntity();
    TweenManager& tweens = GetEngine().Tweens();
    float z = gate.LocalEulerAngles().z;
    tweens.Rotate(gate, {0.0f, 0.0f, -z}, 0.35f).SetOwner(*this);
    // The completion callback captures this handle, not the gate's reference or `this`.
    Ref<Entity> handle = gate.Handle();
    tweens.Scale(gate, 0.0f, 0.35f).SetEase(Ease::OutBack).SetOwner(*this).OnComplete([handle] {
        SetActive(handle, false);
    });
}

}  // namespace salvo
