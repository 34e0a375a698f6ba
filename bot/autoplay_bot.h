// A bot that plays an army level the way a player would, through the real controls: it answers
// the double-bullets offer (declines, or watches the video), taps to start, and drags the pointer
// to steer the army through the better gate of each pair, and plays the shooting finales.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "army/gate_element.h"
#include "bot/bot_skill.h"
#include "bot/finale_bot.h"
#include "gun/shooter_gate_element.h"
#include "platform/entity.h"
#include "platform/scene.h"

namespace salvo {

class GunMovement;
class PathFollower;
class SplinePath;

class AutoplayBot : public Component {
  public:
    SALVO_KIND(AutoplayBot, Component);
    // Watch the offer's video instead of declining it.
    bool watchOffer = false;
    // On the fail screen, tap retry and play the level again (without it the run ends there).
    bool retryOnFail = false;
    // The army's head (its path follower tells where the army is and how far it is off-centre).
    Ref<Entity> head;
    // Seconds it takes the bot to answer the offer and to tap, like a player reading the screen.
    float thinkSeconds = 0.6f;
    // Fastest pointer travel, in screen pixels a second (of game time, so the bot drags alike at
    // any frame rate).
    float maxDragPixelsPerSecond = 840.0f;
    // The screen point where the finger rests.
    glm::vec2 restPoint{540.0f, 560.0f};
    // The hand that steers the army and the gun: exact, or handicapped to play like a weaker player.
    SteeringHand hand{BotSkill{}, 1};
    // The finale's hands, of the same skill.
    void SetSkill(const BotSkill& skill, uint64_t seed);

    // A gate (or the single gate of a lone place) the bot has seen along the track.
    struct GateSight {
        float at;  // distance along the track
        float x;   // sideways offset
        GateType type;
        int value;
        Ref<Entity> gate;
        bool seen = false;  // it has shown on the screen: the bot steers only by what it saw
    };
    const std::vector<GateSight>& Gates() const { return _gates; }
    // Money and bullet pickups along the track, taken on the way between choices of gates.
    struct PickupSight {
        float at;
        float x;
        Ref<Entity> pickup;
        bool seen = false;
    };
    // The bullets a gate would add to (or take from) the army, counted as the formation shows
    // them: `rows` listed rows of about `perRow` bullets each, `l` the army's length. A length
    // loss that empties the army scores lowest of all.
    static long long Score(GateType type, int value, int rows, int perRow, int l);

    // What flying through an upgrade gate is worth to the bot: the year (durability) first, then
    // the fire rate, then a split gate that is already activated; the rest little or nothing.
    static int GunGateScore(ShooterGateElement::ShooterGateType type, int value, bool splitActivated);
    // Whether a point shows on the screen now (the main camera's view): the bot steers only by what
    // a player would see there.
    static bool OnScreen(glm::vec3 world);

    void OnCreate() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // The gun half: steers the gun through the best gate of each row and over money, and lets the
    // pillars stop it.
    void PlayGun();
    float GunTargetX(float gunX, float gunZ);
    // The win screen: claims the multiplier (or waits for the no-thanks button) and moves on.
    // `now` is the game tick.
    void PlayWinScreen(int64_t now);
    void PlayFailScreen(int64_t now);
    void LiftFinger();
    // Drags the held pointer so that x moves by `dx` world units at `xSpeed`; lifts and puts the
    // finger down again where it rests when it would leave the screen.
    void DragBy(float dx, float xSpeed);
    // An advertisement on screen (in the window): waits it out and closes it as a player would.
    // True while one is showing.
    bool HandleAd(int64_t now);
    bool ThoughtLongEnough() const;
    // The multiplier's video pays, then the next level follows 3.3 s later: a claim that has led
    // nowhere after this long is given up on.
    static constexpr double kClaimPatience = 6.0;
    // A claimed multiplier that may still pay out and move on by itself.
    bool ClaimPending(int64_t now) const;
    void AnswerOffer();
    void Steer(PathFollower& follower);
    void ChooseTarget(float headAt);
    // Marks what shows on the screen now among the gates and pickups up to `aheadTo` along the track.
    void LookAhead(float aheadTo);

    // Plays the shooting finales.
    FinaleBot _finale;
    // The gun, found once it is in play.
    Ref<GunMovement> _gun;
    std::vector<GateSight> _gates;
    std::vector<PickupSight> _pickups;
    // The gun's upgrade gates that have shown on the screen.
    std::vector<Ref<Entity>> _seenGunGates;
    size_t _nextGate = 0;
    float _targetX = 0.0f;
    // Game ticks (-1: not yet).
    int64_t _stateSince = 0;
    int64_t _adSince = -1;
    bool _answered = false;
    bool _tapped = false;
    bool _holding = false;
    glm::vec2 _pointer{0.0f};
    int64_t _winSince = -1;
    int64_t _failSince = -1;
    int64_t _claimedAt = -1;
    // When the finale began (a game tick), and how long the last one took (logged with the level's end).
    int64_t _shootingSince = -1;
    double _finaleSeconds = -1.0;
    bool _leftWin = false;
    bool _leftFail = false;
};

// Puts a bot into a freshly built scene when it holds something the bot can play (an army level:
// "Army/Head"); on the consent form and the menu, a MenuBot. Other scenes are left as they are.
// Returns the army bot, or null.
AutoplayBot* AddAutoplayBot(Scene& scene, bool watchOffer, BotSkill skill = {}, uint64_t seed = 1,
                            bool retryOnFail = false);

}  // namespace salvo
