// How well the bot plays: a reaction delay and a steering noise, so that it can stand in for
// players of different skill. The noise comes from the bot's own generator, seeded from the run's
// seed, so a handicapped run replays and leaves the game's own draws untouched.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "platform/random.h"

namespace salvo {

class Engine;

struct BotSkill {
    // Seconds between the bot seeing where it wants to steer and starting to steer there.
    float reactionSeconds = 0.0f;
    // Largest sideways error of where it steers, in world units; a fresh error every
    // `noiseSeconds`.
    float steerNoise = 0.0f;
    float noiseSeconds = 0.5f;
    // False for a player who taps to start and then never drags the army (or the runner): it runs
    // down the middle of the road (the gun and the finales are still played).
    bool steersArmy = true;

    // "best" (no handicap), "fair", "weak" or "still" (never steers the army); nothing for another
    // name.
    static std::optional<BotSkill> Named(const std::string& name);
    static const char* Names() { return "best, fair, weak or still"; }
};

// Turns the sideways place the bot wants into the one its handicapped hand steers for.
class SteeringHand {
  public:
    SteeringHand(BotSkill skill, uint64_t seed) : _skill(skill), _random(seed) {}
    // `wanted` now: the wish of `reactionSeconds` ago, plus the current error. Its times are the
    // engine's game ticks.
    float Steer(const Engine& engine, float wanted);
    bool SteersArmy() const { return _skill.steersArmy; }

  private:
    BotSkill _skill;
    Random _random;
    std::deque<std::pair<int64_t, float>> _wishes;  // (since which tick, wanted), oldest first
    float _error = 0.0f;
    int64_t _errorUntil = -1;  // the tick a fresh error is drawn at
};

}  // namespace salvo
