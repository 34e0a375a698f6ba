/*
 * Turns trigger contacts into timed volleys. A contact switches off the collider it met, remembers
 * the target, slows the army and starts a routine that fires, waits and spends a bullet per shot,
 * then restores the speed. Targets live in shared fields read again at each shot, so a later
 * contact also redirects a volley already running.
 */
#include "army/bullets_snake_shooter.h"

#include <algorithm>

#include "army/box_shootable_element.h"
#include "army/bullet_snake_movement.h"
#include "army/bullets_controller.h"
#include "army/enemies_group.h"
#include "army/volley_shots.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/tween.h"

namespace salvo {

SALVO_DEFINE_KIND(BulletsSnakeShooter);

void BulletsSnakeShooter::OnFirstFrame() {
    _bulletsController = GetEntity().GetComponentInParent<BulletsController>();
    _snakeMovement = GetEntity().GetComponentInParent<BulletSnakeMovement>();
}

void BulletsSnakeShooter::OnTriggerContact(Collider& other) {
    Entity& entity = other.GetEntity();

    // The health and aim point belong to the box, which is the parent of the collider's entity.
    Entity* boxEntity = entity.Parent();
    BoxShootableElement* box = boxEntity ? boxEntity->GetComponent<BoxShootableElement>() : nullptr;
    if (box && entity.Name() == "BoxShootable") {
        // The box's front collider is used once: switched off, and taken out of the box where it
        // stands, so the box's flattening does not drag it along.
        other.SetEnabled(false);
        entity.SetParent(nullptr, true);
        _boxShootableElement = box;
        shootPoint = box->ShootPoint();
        ToggleArmySpeed(true);
        StartRoutine(Shoot(box->Health()));
    }

    if (EnemiesGroup* group = entity.GetComponent<EnemiesGroup>()) {
        other.SetEnabled(false);
        group->canMove = true;
        _enemiesGroup = group;
        ToggleArmySpeed(true);
        group->EnableShootSound();
        StartRoutine(ShootEnemies(group->ChildCount()));
    }
}

Routine BulletsSnakeShooter::Shoot(int value) {
    const int n = static_cast<int>(shootPoints.size());
    // With 5 shoot points, a health of 23 gives 4 salvos, or 20 shots. Having no shoot points
    // gives 0 salvos and avoids dividing by zero.
    const int salvos = n > 0 ? value / n : 0;
    for (int salvo = 0; salvo < salvos; ++salvo) {
        for (int i = 0; i < n; ++i) {
            // The target is read at each shot: a newer box volley redirects this one.
            Fire(ShootPointPosition(static_cast<size_t>(i)), shootPoint, kBoxFlightSeconds);
            co_await Seconds(kShotInterval);
            // Spent after the wait, so the total drops one interval behind the shot.
            SpendBullet();
        }
    }
    ToggleArmySpeed(false);
}

Routine BulletsSnakeShooter::ShootEnemies(int chilCount) {
    const int points = std::min(kEnemyShootPoints, static_cast<int>(shootPoints.size()));
    // Without shoot points there is no muzzle to draw, so the volley is skipped and the speed
    // restored at once.
    if (points > 0) {
        for (int shotIndex = 0; shotIndex < chilCount; ++shotIndex) {
            const int r = RandomRange(0, points);
            // The group may be freed during a wait, so its handle is resolved anew for each shot.
            EnemiesGroup* group = _enemiesGroup.Get();
            Entity* enemy = group ? group->GetActiveEnemy() : nullptr;
            // A shot with no enemy left stays where it was fired.
            std::optional<glm::vec3> aim;
            if (enemy) aim = enemy->Position() + glm::vec3(0.0f, kEnemyAimHeight, 0.0f);
            Fire(ShootPointPosition(static_cast<size_t>(r)), aim, kEnemyFlightSeconds);
            co_await Seconds(kShotInterval);
            SpendBullet();
        }
    }
    ToggleArmySpeed(false);
}

bool BulletsSnakeShooter::Fire(glm::vec3 from, std::optional<glm::vec3> to, float seconds) {
    VolleyShots* flying = shots.Get();
    if (!flying) return false;
    flying->Fire(from, to, seconds);
    // Counted only once a shot has been handed over, not when the shots object is absent.
    ++shotsFired;
    return true;
}

glm::vec3 BulletsSnakeShooter::ShootPointPosition(size_t index) const {
    if (index < shootPoints.size())
        if (Entity* point = shootPoints[index].Get()) return point->Position();
    // A missing or freed shoot point falls back to the shooter's own position.
    return GetEntity().Position();
}

void BulletsSnakeShooter::SpendBullet() {
    if (_bulletsController) _bulletsController->UpdateBulletsCount(-1);
}

void BulletsSnakeShooter::ToggleArmySpeed(bool isSlow) {
    if (_snakeMovement) _snakeMovement->ToggleSpeed(isSlow);
}

}  // namespace salvo
