/*
 * Tells whether a string is one of the game's own storage keys or ad placements, and writes the
 * placements out as one line of text. Matches are exact, against fixed tables; skin keys alone are
 * built from a prefix and a digit.
 */
#include "scenes/game_names.h"

#include "core/ad_placements.h"
#include "frontend/game_settings.h"
#include "gun/gun_run_hint.h"
#include "runner/game_manager.h"

namespace salvo {

bool IsGameKey(std::string_view key) {
    // The level flow's progress and the coins (core), the switches (frontend), the gun run's hint,
    // and the pistol runner's progress, coins and skins.
    const std::string_view keys[] = {"level",
                                     "levelnumber",
                                     "lastLevelPlayed",
                                     "TotalMoney",
                                     GameSettings::kSoundKey,
                                     GameSettings::kVibrationKey,
                                     GunRunHint::kSeenKey,
                                     runner_keys::kLevel,
                                     runner_keys::kCoin,
                                     runner_keys::kActiveSkin,
                                     runner_keys::kCount,
                                     runner_keys::kDevil,
                                     runner_keys::kFirstTime};
    for (std::string_view k : keys)
        if (key == k) return true;
    const std::string_view skin = runner_keys::kSkinPrefix;
    // The size test allows exactly one character after the prefix, so the bare prefix and
    // two-digit numbers are refused. A key shorter than the prefix just compares unequal.
    if (key.substr(0, skin.size()) == skin && key.size() == skin.size() + 1) {
        const char n = key.back();
        // With a kSkinCount of 5 this accepts 0 to 4. One digit can number at most ten skins.
        return n >= '0' && n < '0' + kSkinCount;
    }
    return false;
}

bool IsGamePlacement(std::string_view placement) {
    for (const char* p : ad_placements::kAll)
        if (placement == p) return true;
    return false;
}

std::string GamePlacementList() {
    std::string list;
    for (const char* p : ad_placements::kAll) list += (list.empty() ? "\"" : ", \"") + std::string(p) + "\"";
    // Two placements a and b give "a", "b"; an empty table gives an empty string.
    return list;
}

}  // namespace salvo
