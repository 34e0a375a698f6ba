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

    // Why an ad of `kind` asked for now would be declined ("grace", "interval", "cap", "scene"),
    // or "" when it is shown. `prefs` is read for a new player's grace (none: nothing stored).
    std::string Decline(AdKind kind, const AdMoment& now, const PrefStore* prefs) const;
    // Whether the treasure-box offer may be on screen in `scene`.
    bool BoxAllowedIn(std::string_view scene) const;
    // Notes an ad shown now: full-screen ads keep apart, and interstitials count to the cap.
    void Shown(AdKind kind, const AdMoment& now);

  private:
    // The game tick of the last full-screen ad shown; none yet.
    std::optional<int64_t> _lastFullScreen;
    int _interstitialsShown = 0;
};

}  // namespace salvo
