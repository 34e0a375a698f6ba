// The runner's saved progress in the preference store: level, coins, owned skins, the skin in use,
// the number of owned skins and the devil counter. Lives across scene loads; a later copy removes
// itself. Reads and writes go straight to the store.
#pragma once

#include <string>

#include "platform/entity.h"

namespace salvo {

// Preference keys of the pistol runner.
namespace runner_keys {
inline constexpr const char* kLevel = "level_general";
inline constexpr const char* kCoin = "coin";
inline constexpr const char* kSkinPrefix = "skin";
inline constexpr const char* kActiveSkin = "activSkin";
inline constexpr const char* kCount = "count";
inline constexpr const char* kDevil = "devil";
inline constexpr const char* kFirstTime = "firsttime_genaral";
}  // namespace runner_keys

// The number of pistol skins.
inline constexpr int kSkinCount = 6;

class GameManager : public Component {
  public:
    SALVO_KIND(GameManager, Component);
    static inline GameManager* instance = nullptr;
    ~GameManager() override;

    int getlevel() const;
    void setLevel(int level);
    int getcoin() const;
    void setcoin(int coins);
    int getskin(int i) const;
    // Whether skin `i` is the player's: the first skin always is, as a store that lost its "skin0"
    // must not leave the player with no pistol to choose.
    bool owns_skin(int i) const { return i == 0 || getskin(i) == 1; }
    int getactivSkin() const;
    void setactivSkin(int skin);
    // Coins added by the store itself (saturating), so a second copy of the game loses none.
    void add_coins(int amount);
    // A purchase: the price off the coins, the skin owned and one more skin counted, in one commit.
    void buy_skin(int i, int price);
    int get_devil_count() const;
    void set_devil_count(int count);
    // Writes the starting values, once: only while "firsttime_genaral" is absent. They land
    // together, so a crash never leaves the marker without the default skin.
    void onstartfirsttime();
    // Deletes the marker and reloads the active scene, so the starting values come back.
    void resetall();

    void OnCreate() override;
};

}  // namespace salvo
