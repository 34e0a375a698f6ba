/*
 * Moves the army along its track, steers it sideways, and lets another entity trail a target
 * smoothly. Changes of the game's state start and stop the path follower on the moving node, while
 * the drag shifts that follower's sideways offset each frame. The two meet only in that follower,
 * which is looked up on the first frame; without it, movement and steering do nothing.
 */
#include "army/bullet_snake_movement.h"

#include <algorithm>
#include <cmath>

#include "core/main_controller.h"
#include "gun/drag_steering.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/path.h"

namespace salvo {

SALVO_DEFINE_KIND(BulletSnakeMovement);
SALVO_DEFINE_KIND(PlayerFollower);

namespace {
// Before the run starts (the offer open, or waiting for the first tap) nothing moves the army:
// neither the track nor a drag.
bool RunStarted() {
    // Without a main controller there is no start to wait for, so steering works at once.
    if (!MainController::instance) return true;
    GameState state = MainController::instance->GameState();
    return state != GameState::None && state != GameState::Create;
}
}  // namespace

void BulletSnakeMovement::OnActivate() {
    MainController::GameStateChanged.Subscribe(this, [this](GameState newState, GameState oldState) {
        GameManager_GameStateChanged(newState, oldState);
    });
}

void BulletSnakeMovement::OnDeactivate() {
    // The subscribed callback holds a bare pointer to this component, so it must not stay
    // subscribed once the component is inactive.
    MainController::GameStateChanged.Unsubscribe(this);
}

void BulletSnakeMovement::OnFirstFrame() {
    _movingNodeFollower = movingNode ? movingNode->GetComponent<PathFollower>() : nullptr;
    // Holds the army still until the change to Gameplay gives it moveSpeed.
    if (_movingNodeFollower) _movingNodeFollower->speed = 0.0f;
    tempSpeed = moveSpeed;
}

void BulletSnakeMovement::GameManager_GameStateChanged(GameState newState, GameState) {
    switch (newState) {
        case GameState::Gameplay:
            StartMovement();
            break;
        case GameState::BulletCollection:
        case GameState::Shooting:
        case GameState::FinishReached:
            StopMovementOnFinishReached();
            break;
        // Any other state leaves the follower's speed and enabled flag as they were.
        default:
            break;
    }
}

void BulletSnakeMovement::StartMovement() {
    if (!_movingNodeFollower) return;
    _movingNodeFollower->speed = moveSpeed;
    _movingNodeFollower->enabled = true;
}

void BulletSnakeMovement::StopMovementOnFinishReached() {
    if (!_movingNodeFollower) return;
    _movingNodeFollower->speed = 0.0f;
    _movingNodeFollower->enabled = false;
}

void BulletSnakeMovement::ToggleSpeed(bool isSlow) {
    // A moveSpeed of 5 slows to 2; switching back restores the speed saved on the first frame.
    moveSpeed = isSlow ? moveSpeed / 2.5f : tempSpeed;
    if (_movingNodeFollower) _movingNodeFollower->speed = moveSpeed;
}

void BulletSnakeMovement::OnFrame() {
    if (!_movingNodeFollower || !RunStarted()) {
        xInput = 0.0f;
        return;
    }
    xInput = DragSteering(GetEngine().GetInput(), xSpeed);
    glm::vec2& offset = _movingNodeFollower->motionOffset;
    offset.x += xInput;
    // At a limit the whole offset is replaced, so y goes back to 0 as well: with maxX 2, an x of
    // 2.2 becomes (2, 0).
    if (offset.x >= maxX) offset = {maxX, 0.0f};
    if (offset.x <= minX) offset = {minX, 0.0f};
}

void PlayerFollower::OnFrame() {
    Entity* followed = target.Get();
    if (!followed) return;
    Entity& self = GetEntity();
    // Capped at 1 so that a long frame lands on the target instead of passing it: speed 5 over
    // 0.02 s gives 0.1, over 0.5 s it gives 1.
    float k = std::clamp(followSpeed * GetEngine().GetTime().deltaTime, 0.0f, 1.0f);
    glm::vec3 from = self.Position();
    glm::vec3 to = followed->Position() + followOffset;
    float la = glm::length(from), lb = glm::length(to);
    glm::vec3 result;
    // A point at the world's origin has no direction to turn, and dividing by its length would
    // fail, so the move is a straight blend.
    if (la < 1e-6f || lb < 1e-6f) {
        result = from + (to - from) * k;
    } else {
        // Turn the direction by a fraction of the angle between the two, and move the length by
        // the same fraction.
        glm::vec3 ua = from / la, ub = to / lb;
        // Rounding can push the dot product of two unit vectors just past 1, where the arc cosine
        // is undefined.
        float angle = Acos(std::clamp(glm::dot(ua, ub), -1.0f, 1.0f));
        glm::vec3 dir;
        if (Sin(angle) < 1e-4f) {
            // Parallel or opposite: blend straight, and jump where the blend passes the origin.
            glm::vec3 blend = ua + (ub - ua) * k;
            dir = glm::length(blend) > 1e-6f ? glm::normalize(blend) : ub;
        } else
            dir = (Sin((1.0f - k) * angle) * ua + Sin(k * angle) * ub) / Sin(angle);
        // With k 0.25, lengths 4 and 8 and a right angle between them, the result has length 5 and
        // is turned by 22.5 degrees.
        result = dir * (la + (lb - la) * k);
    }
    self.SetPosition(result);
}

}  // namespace salvo
