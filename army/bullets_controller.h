// The bullet army's formation: `w` bullets across each row, `l` rows one behind the other.
//
// The army entity carries this component (and BulletSnakeMovement for its motion). Its direct
// children whose names contain "Bullet" are the rows, each with BulletsRow and Follower. The
// controller builds the army on its first frame, widens, narrows, lengthens and shortens it for
// gates, pickups and rewards, keeps the bullet total shown on the counter label, spends the back
// half at a sniper collider, and takes the rows apart at the finish line.
#pragma once

#include <string>
#include <vector>

#include "core/game_state.h"
#include "platform/entity.h"
#include "platform/instance.h"
#include "platform/routine.h"

namespace salvo {

class BulletPool;
class Label;
class SniperCollider;

class BulletsController : public Component, public LatestInstance<BulletsController> {
  public:
    SALVO_KIND(BulletsController, Component);
    // Template of a row; also the key under which the bullet pool keeps copies of it.
    std::string bulletRowPrefab;
    // Width: bullets each row shows beyond its template. Length: the number of rows.
    int w = 0;
    int l = 0;
    // World-space label on the army that shows the bullet total.
    Label* bulletsCounterText = nullptr;
    // The loose bullet spawned wherever a width loss takes a bullet out of a row.
    std::string bulletPrefab;

    // The rows, in child order, rows added later appended. Spent rows stay listed: inactive when
    // the pool holds them (it may hand them out again), else freed, leaving an empty handle.
    std::vector<Ref<Entity>> _bulletRowsList;
    // A running count, not a census: it may fall below zero.
    int _totalBullets = 0;
    // The scene's pool, taken on the first frame.
    BulletPool* _bulletPool = nullptr;

    // Set by the head when it reaches a sniper collider; activated when the shooting begins.
    Ref<Entity> shootingEnvironment;
    SniperCollider* sniperColliderElement = nullptr;

    int length() const { return l; }

    // Width change by a gate's value (1 for a bullet pickup).
    void UpdateWidth(int val);
    // Length change by a gate's value; the double-bullets reward calls it with the current `l`.
    void UpdateLength(int val);
    // Adds val to the bullet total without switching any bullet (a volley lowers it by one per shot).
    void UpdateBulletsCount(int val);

    // Staged routines. ReachedFinishLine requests FinishReached, starts the bullet-icon stream
    // and the count of the years, then switches the rows off one per frame from the back.
    Routine ReachedFinishLine();
    // A width gain above `l`: one bullet per row per step, val / 10 rounds, `w` raised at the end.
    Routine IncreaseWidthSlow(int val);
    // Spends the back half of the listed rows, one per frame, then opens the shooting finale.
    Routine SpendBulletsForSniper();

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // Says each change of the total over the army as a rising number, merging a quick series
    // (a volley, a row of pickups) into one.
    void ShowChange(int delta);
    int _shownTotal = 0;
    Ref<Entity> _lastNumber;
    void GameManager_GameStateChanged(GameState newState, GameState oldState);
    // Deactivates a row, detaches it from the army (keeping its world place) and unlists it.
    void RemoveRow(size_t index);
    // A burst where each active listed row from `from` on stands: the rows a length loss takes.
    void BurstRows(size_t from);
    static constexpr size_t kMostRowBursts = 24;
    static constexpr float kRowBurstHeight = 0.3f;
    // Switches a spent row off; one the pool does not hold is freed at the end of the frame.
    void RetireRow(Entity& row);
    // Spawns a loose bullet where a row gave one up; nothing when the row gave none.
    void SpawnLooseBullet(bool removed, glm::vec3 position);
    // The entity a new row chases: the last active listed row, else the entity leading the army.
    Entity* NewRowAnchor() const;
    // The entity just before the first listed row when the army was built: what the rows chase.
    Ref<Entity> _leader;
    // gateEnterPositive or gateEnterNegative, once.
    void PlayGateClip(bool positive) const;
};

}  // namespace salvo
