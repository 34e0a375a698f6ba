#include "army/enemies_group.h"

#include "core/sound_clips.h"
#include "core/sounds_controller.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/vibration.h"

namespace salvo {

SALVO_DEFINE_KIND(EnemiesGroup);
SALVO_DEFINE_KIND(SmallEnemyElement);

void EnemiesGroup::OnFirstFrame() {
    // Set up inside a build scope, so that the player is disabled before it could start playing.
    Engine::BuildScope scope(GetEngine());
    SoundPlayer& player = GetEntity().AddComponent<SoundPlayer>();
    player.loop = true;
    player.playOnActivate = true;
    player.clip = SoundsController::instance && SoundsController::instance->collision
                      ? SoundsController::instance->collision
                      : SoundClip("collision");
    player.SetEnabled(false);
    _audioSource = &player;
}

void EnemiesGroup::EnableShootSound() {
    if (_audioSource) _audioSource->SetEnabled(true);
}

void EnemiesGroup::StopShootSound() {
    if (_audioSource) _audioSource->SetEnabled(false);
}

Entity* EnemiesGroup::GetActiveEnemy() {
    for (const Ref<Entity>& entry : _enemiesList) {
        Entity* enemy = entry.Get();
        if (!enemy || !enemy->ActiveSelf()) continue;
        ++_killCount;
        // The loop ends with the last target handed out, not with the last hit.
        if (_killCount >= ChildCount()) StopShootSound();
        return enemy;
    }
    StopShootSound();
    return nullptr;
}

void EnemiesGroup::OnFrame() {
    if (!canMove) return;
    if (!_walking) {
        _walking = true;
        for (const Ref<Entity>& entry : _enemiesList)
            if (Entity* enemy = entry.Get())
                if (auto* animator = enemy->GetComponent<Animator>()) animator->Play("attack");
        // Along the group's own up, as each body rises over its enemy.
        bob->swing = GetEntity().Up() * kBobRise;
        bob->halfTicks = GetEngine().TicksFor(kBobSeconds);
        bob->ease = Ease::InOutSine;
        bob->fromTick = GetEngine().GetTime().gameTicks;
        bob->on = true;
    }
    const float dt = GetEngine().GetTime().deltaTime;
    Entity& self = GetEntity();
    self.SetPosition(self.Position() + self.Forward() * (moveSpeed * dt));
    if (Entity* sinking = tower.Get()) {
        sinking->SetPosition(sinking->Position() - sinking->Up() * (2.0f * moveSpeed * dt));
        // Begun again in every frame the tower stays this deep; the first one to finish
        // deactivates the group, which ends the others.
        if (sinking->Position().y <= kTowerSunkHeight) StartRoutine(DeactivateGameObject());
    }
}

Routine EnemiesGroup::DeactivateGameObject() {
    if (Entity* range = towerRange.Get()) {
        TweenManager& tweens = GetEngine().Tweens();
        tweens.Scale(*range, range->LocalScale() * 2.0f, kFadeSeconds);
        tweens.Fade(*range, 0.0f, kFadeSeconds);
    }
    co_await Seconds(kFadeSeconds);
    // Gone for good: hidden at once and freed at the end of the frame with its enemies. The
    // marker's last fade began this frame; it is freed once that fade is over.
    GetEntity().SetActive(false);
    Destroy(GetEntity());
    if (Entity* range = towerRange.Get()) Destroy(*range, kFadeSeconds);
}

void SmallEnemyElement::Fall() {
    if (Entity* fx = hitFx.Get()) {
        fx->SetActive(true);
        // Left in the world where the enemy fell.
        fx->SetParent(nullptr, true);
        // It stays there until the scene ends: one a fallen enemy, so bounded by the level.
        if (auto* animator = fx->GetComponent<Animator>()) animator->Play("death");
    }
    Vibrate(20);
    // Fallen: hidden at once, freed at the end of the frame (its group skips the empty entry).
    GetEntity().SetActive(false);
    Destroy(GetEntity());
}

}  // namespace salvo
