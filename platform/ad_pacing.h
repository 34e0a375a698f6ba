// How often the ad service shows what it is asked for, read from its settings file.
//
// A real ad service does not show every request: it keeps full-screen ads apart, shows none in a
// session's first minutes or while a player is new, none at a retry just after a fail, no more than
// one for every so many level ends, stops after a number of them in a session, and shows its small
// treasure-box offer only where it was told it may. The rules here are the service's, not the
// game's: the game hands over its data (the preference that tells a new player, the placements it
// asks for interstitials at, the scenes that may carry the offer) in the settings file, and the
// service learns nothing else about it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace salvo {

struct AdPacing {
    // Seconds of play (game time) that must pass after a full-screen ad before an interstitial
    // shows; 0 lets them follow each other.
    double minIntervalSeconds = 60.0;
    // Seconds of play from the start of the session before the first interstitial; 0: none.
    double firstAfterSeconds = 0.0;
    // While a new player's grace lasts, interstitials are declined. It lasts until the preference
    // `gracePreference` is stored with a value of at least `graceEndsAt`; empty: no grace.
    std::string gracePreference;
    int graceEndsAt = 0;
    // Interstitials asked for at these placements (an interstitial's first argument) are level
    // ends; an interstitial shows only once `levelEndsPerInterstitial` of them have been asked for
    // since the last interstitial shown (or the session's start). Empty: no such rule.
    std::vector<std::string> levelEndPlacements;
    int levelEndsPerInterstitial = 0;
    // A retry: an interstitial at `retryPlacement` within `retrySeconds` of play after one asked
    // for at `failPlacement` is declined. Empty placements: no such rule.
    std::string failPlacement;
    std::string retryPlacement;
    double retrySeconds = 0.0;
    // The most interstitials shown in one session; none: no cap.
    std::optional<int> capPerSession;
    // The scenes (by name) where the treasure-box offer may appear; empty: every scene.
    std::vector<std::string> treasureBoxScenes;

    // No pacing at all: every request is shown (the service of unit tests).
    static AdPacing ShowEverything();
    // Every placement the rules name, with the field that names it.
    std::vector<std::pair<std::string, std::string>> Placements() const;
};

// Reads the settings file strictly; a fault is a JsonError naming the file and the field.
AdPacing ReadAdPacing(const std::string& path, const std::string& displayName);

}  // namespace salvo
