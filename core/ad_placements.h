// Where the game asks the ad service for an interstitial: the placement, given as the request's
// one argument, so the service can pace its ads by what the player is doing (a level ending, a
// retry after a fail). The service learns these names from its settings file, never from here.
#pragma once

namespace salvo::ad_placements {

inline constexpr const char* kLevelStart = "level start";
inline constexpr const char* kLevelWin = "level win";
inline constexpr const char* kLevelFail = "level fail";
// The menu's treasure-box timer.
inline constexpr const char* kMenu = "menu";

inline constexpr const char* kAll[] = {kLevelStart, kLevelWin, kLevelFail, kMenu};

}  // namespace salvo::ad_placements
