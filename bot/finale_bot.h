// The autoplay bot's hands in a shooting finale, through the real controls:
//   - sniper: a finger on the scope button, dragged until the centre of the view meets a live
//     target, then lifted to fire; again once the button is back;
//   - minigun: the pointer held on the fire button and moved so the rig's pointer drag sweeps the
//     centre of the view onto one live target after another;
//   - commando: a tap on a standing enemy's screen point, held still until the shot has gone.
// When a drag runs into the screen's edge the finger is lifted and put down again.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/entity.h"

namespace salvo {

class Engine;
class Input;
class FpsShooter;
class MiniGunHeliShooter;
class CommandoPlayerShooting;

class FinaleBot {
  public:
    // Most finger travel in one frame, in screen pixels.
    float maxDragPixels = 40.0f;
    // Seconds between the commando's taps, so each shot has gone before the next.
    double commandoPause = 1.35;

    // One frame of play while the level is Shooting.
    void Play(Engine& engine);
    // Lifts whatever the bot holds (the finale is over).
    void Release(Engine& engine);

    // Yaw and pitch-like angles (degrees) that turn a rig to look along `direction` (in the rig's
    // parent's frame). The sniper's rig looks along its -x and pitches about its z; the minigun's
    // looks along +z and pitches about x. Returned as the rig's local Euler angles.
    static glm::vec3 SniperRigAngles(glm::vec3 direction);
    static glm::vec3 MinigunRigAngles(glm::vec3 direction);

  private:
    void PlaySniper(Engine& engine, FpsShooter& shooter);
    void PlayMinigun(Engine& engine, MiniGunHeliShooter& shooter);
    void PlayCommando(Engine& engine, CommandoPlayerShooting& commando);
    // The live target nearest to the view's centre line, or null.
    Entity* ChooseTarget(Engine& engine, glm::vec3 eye, glm::vec3 forward) const;
    bool StillLive(Entity* target) const;
    // Moves the held finger (a touch or the pointer) by `step`, at most maxDragPixels each way;
    // lifts it when that would leave the screen.
    void DragBy(Input& input, glm::vec2 step);

    enum class Hand { Up, Touching, Pointing };
    Hand _hand = Hand::Up;
    glm::vec2 _at{0.0f};
    Ref<Entity> _target;
    // The finale's shooter, found once when the finale begins (whichever of the three it is).
    Ref<FpsShooter> _sniper;
    Ref<MiniGunHeliShooter> _minigun;
    Ref<CommandoPlayerShooting> _commando;
    bool _surveyed = false;
    int64_t _lastTap = -100000;  // the game tick of the last tap
    int _tapStep = 0;
    bool _announced = false;
};

}  // namespace salvo
