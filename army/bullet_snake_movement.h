// The army's motion: a path follower on the army's moving node carries it along the track; the
// player's horizontal drags slide it sideways within bounds. Starts on Gameplay, stops at sniper
// colliders and the finish, and slows during volleys.
#pragma once

#include "core/game_state.h"
#include "platform/entity.h"

namespace salvo {

class PathFollower;

class BulletSnakeMovement : public Component {
  public:
    SALVO_KIND(BulletSnakeMovement, Component);
    // The node that rides the track; it carries a PathFollower.
    Ref<Entity> movingNode;
    // Forward speed during play, units per second; changed by ToggleSpeed.
    float moveSpeed = 0.0f;
    // Gain from pointer movement to sideways offset.
    float xSpeed = 20.0f;
    float minX = -2.3f;
    float maxX = 2.3f;
    // The sideways step of the current frame.
    float xInput = 0.0f;
    // moveSpeed as it was on the first frame: what ToggleSpeed(false) restores.
    float tempSpeed = 0.0f;
    PathFollower* _movingNodeFollower = nullptr;

    // true: the present speed divided by 2.5 (twice without a restore divides twice);
    // false: back to the speed of the first frame. Applies to the follower even while it is off.
    void ToggleSpeed(bool isSlow);
    void StartMovement();
    void StopMovementOnFinishReached();

    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void GameManager_GameStateChanged(GameState newState, GameState oldState);
};

// Smoothly follows a target at a fixed offset (spherical interpolation about the world origin).
class PlayerFollower : public Component {
  public:
    SALVO_KIND(PlayerFollower, Component);
    Ref<Entity> target;
    glm::vec3 followOffset{0.0f};
    float followSpeed = 1.0f;

    void OnFrame() override;
};

}  // namespace salvo
