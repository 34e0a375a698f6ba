/*
 * Fires the gun's volleys: each frame in which shooting is allowed, the ticks since the last
 * volley are compared with `fireRate`, and a due volley takes copies from the pool, places and
 * activates them, then launches their bullets. Another component sets `_canShoot` and passes in
 * the gates flown through. Those change the interval or the pattern in place, so the next frame's
 * check and the next volley already use the new values.
 */
#include "gun/gun_auto_shooter.h"

#include <algorithm>

#include "core/floating_number.h"
#include "core/main_controller.h"
#include "gun/bullet_element.h"
#include "gun/bullet_pool.h"
#include "gun/evolution_controller.h"
#include "gun/shooter_gate_element.h"
#include "gun/split_bullet.h"
#include "platform/loop.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(GunAutoShooter);

void GunAutoShooter::OnActivate() {
    // The lambda holds a bare `this`, so the subscription has to be dropped in OnDeactivate under
    // the same key.
    MainController::GameStateChanged.Subscribe(
        this, [this](GameState n, GameState o) { GameManager_GameStateChanged(n, o); });
}

void GunAutoShooter::OnDeactivate() {
    MainController::GameStateChanged.Unsubscribe(this);
}

void GunAutoShooter::GameManager_GameStateChanged(GameState newState, GameState) {
    if (newState == GameState::FinishReached) _isFinishReached = true;
}

void GunAutoShooter::OnFirstFrame() {
    // Replaces whatever range was set before the first frame.
    range = 0.4f;
    _bulletPool = BulletPool::instance;
}

void GunAutoShooter::OnFrame() {
    if (!_canShoot) {
        // Forgetting the start means that time spent not allowed to shoot never counts towards a
        // volley; a full interval begins when shooting is allowed again.
        _countFrom.reset();
        return;
    }
    const Engine& engine = GetEngine();
    const int64_t now = engine.GetTime().gameTicks;
    // The interval counts the tick shooting is first allowed in, and from a volley on, the ticks
    // after it: the first volley comes `fireRate` after the gun may shoot, the next as long after.
    if (!_countFrom) _countFrom = now - 1;
    _delayCounter = static_cast<float>(static_cast<double>(now - *_countFrom) * engine.TickLength());
    // If the interval is 60 ticks and shooting is first allowed in tick 100, the count starts from
    // 99 and the first volley comes in tick 159, the next in 219. A late frame fires once and
    // restarts from its own tick, so missed volleys are not made up.
    if (now - *_countFrom >= engine.TicksFor(fireRate)) {
        Volley();
        _countFrom = now;
        _delayCounter = 0.0f;
    }
}

Entity* GunAutoShooter::TakeBullet(const std::string& prefab) {
    Entity* bullet = _bulletPool ? _bulletPool->GetBullet(prefab) : nullptr;
    if (!bullet) return nullptr;
    if (Entity* muzzle = shootPoint.Get()) bullet->SetPosition(muzzle->Position());
    // A reused split bullet gets every child back at its place before it flies again.
    if (SplitBullet* split = bullet->GetComponent<SplitBullet>()) split->Rearm();
    // Activated only after it is placed and rearmed, so a reused copy does not appear where its
    // last flight ended.
    bullet->SetActive(true);
    return bullet;
}

void GunAutoShooter::Volley() {
    if (Entity* flash = muzzleFlash.Get()) {
        flash->SetActive(true);
        // The callback keeps its own copy of the handle, so it switches off the flash lit here
        // even if `muzzleFlash` is changed meanwhile.
        Ref<Entity> handle = muzzleFlash;
        Invoke([handle] { SetActive(handle, false); }, muzzleFlashSeconds);
    }
    switch (bulletSplitType) {
        case 1:
            if (Entity* b = TakeBullet(bulletPrefab)) Launch(*b);
            break;
        case 2:
            if (Entity* b = TakeBullet(splitBulletPrefab)) Launch(*b);
            break;
        case 3:
            // The yaws are -5, 0 and 5 degrees. They spread the fan because a bullet flies along
            // its own forward axis, not along the direction given to Launch.
            for (int i = 0; i < 3; ++i) {
                Entity* b = _bulletPool ? _bulletPool->GetBullet(bulletPrefab) : nullptr;
                if (!b) continue;
                b->SetEulerAngles({b->EulerAngles().x, _rotationSetterValue, 0.0f});
                if (Entity* muzzle = shootPoint.Get()) b->SetPosition(muzzle->Position());
                // Must come before the next GetBullet, or the pool would hand out this same copy
                // again.
                b->SetActive(true);
                _rotationSetterValue += 5.0f;
                Launch(*b);
            }
            _rotationSetterValue = -5.0f;
            _positionSetterValue = -1.0f;
            break;
        default:
            break;
    }
}

void GunAutoShooter::Launch(Entity& bullet) {
    glm::vec3 forward(0.0f, 0.0f, 1.0f);
    if (BulletElement* element = bullet.GetComponent<BulletElement>()) element->StartMovement(forward, range);
    // Handles both templates: a single bullet has its element on the root, a split one on its
    // children. With fewer than two children only the root is launched.
    if (bullet.ChildCount() >= 2)
        for (Entity* child : bullet.Children())
            if (BulletElement* element = child->GetComponent<BulletElement>())
                element->StartMovement(forward, range);
}

// Reads the gate's value, type and split state, so it has to run before the gate is freed.
void GunAutoShooter::UpdateShooting(ShooterGateElement& gate) {
    using T = ShooterGateElement::ShooterGateType;
    // What the gate gave, over the gun.
    if (gate.value != 0) {
        Entity& gun = GetEntity();
        // Two gates taken together stack their numbers rather than write one over the other.
        float lift = 0.0f;
        // A number still 2.6 above the gun gives a lift of 0.9, so the next one goes to 3.5, clear
        // of it. With no number there the lift stays 0 and the height is 2.6.
        for (Entity* child : gun.Children())
            if (child->GetComponent<FloatingNumber>())
                lift = std::max(lift, child->Position().y - gun.Position().y - 1.7f);
        // Above the gun and a little behind it, so the gate it is in never hides the number.
        FloatingNumber& number = FloatingNumber::Spawn(
            gun.Position() + glm::vec3(0.0f, std::max(2.6f, lift + 2.6f), -1.2f), gun.Rotation(), gate.value,
            ShooterGateTypeName(gate.shooterGateType), &gun);
        number.GetEntity().SetLocalScale(glm::vec3(0.7f));
    }
    switch (gate.shooterGateType) {
        case T::射速:
        case T::范围:
            // A fixed step whatever the gate's value: 1.0 s becomes 0.95 s. It also shortens the
            // interval already under way.
            fireRate -= 0.05f;
            break;
        case T::耐用: {
            EvolutionController* evolution = EvolutionController::instance;
            if (!evolution) break;
            // Read before IncreaseYear below; the other way round the label would count this gate
            // twice.
            _currentYear = evolution->CurrentYear() + gate.value;
            if (yearIndicatorText) yearIndicatorText->SetText(std::to_string(_currentYear));
            evolution->IncreaseYear(gate.value);
            break;
        }
        case T::伤害:
            break;
        case T::分裂:
            if (gate.SplitActivated()) bulletSplitType = 2;
            break;
    }
}

}  // namespace salvo
