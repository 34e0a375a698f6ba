// The names the game's data may use beside its scenes: the preference keys the game stores and
// the placements it asks the ad service for interstitials at. A settings file that names anything
// else has a slip in it (a misspelt key would never match, and its rule would never hold).
#pragma once

#include <string>
#include <string_view>

namespace salvo {

// Whether the game stores a value under `key` (a skin's "skinN" for each of its skins).
bool IsGameKey(std::string_view key);
// Whether the game asks for interstitials at `placement` (core/ad_placements.h).
bool IsGamePlacement(std::string_view placement);
// The game's placements, quoted and listed, for a message.
std::string GamePlacementList();

}  // namespace salvo
