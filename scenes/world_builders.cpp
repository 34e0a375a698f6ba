/*
 * Each helper adds one component to the entity the caller supplies, fills in its fields and
 * returns a reference to it, so the caller can go on adjusting the component afterwards.
 */
#include "scenes/world_builders.h"

namespace salvo::world {

MeshRenderer& AddMesh(Entity& e, MeshKind kind, glm::vec4 color, glm::vec3 size, glm::vec3 offset,
                      float shininess) {
    // A call adds a new component without looking for one already there.
    auto& mesh = e.AddComponent<MeshRenderer>();
    mesh.mesh = kind;
    mesh.material.color = color;
    mesh.material.shininess = shininess;
    mesh.size = size;
    mesh.offset = offset;
    return mesh;
}

Label& AddWorldLabel(Entity& e, const std::string& text, float fontSize, glm::vec2 box) {
    auto& label = e.AddComponent<Label>();
    label.worldSpace = true;
    label.fontSize = fontSize;
    label.worldBox = box;
    label.outline = true;
    label.wrap = false;
    label.SetText(text);
    return label;
}

}  // namespace salvo::world
