// The front end's scenes: the start scene (consent and splash) and the main menu.
#pragma once

#include <glm/glm.hpp>

#include "platform/render.h"
#include "platform/scene.h"

namespace salvo {

class BackToMenu;
class Button;

void BuildStartScene(Scene& scene);
void BuildMainScene(Scene& scene);

// The sky and camera behind a front-end screen; returns the sky to tint.
Sky& BuildBackdrop(Scene& scene);

// Makes an entity swell to `scale` and back, over and over: what invites a tap.
void AddPulse(Entity& e, float scale, float seconds);

// The routing of a game scene: Back (and the scene's own menu button, bound to Ask) asks
// "退出本关？" over everything, with the game stopped, before it leads to the menu.
BackToMenu& BuildLeaveRouting(Scene& scene, Entity& host);

// The 菜单 button of a game scene, in the top left corner of `parent`, `drop` below the top row:
// a way out for a player whose phone has no Back key. It asks as Back does.
Button& BuildMenuButton(Scene& scene, Entity& parent, BackToMenu& leave, const char* caption,
                        float drop = 0.0f);

// The game's logo, drawn in code: three rounds in a golden disc, centred on `anchor`.
Entity& BuildLogo(Scene& scene, Entity& parent, glm::vec2 anchor, float diameter);

}  // namespace salvo
