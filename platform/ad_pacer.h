// The ad service's pacing rules at work: for each request, whether the service shows it now, and
// if not, why. The rules are the settings file's (ad_pacing.h); what they are applied to (the
// moment, the scene, the player's stored progress) the service is given with each request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ad_calls.h"
#include "platform/ad_pacing.h"

namespace salvo {

class PrefStore;

// When and where a request is made, as the service was given it.
struct AdMoment {
    int64_t gameTick = 0;
    double tickSeconds = 1.0 / 60.0;
    std::string_view scene;
};

class AdPacer {
  public:
    AdPacing rules = AdPacing::ShowEverything();

    // Notes a request as it is made, before it is decided: an interstitial at a level end counts
    // as one, and one at the fail placement starts the retry's quiet time.
    void Asked(AdKind kind, std::string_view placement, const AdMoment& now);
    // Why an ad of `kind` at `placement` asked for now would be declined, or "" when it is shown:
    // "grace", "warmup", "retry", "interval", "levelEnds" or "cap" for an interstitial, in that
    // order, and "scene" for the treasure-box offer. `prefs` is read for a new player's grace
    // (none: nothing stored).
    std::string Decline(AdKind kind, std::string_view placement, const AdMoment& now,
                        const PrefStore* prefs) const;
    // Whether the treasure-box offer may be on screen in `scene`.
    bool BoxAllowedIn(std::string_view scene) const;
    // Notes an ad shown now: full-screen ads keep apart, and interstitials count to the cap and
    // start the count of level ends again.
    void Shown(AdKind kind, const AdMoment& now);

  private:
    bool IsLevelEnd(std::string_view placement) const;

    // The game tick of the last full-screen ad shown, and of the last request at the fail
    // placement; none yet.
    std::optional<int64_t> _lastFullScreen;
    std::optional<int64_t> _lastFail;
    int _interstitialsShown = 0;
    int _levelEndsSince = 0;  // level ends asked for since the last interstitial shown
};

}  // namespace salvo
