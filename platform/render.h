// What the renderer draws: meshes made in code, sprites, one directional light and the sky.
//
// Each renderer owns its material, so recolouring one never touches another. Drawing itself is
// the window's (platform/gl); headless runs keep the same components and draw nothing.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <memory>
#include <vector>

#include "platform/entity.h"
#include "platform/loop.h"
#include "platform/ordered_list.h"
#include "platform/tween.h"

namespace salvo {

// The unit meshes (platform/gl/meshes.h). A dome is a sphere's upper half, open at its base, for a
// round top whose lower half something else hides (a bullet's tip on its case): half the triangles.
enum class MeshKind { Box, Sphere, Cylinder, Capsule, Plane, Quad, Cone, Dome };
inline constexpr int kMeshKinds = 8;

struct Material {
    glm::vec4 color{1.0f};
    // 0 is matte; up to 1 adds a soft highlight (brass, glass).
    float shininess = 0.0f;
    // Unlit materials ignore the light (labels' panels, effects).
    bool unlit = false;
};

// A to-and-fro drift that meshes take when they are drawn, read from the game's ticks: a crowd
// bobs as one, with no transform changed and nothing to step in a tick. While on, it goes from
// nothing to `swing` (world units) over `halfTicks` ticks, eased, and back, again and again, as a
// looping yoyo tween begun in tick `fromTick` would.
struct Sway {
    glm::vec3 swing{0.0f};
    int64_t halfTicks = 1;
    Ease ease = Ease::InOutSine;
    bool on = false;
    int64_t fromTick = 0;
    // The drift at game tick `tick`.
    glm::vec3 At(int64_t tick) const;
};

// A mesh of unit size (a 1 × 1 × 1 box, a sphere of diameter 1, ...) scaled by the entity, with an
// optional offset and size of its own within the entity.
class MeshRenderer : public ColorTarget {
  public:
    SALVO_KIND(MeshRenderer, ColorTarget);
    MeshKind mesh = MeshKind::Box;
    Material material;
    glm::vec3 offset{0.0f};
    glm::vec3 size{1.0f};
    // Not drawn while wholly farther than this from the camera: for decoration, which far down a
    // road is a few pixels each and hundreds of meshes.
    float drawDistance = std::numeric_limits<float>::infinity();
    // Not drawn while its outline shows fewer pixels across than this (the width of its round
    // cross-section, as the renderer picks a round mesh's detail by): for a small part of a
    // small thing, a rim or a stud, which far away is under a pixel wide and only costs triangles.
    float minPixels = 0.0f;
    // A drift it shares with others, added where it is drawn (optional).
    std::shared_ptr<const Sway> sway;

    glm::vec4 GetColor() const override { return material.color; }
    void SetColor(glm::vec4 c) override { material.color = c; }
    void OnActivate() final;
    void OnDeactivate() final;
    static int32_t& ListSlot(MeshRenderer& r) { return r.KindSlot(); }
};

// Copies of one mesh placed by code, without an entity each (a stream of bullets), drawn as
// instances: each copy stands at a position with a rotation in the world, and `shape` places the
// unit mesh within it (its offset, turn and size). The entity only carries the component. With a
// `source`, the copies are asked of it just before each drawing, so a run that draws nothing
// spends nothing on them.
class MeshInstances : public ColorTarget {
  public:
    SALVO_KIND(MeshInstances, ColorTarget);
    struct Copy {
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    };
    MeshKind mesh = MeshKind::Box;
    Material material;
    glm::mat4 shape{1.0f};
    float drawDistance = std::numeric_limits<float>::infinity();
    std::vector<Copy> copies;
    std::function<void(std::vector<Copy>& copies)> source;

    glm::vec4 GetColor() const override { return material.color; }
    void SetColor(glm::vec4 c) override { material.color = c; }
    void OnActivate() final;
    void OnDeactivate() final;
    static int32_t& ListSlot(MeshInstances& r) { return r.KindSlot(); }
};

// A flat, camera-facing or upright quad of a colour (icons, coins in the world, effects).
class SpriteRenderer : public ColorTarget {
  public:
    SALVO_KIND(SpriteRenderer, ColorTarget);
    enum class Shape { Rect, Circle };
    glm::vec4 color{1.0f};
    glm::vec2 size{1.0f};
    Shape shape = Shape::Rect;
    bool billboard = true;

    glm::vec4 GetColor() const override { return color; }
    void SetColor(glm::vec4 c) override { color = c; }
    void OnActivate() final;
    void OnDeactivate() final;
    static int32_t& ListSlot(SpriteRenderer& r) { return r.KindSlot(); }
};

// The scene's light: one directional light (along its entity's forward axis) with ambient fill.
class DirectionalLight : public Component {
  public:
    SALVO_KIND(DirectionalLight, Component);
    glm::vec3 color{1.0f, 0.97f, 0.92f};
    float intensity = 0.85f;
    glm::vec3 ambient{0.45f, 0.47f, 0.52f};
};

// The scene's sky: a vertical gradient behind everything.
class Sky : public Component {
  public:
    SALVO_KIND(Sky, Component);
    glm::vec4 top{0.55f, 0.78f, 0.98f, 1.0f};
    glm::vec4 bottom{0.93f, 0.96f, 1.0f, 1.0f};
};

// The meshes and sprites that are active now, in the order they were added: what a frame draws,
// kept as they come and go so that drawing never walks the scene. The engine adds it itself.
class DrawLists : public Subsystem {
  public:
    SALVO_KIND(DrawLists, Subsystem);
    OrderedList<MeshRenderer> meshes{&MeshRenderer::ListSlot};
    OrderedList<MeshInstances> instanced{&MeshInstances::ListSlot};
    OrderedList<SpriteRenderer> sprites{&SpriteRenderer::ListSlot};
    void Fold() {
        meshes.Fold();
        instanced.Fold();
        sprites.Fold();
    }
    // Every frame, whether anything draws or not: a run without a window would otherwise keep
    // every renderer that ever came and went in the side lists. The renderer folds before it
    // draws; without one, a fold waits until the side lists are worth it.
    void Draw() override {
        if (meshes.Crowded()) meshes.Fold();
        if (instanced.Crowded()) instanced.Fold();
        if (sprites.Crowded()) sprites.Fold();
    }
};

}  // namespace salvo
