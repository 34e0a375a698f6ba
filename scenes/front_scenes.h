// The front end's scenes: the start scene (consent and splash) and the main menu.
#pragma once

#include <glm/glm.hpp>

#include "platform/render.h"
#include "platform/scene.h"

namespace salvo {

class BackToMenu;

void BuildStartScene(Scene& scene);
void BuildMainScene(Scene& scene);

// The sky and camera behind a front-end screen; returns the sky to tint.
Sky& BuildBackdrop(Scene& scene);

// Makes an entity swell to `scale` and back, over and over: what invites a tap.
void AddPulse(Entity& e, float scale, float seconds);

// The routing of a game scene: Back (and the scene's own menu button, bound to Ask) asks
// "退出本关？" over everything, with the game stopped, before it leads to the menu.
BackToMenu& BuildLeaveRouting(Scene& scene, Entity& host);

// The game's logo, drawn in code: three rounds in a golden disc, centred on `anchor`.
Entity& BuildLogo(Scene& scene, Entity& parent, glm::vec2 anchor, float diameter);

}  // namespace salvo
