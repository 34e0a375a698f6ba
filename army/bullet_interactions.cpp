/*
 * Turns trigger contacts of the army's head into calls on the army, the sounds, the effects and
 * the level's state. The army is looked up once, on the first frame, and each contact then reads
 * the level's state once before running through its tests. Things that are used up are hidden and
 * destroyed, while the finish line and a sniper collider only lose their collider, because the
 * work they start goes on as a routine.
 */
#include "army/bullet_interactions.h"

#include "army/bullets_controller.h"
#include "army/sniper_collider.h"
#include "core/main_controller.h"
#include "core/sounds_controller.h"
#include "gun/effects_controller.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"

namespace salvo {

SALVO_DEFINE_KIND(BulletInteractions);

void BulletInteractions::OnFirstFrame() {
    Entity* parent = GetEntity().Parent();
    // Stays null without a parent or an army on it: gates and pickups are then still used up
    // without effect, and the finish line and sniper colliders are ignored.
    _bulletsController = parent ? parent->GetComponent<BulletsController>() : nullptr;
}

void BulletInteractions::ChangeBulletsAmount(GateType type, int value) {
    if (!_bulletsController) return;
    if (type == GateType::长度)
        _bulletsController->UpdateLength(value);
    else
        _bulletsController->UpdateWidth(value);
}

void BulletInteractions::OnTriggerContact(Collider& other) {
    Entity& o = other.GetEntity();
    // With no main controller the level counts as not failed.
    bool failed = MainController::instance && MainController::instance->GameState() == GameState::Levelfail;

    if (GateElement* gate = o.GetComponent<GateElement>(); gate && !failed) {
        ChangeBulletsAmount(gate->TheGateType(), gate->Value());
        // Passed: hidden at once, freed at the end of the frame (nothing reads a gate again).
        o.SetActive(false);
        Destroy(o);
    }

    if (o.CompareTag("Dollar")) {
        // Collected: hidden at once, freed at the end of the frame.
        o.SetActive(false);
        Destroy(o);
        if (EffectsController::instance)
            EffectsController::instance->PlayMoneyCollectionEffect(GetEntity().Position());
        if (SoundsController* sounds = SoundsController::instance) sounds->PlayClip(sounds->money);
    }

    if (o.CompareTag("Finish") && !failed && _bulletsController) {
        other.SetEnabled(false);
        _bulletsController->StartRoutine(_bulletsController->ReachedFinishLine());
    }

    if (SniperCollider* sniper = o.GetComponent<SniperCollider>(); sniper && !failed && _bulletsController) {
        // Disabled first, so the army stops here once.
        other.SetEnabled(false);
        // The army gets its shooting place and sniper before the state change and the routine, so
        // both are in place for whatever those run.
        _bulletsController->shootingEnvironment = sniper->ShootingEnvironment();
        _bulletsController->sniperColliderElement = sniper;
        if (MainController::instance) MainController::instance->SetActionType(GameState::BulletCollection);
        sniper->StartRoutine(sniper->CollectBullets());
    }

    if (o.CompareTag("BulletCollectible") && !failed) {
        o.SetActive(false);
        Destroy(o);
        // One pickup counts the same as a width gate of value 1.
        if (_bulletsController) _bulletsController->UpdateWidth(1);
        if (SoundsController* sounds = SoundsController::instance)
            sounds->PlayClip(sounds->gateEnterPositive);
    }

    const std::string& name = o.Name();
    // A match anywhere in the name is enough, so "Hump (3)" counts too.
    if (name.find("Half Sphere") != std::string::npos || name.find("Hump") != std::string::npos) {
        MeshRenderer* renderer = o.GetComponent<MeshRenderer>();
        if (!renderer) renderer = o.GetComponentInChildren<MeshRenderer>();
        if (renderer)
            renderer->material.color = {RandomRange(0.0f, 1.0f), RandomRange(0.0f, 1.0f),
                                        RandomRange(0.0f, 1.0f), 1.0f};
    }
}

}  // namespace salvo
