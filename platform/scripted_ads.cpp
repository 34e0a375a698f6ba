#include "platform/scripted_ads.h"

namespace salvo {

void ScriptedAdService::Show(AdKind kind, const std::vector<std::string>& args) {
    // The treasure-box offer is a small icon, not a cover: the game goes on beside it.
    if (kind == AdKind::TreasureBox) return;
    _pays = kind == AdKind::RewardedVideo && _answer == Answer::Reward && !args.empty();
    _payKey = _pays ? args.front() : std::string();
    if (adSeconds <= 0.0) {
        Closed();
        return;
    }
    _closesAt = Clock() + TicksFor(adSeconds);
}

void ScriptedAdService::Update(int64_t clock) {
    if (_closesAt && clock >= *_closesAt) Closed();
}

void ScriptedAdService::Closed() {
    _closesAt.reset();
    if (_pays) Rewards().Report(_payKey);
    _pays = false;
}

}  // namespace salvo
