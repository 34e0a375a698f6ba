// The evolution screen of the finish line: the years counting up, a row of gun pictures from the
// oldest to the newest that slides along, and the bullet icon the army's bullets fly to.
#pragma once

#include "platform/scene.h"

namespace salvo {

class EffectsController;
class EvolutionController;

// Width of one picture's place in the row, in screen pixels: a level that slides its row by k
// places sets slidingVal to k times this.
inline constexpr float kGunPictureSpacing = 330.0f;

// Fills `screen` (the evolution canvas) and hands its parts to the controllers.
void BuildEvolutionScreen(Scene& scene, Entity& screen, EvolutionController& evolution,
                          EffectsController* effects);

}  // namespace salvo
