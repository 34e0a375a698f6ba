// The autoplay bot's hands in a shooting finale, through the real controls:
//   - sniper: a finger on the scope button, dragged until the centre of the view meets a live
//     target, then lifted to fire; again once the button is back;
//   - minigun: the pointer held on the fire button and moved so the rig's pointer drag sweeps the
//     centre of the view onto one live target after another;
//   - commando: a tap on a standing enemy's screen point, held still until the shot has gone.
// When a drag runs into the screen's edge the finger is lifted and put down again.
//
// It plays what a player sees: it picks only a target in sight (its aim point in the part of the
// screen the HUD leaves free, and the line to it clear of what a shot cannot bring down: the finale's
// FinaleSight, and for building parts and other targets, the physics), and it takes no shot whose
// line passes through a prop on its way. Before each aim it takes a moment to read the screen.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>

#include "bot/bot_skill.h"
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
    // Seconds between the commando's taps beyond the reading below, so each shot has gone before
    // the next.
    double commandoPause = 1.0;
    // Seconds the bot looks at the screen, once the finale opens and once the scope button is back,
    // before it puts its finger down: a player reading where the enemies are.
    double readSeconds = 0.35;

    // Plays as a player of that skill would: one slower to react reads the screen longer before each
    // aim and drags more slowly.
    void TakeSkill(const BotSkill& skill);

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
    // The live target in sight nearest to the view's centre line, or null. With `inView` false the
    // target need not show on the screen now (the zoomed scope shows only a part of the view the
    // bot chose from), only be in the clear.
    Entity* ChooseTarget(Engine& engine, glm::vec3 eye, glm::vec3 forward, uint32_t layers,
                         bool inView = true) const;
    // Whether a shot from `eye` at `target`'s aim point would reach it: no prop, gate, crate or
    // other thing a shot passes through on the way, and nothing the shot would hit first but a live
    // target.
    bool InTheClear(Engine& engine, glm::vec3 eye, Entity& target, uint32_t layers) const;
    // The screen is read for `readSeconds` before the finger goes down.
    bool ReadLongEnough(int64_t now);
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
    // Since when (a game tick) the bot has been reading the screen for its next aim (negative: not reading).
    int64_t _readingSince = -1;
    int64_t _lastTap = -100000;  // the game tick of the last tap
    int _tapStep = 0;
    bool _announced = false;
};

}  // namespace salvo
