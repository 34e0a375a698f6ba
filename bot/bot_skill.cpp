#include "bot/bot_skill.h"

#include "platform/loop.h"

namespace salvo {

std::optional<BotSkill> BotSkill::Named(const std::string& name) {
    if (name == "best") return BotSkill{};
    // The handicaps in the ticks they last: a fair player reacts in 19 ticks, a weak one in 37, and
    // both aim with a fresh error every 31 ticks (the difficulty curve's bands were set with them).
    if (name == "fair") return BotSkill{0.31f, 1.2f, 0.51f};
    if (name == "weak") return BotSkill{0.61f, 2.2f, 0.51f};
    if (name == "still") {
        BotSkill still;
        still.steersArmy = false;
        return still;
    }
    return std::nullopt;
}

float SteeringHand::Steer(const Engine& engine, float wanted) {
    const int64_t now = engine.GetTime().gameTicks;
    if (_wishes.empty() || _wishes.back().second != wanted) _wishes.emplace_back(now, wanted);
    // The newest wish old enough to act on; older ones are done with.
    const int64_t reaction = engine.TicksFor(_skill.reactionSeconds);
    while (_wishes.size() > 1 && _wishes[1].first <= now - reaction) _wishes.pop_front();
    float acted = _wishes.front().second;
    if (_skill.steerNoise <= 0.0f) return acted;
    if (now >= _errorUntil) {
        _error = _random.Range(-_skill.steerNoise, _skill.steerNoise);
        _errorUntil = now + engine.TicksFor(_skill.noiseSeconds);
    }
    return acted + _error;
}

}  // namespace salvo
