// An enemy group: small enemies that start walking when the army's volley trigger reaches them,
// while the tower under them sinks; the group fades out once the tower is deep enough. Each enemy
// vanishes, leaving its hit effect in the world, when a shot reaches it. Fallen enemies and the
// faded group are freed; the group's list then holds empty handles. The enemies' colliders are one
// object of the physics world (a ColliderGroup where they stand), and their bodies bob as one while
// they march: a sway their meshes share, drawn from the ticks since the march began.
#pragma once

#include <memory>
#include <vector>

#include "platform/entity.h"
#include "platform/render.h"
#include "platform/routine.h"

namespace salvo {

class SoundPlayer;

class EnemiesGroup : public Component {
  public:
    SALVO_KIND(EnemiesGroup, Component);
    // The tower's world height at which the group starts to fade out.
    static constexpr float kTowerSunkHeight = -5.0f;
    static constexpr float kFadeSeconds = 0.5f;

    // Walking speed, units per second.
    float moveSpeed = 0.0f;
    // Optional: sinks at twice the walking speed while the group walks.
    Ref<Entity> tower;
    // A sprite marker of the tower's range: it grows and fades at the end.
    Ref<Entity> towerRange;
    // Walking is on; set by the volley.
    bool canMove = false;
    // The march's bob of the enemies' bodies: how high, and how long one way takes.
    static constexpr float kBobRise = 0.12f;
    static constexpr float kBobSeconds = 0.16f;
    // Shared by the meshes of the enemies' bodies; on from the first tick of the march.
    std::shared_ptr<Sway> bob = std::make_shared<Sway>();
    // The group's enemies, each with a SmallEnemyElement; a fallen one's handle is empty.
    std::vector<Ref<Entity>> _enemiesList;
    // The looping shot sound, added on the first frame, disabled until EnableShootSound.
    SoundPlayer* _audioSource = nullptr;
    // Enemies handed out as targets so far.
    int _killCount = 0;

    int ChildCount() const { return static_cast<int>(_enemiesList.size()); }
    // Starts the shooting loop.
    void EnableShootSound();
    // The first listed enemy whose own active flag is set, counted as handed out; none when no
    // enemy is left. The loop stops once every entry has been handed out, or when none is found.
    Entity* GetActiveEnemy();
    // Grows and fades the range marker, then deactivates and frees the group 0.5 s later; the
    // marker is freed when its fade ends.
    Routine DeactivateGameObject();

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void StopShootSound();
    bool _walking = false;
};

class SmallEnemyElement : public Component {
  public:
    SALVO_KIND(SmallEnemyElement, Component);
    // The hit effect, a child of the enemy until the enemy is hit; its Animator, if any, plays
    // "death" where the enemy fell, and it stays in the world after the enemy is freed.
    Ref<Entity> hitFx;

    // A shot's hit: the enemy falls.
    void Fall();
};

}  // namespace salvo
