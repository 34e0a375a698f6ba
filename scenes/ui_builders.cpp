/*
 * Composes UI trees from small steps: a canvas is the root, Fill and Box add laid-out children,
 * and AddImage and AddLabel put visuals on an entity that already exists. MakeButton chains them
 * all below the canvas level and returns the component for further setup.
 */
#include "scenes/ui_builders.h"

namespace salvo::ui {

Entity& MakeCanvas(Scene& scene, const std::string& name, int sortOrder) {
    Entity& e = scene.CreateEntity(name);
    e.AddComponent<Canvas>().sortOrder = sortOrder;
    auto& rt = e.AddComponent<RectTransform>();
    rt.sizeDelta = {kScreenWidth, kScreenHeight};
    e.SetLocalPosition({kScreenWidth / 2, kScreenHeight / 2, 0});
    return e;
}

Entity& Fill(Scene& scene, Entity& parent, const std::string& name) {
    Entity& e = scene.CreateEntity(name, &parent);
    // Anchors on opposite corners with zero extra size make the child follow its parent's size.
    Layout(e, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    return e;
}

Entity& Box(Scene& scene, Entity& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
            glm::vec2 size) {
    Entity& e = scene.CreateEntity(name, &parent);
    // Both anchors are the same point, so `size` is the full size, independent of the parent's.
    Layout(e, anchor, anchor, offset, size);
    return e;
}

Image& AddImage(Entity& e, glm::vec4 color, Image::Shape shape, float radius) {
    auto& image = e.AddComponent<Image>();
    image.color = color;
    image.shape = shape;
    image.cornerRadius = radius;
    return image;
}

Label& AddLabel(Entity& e, const std::string& text, float size, glm::vec4 color, TextAlign align) {
    auto& label = e.AddComponent<Label>();
    label.SetText(text);
    label.fontSize = size;
    label.color = color;
    label.align = align;
    return label;
}

Button& MakeButton(Scene& scene, Entity& parent, const std::string& name, const std::string& text,
                   glm::vec2 anchor, glm::vec2 offset, glm::vec2 size, glm::vec4 color,
                   std::function<void()> onClick) {
    Entity& e = Box(scene, parent, name, anchor, offset, size);
    // Corners and caption scale with the height: 150 gives a radius of 45 and text of 63.
    AddImage(e, color, Image::Shape::Rounded, size.y * 0.3f);
    auto& button = e.AddComponent<Button>();
    if (onClick) button.AddListener(std::move(onClick));
    Entity& caption = Fill(scene, e, "Text");
    AddLabel(caption, text, size.y * 0.42f);
    return button;
}

}  // namespace salvo::ui
