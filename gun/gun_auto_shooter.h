// The gun's automatic fire: while allowed to shoot it fires one volley every `fireRate` seconds
// (at most one a frame), with bullets from the scene's pool. The upgrade gates the gun flies
// through change its interval, its year and its pattern.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/game_state.h"
#include "platform/entity.h"

namespace salvo {

class BulletPool;
class Label;
class ShooterGateElement;

class GunAutoShooter : public Component {
  public:
    SALVO_KIND(GunAutoShooter, Component);
    // Pooled templates: a single bullet, and a container whose children are bullets.
    std::string bulletPrefab;
    std::string splitBulletPrefab;
    // The muzzle.
    Ref<Entity> shootPoint;
    // Optional: a flash at the muzzle, shown for a moment at every volley.
    Ref<Entity> muzzleFlash;
    float muzzleFlashSeconds = 0.1f;
    // Seconds since the last volley (read from the game's ticks, never summed).
    float _delayCounter = 0.0f;
    bool _canShoot = false;
    // 1 single bullet, 2 split bullet, 3 a fan of three.
    int bulletSplitType = 1;
    // Shows the gun's year.
    Label* yearIndicatorText = nullptr;
    BulletPool* _bulletPool = nullptr;
    int _currentYear = 0;
    // Seconds between volleys.
    float fireRate = 1.0f;
    // Seconds a bullet flies before it is spent.
    float range = 0.4f;
    bool _isFinishReached = false;
    float _positionSetterValue = -0.25f;
    // The yaw of the next bullet of a fan, in degrees.
    float _rotationSetterValue = -5.0f;

    // Takes the effect of a gate the gun has flown through.
    void UpdateShooting(ShooterGateElement& shooterGateElement);

    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // The game tick the interval counts from, while shooting is allowed.
    std::optional<int64_t> _countFrom;
    void GameManager_GameStateChanged(GameState newState, GameState oldState);
    void Volley();
    // A pooled copy placed at the muzzle and activated, or null.
    Entity* TakeBullet(const std::string& prefab);
    void Launch(Entity& bullet);
};

}  // namespace salvo
