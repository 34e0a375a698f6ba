// The level's rewarded offers on screen: the double-bullets panel on the reward canvas and the
// coin multiplier on the win screen, both driven by one PowerUpController on the reward canvas.
#pragma once

#include "platform/scene.h"

namespace salvo {

class GameController;
class PowerUpController;
class UIController;

// Fills `hud.powerUpCanvas` with the double-bullets offer and `hud.winCanvas` with the coin
// multiplier (total money, the bar of zones with its moving arrow, the claim button, the no-thanks
// button and the next button that is already there, named "Button"). Call it after the win screen
// is built.
PowerUpController& BuildRewardOffers(Scene& scene, UIController& hud, GameController& game);

}  // namespace salvo
