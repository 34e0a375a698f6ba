/*
 * Takes bullet hits for the two kinds of enemy: an Enemy falls at the first, a DevilEnemy at the
 * hit that finds its number at 1. Both become active on their first frame, when they also look up
 * their bodies. A fall launches the body, schedules the entity's removal and clears `active`, so
 * it happens once.
 */
#include <string>

#include "platform/animation.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "runner/devil_enemy.h"
#include "runner/enemy.h"
#include "runner/hit_punch.h"
#include "runner/launch.h"
#include "runner/operation_type.h"
#include "runner/sound_manager.h"
#include "runner/ui_manager.h"

namespace salvo {

SALVO_DEFINE_KIND(DevilEnemy);
SALVO_DEFINE_KIND(Enemy);

void Enemy::OnFirstFrame() {
    active = true;
    rb = GetComponent<RigidBody>();
    cl = GetComponent<CapsuleCollider>();
}

void Enemy::enemy_death() {
    if (!active) return;
    SoundManager::PlayIfLoaded("enemy");
    SetActive(enemy1, false);
    SetActive(enemy2, true);
    if (RigidBody* body = rb.Get()) launch_body(*body, {0.0f, 20.0f, 30.0f});
    // The fallen body flies on ahead of the runner: it no longer stops the bullets behind it.
    if (CapsuleCollider* collider = cl.Get()) collider->SetEnabled(false);
    Destroy(GetEntity(), 3.0f);
    // Must run before `active` is cleared below: money_explosion returns at once for an inactive
    // enemy and no coins would scatter.
    money_explosion();
    if (UiManager* ui = UiManager::instance) {
        ui->instantiate_money_anim();
        ui->increase_money();
    }
    active = false;
}

void Enemy::money_explosion() {
    if (!active) return;
    for (const Ref<RigidBody>& coin : money) {
        RigidBody* body = coin.Get();
        if (!body) continue;
        // Separate statements fix the order of the three random draws. The upward impulse comes
        // out between 2.5 and 3.75.
        int a = draw_between(-1, 0);
        float r = RandomRange(1.0f, 1.5f);
        int b = draw_between(-1, 0);
        Entity& e = body->GetEntity();
        e.SetActive(true);
        e.SetParent(nullptr, true);
        launch_body(*body, {2.5f * a, 2.5f * r, 2.5f * b});
        Destroy(e, 2.5f);
    }
}

void DevilEnemy::OnFirstFrame() {
    rb = GetComponent<RigidBody>();
    active = true;
    number = draw_between(100, 199);
    show_number(text, number);
}

void DevilEnemy::enemy_death() {
    // The number stays at 1 after the fall, so a further hit skips the countdown and stops at the
    // `active` check. A devil numbered 100 falls at its 100th hit.
    if (number != 1) {
        show_hit(text, --number, 1.15f);
        return;
    }
    if (!active) return;
    hide_number(text);
    if (Animator* animator = anim.Get()) animator->Play("death");
    if (RigidBody* body = rb.Get()) launch_body(*body, {0.0f, 24.0f, 36.0f});
    Destroy(GetEntity(), 3.0f);
    active = false;
}

}  // namespace salvo
