// Small builders for UI trees: panels, labels and buttons laid out on the 1080 × 1920 screen.
#pragma once

#include <functional>
#include <string>

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace salvo::ui {

// Colours of the game's UI.
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kInk{0.13f, 0.15f, 0.2f, 1.0f};
inline constexpr glm::vec4 kPanel{0.1f, 0.12f, 0.18f, 0.82f};
inline constexpr glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.55f};
inline constexpr glm::vec4 kGreen{0.2f, 0.78f, 0.35f, 1.0f};
inline constexpr glm::vec4 kGold{1.0f, 0.78f, 0.18f, 1.0f};
inline constexpr glm::vec4 kRed{0.9f, 0.25f, 0.22f, 1.0f};
inline constexpr glm::vec4 kBlue{0.22f, 0.55f, 0.95f, 1.0f};

// A screen canvas at the root of the scene.
Entity& MakeCanvas(Scene& scene, const std::string& name, int sortOrder = 0);
// A child that fills its parent.
Entity& Fill(Scene& scene, Entity& parent, const std::string& name);
// A child centred on an anchor point, at an offset, of a size.
Entity& Box(Scene& scene, Entity& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
            glm::vec2 size);
Image& AddImage(Entity& e, glm::vec4 color, Image::Shape shape = Image::Shape::Rounded, float radius = 32.0f);
Label& AddLabel(Entity& e, const std::string& text, float size, glm::vec4 color = kWhite,
                TextAlign align = TextAlign::Center);
// A rounded button with a label; `onClick` runs on release inside it.
Button& MakeButton(Scene& scene, Entity& parent, const std::string& name, const std::string& text,
                   glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, glm::vec4 color,
                   std::function<void()> onClick);

}  // namespace salvo::ui
