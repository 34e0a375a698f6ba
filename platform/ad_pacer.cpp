/*
 * Judges each ad request by the rules and a little session state. The caller runs Asked, then
 * Decline, and then Shown only if Decline returned an empty string. Decline is const: the last
 * fail, the last full-screen ad and the two counters change only in Asked and Shown. Times are
 * compared in game ticks.
 */
#include "platform/ad_pacer.h"

#include <algorithm>

#include "platform/prefs.h"
#include "platform/ticks.h"

namespace salvo {

bool AdPacer::BoxAllowedIn(std::string_view scene) const {
    const auto& scenes = rules.treasureBoxScenes;
    return scenes.empty() || std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

bool AdPacer::IsLevelEnd(std::string_view placement) const {
    const auto& ends = rules.levelEndPlacements;
    return std::find(ends.begin(), ends.end(), placement) != ends.end();
}

void AdPacer::Asked(AdKind kind, std::string_view placement, const AdMoment& now) {
    if (kind != AdKind::Interstitial) return;
    // The request counts itself before it is judged: with three level ends per interstitial, the
    // third request can already pass that rule.
    if (IsLevelEnd(placement)) ++_levelEndsSince;
    // Noted even if this request is then declined, so the quiet time runs from the latest fail.
    if (!rules.failPlacement.empty() && placement == rules.failPlacement) _lastFail = now.gameTick;
}

std::string AdPacer::Decline(AdKind kind, std::string_view placement, const AdMoment& now,
                             const PrefStore* prefs) const {
    switch (kind) {
        case AdKind::RewardedVideo:
            // The player asked for it, and a reward hangs on it: it is always shown.
            return "";
        case AdKind::TreasureBox:
            return BoxAllowedIn(now.scene) ? "" : "scene";
        case AdKind::Interstitial:
            break;
    }
    auto ticks = [&](double seconds) { return TicksFor(seconds, now.tickSeconds); };
    if (!rules.gracePreference.empty()) {
        // Nothing stored yet is a player who has not got there.
        const bool graceOver = prefs && prefs->HasKey(rules.gracePreference) &&
                               prefs->GetInt(rules.gracePreference, 0) >= rules.graceEndsAt;
        if (!graceOver) return "grace";
    }
    if (now.gameTick < ticks(rules.firstAfterSeconds)) return "warmup";
    if (!rules.retryPlacement.empty() && placement == rules.retryPlacement && _lastFail &&
        now.gameTick - *_lastFail < ticks(rules.retrySeconds))
        return "retry";
    // The comparison is strict: with a limit of 3600 ticks, a gap of 3599 declines and one of 3600
    // passes.
    if (_lastFullScreen && now.gameTick - *_lastFullScreen < ticks(rules.minIntervalSeconds))
        return "interval";
    if (rules.levelEndsPerInterstitial > 0 && _levelEndsSince < rules.levelEndsPerInterstitial)
        return "levelEnds";
    if (rules.capPerSession && _interstitialsShown >= *rules.capPerSession) return "cap";
    return "";
}

void AdPacer::Shown(AdKind kind, const AdMoment& now) {
    // A rewarded video also starts the interval, but leaves the cap and the level-end count alone.
    if (kind != AdKind::TreasureBox) _lastFullScreen = now.gameTick;
    if (kind != AdKind::Interstitial) return;
    ++_interstitialsShown;
    _levelEndsSince = 0;
}

}  // namespace salvo
