// An upgrade gate on the gun's track. Bullets that hit it raise its value by 5 (a split gate also
// fills its mask, and is activated by the third hit); the gun that flies through it takes its
// effect (GunAutoShooter::UpdateShooting).
#pragma once

#include <string>

#include "platform/entity.h"

namespace salvo {

class Animator;
class Label;

class ShooterGateElement : public Component {
  public:
    SALVO_KIND(ShooterGateElement, Component);
    // The names are the titles shown on the gates.
    enum class ShooterGateType { 射速 = 0, 范围 = 1, 耐用 = 2, 伤害 = 3, 分裂 = 4 };

    ShooterGateType shooterGateType = ShooterGateType::射速;
    int value = 0;
    // "+value", in the world.
    Label* valueText = nullptr;
    // The type's name.
    Label* gateTitleText = nullptr;
    // A caption, hidden on split gates.
    Label* capsText = nullptr;
    // The mask that rises as a split gate is shot, and the split gate's picture.
    Ref<Entity> splitMask;
    Ref<Entity> splitVisual;
    Animator* _animator = nullptr;
    std::string _sign;
    std::string incrType = "YEARS";
    // How far the split mask rises per hit, in world units.
    float _splitMaskPosInc = 0.4f;
    int _splitCounter = 0;
    bool splitActivated = false;

    bool SplitActivated() const { return splitActivated; }
    // A bullet hit the gate.
    void UpdateValueOnShoot();
    // The gate's exit animation: it turns upright and shrinks away, then is switched off. Nothing
    // in the game calls it: it is there for the scene to bind.
    void GateEnterFx();

    void OnFirstFrame() override;
};

// The title of a gate type: "射速", "范围", "耐用", "伤害" or "分裂".
const char* ShooterGateTypeName(ShooterGateElement::ShooterGateType type);

}  // namespace salvo
