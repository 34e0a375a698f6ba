#include "platform/ad_pacer.h"

#include <algorithm>

#include "platform/prefs.h"
#include "platform/ticks.h"

namespace salvo {

bool AdPacer::BoxAllowedIn(std::string_view scene) const {
    const auto& scenes = rules.treasureBoxScenes;
    return scenes.empty() || std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

std::string AdPacer::Decline(AdKind kind, const AdMoment& now, const PrefStore* prefs) const {
    switch (kind) {
        case AdKind::RewardedVideo:
            // The player asked for it, and a reward hangs on it: it is always shown.
            return "";
        case AdKind::TreasureBox:
            return BoxAllowedIn(now.scene) ? "" : "scene";
        case AdKind::Interstitial:
            break;
    }
    if (!rules.gracePreference.empty()) {
        // Nothing stored yet is a player who has not got there.
        const bool graceOver = prefs && prefs->HasKey(rules.gracePreference) &&
                               prefs->GetInt(rules.gracePreference, 0) >= rules.graceEndsAt;
        if (!graceOver) return "grace";
    }
    if (_lastFullScreen &&
        now.gameTick - *_lastFullScreen < TicksFor(rules.minIntervalSeconds, now.tickSeconds))
        return "interval";
    if (rules.capPerSession && _interstitialsShown >= *rules.capPerSession) return "cap";
    return "";
}

void AdPacer::Shown(AdKind kind, const AdMoment& now) {
    if (kind != AdKind::TreasureBox) _lastFullScreen = now.gameTick;
    if (kind == AdKind::Interstitial) ++_interstitialsShown;
}

}  // namespace salvo
