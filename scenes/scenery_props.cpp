/*
 * Turns a level's prop list into entities beside the road. The two scenery builders decide where
 * props stand, while BuildProp makes one at the origin: it picks colour, size and heading, passes
 * a bare entity to the shape function for its kind, then limits how far the meshes are drawn.
 * Shapes treat y = 0 as the ground and take a scale `s`. Variation comes from Jitter on a running
 * seed, so the same level data gives the same scenery again.
 */
#include "scenes/scenery_props.h"

#include <cmath>
#include <string>

#include "platform/render.h"
#include "scenes/army_templates.h"
#include "scenes/world_builders.h"

namespace salvo {

namespace {

using world::AddMesh;
using K = LevelProp::Kind;

constexpr glm::vec4 kBark{0.45f, 0.30f, 0.18f, 1.0f};
constexpr glm::vec4 kLeaves{0.27f, 0.62f, 0.30f, 1.0f};
constexpr glm::vec4 kNeedles{0.16f, 0.42f, 0.28f, 1.0f};
constexpr glm::vec4 kFrond{0.36f, 0.70f, 0.30f, 1.0f};
constexpr glm::vec4 kCactus{0.33f, 0.60f, 0.32f, 1.0f};
constexpr glm::vec4 kRock{0.55f, 0.53f, 0.50f, 1.0f};
constexpr glm::vec4 kPlank{0.86f, 0.82f, 0.74f, 1.0f};
constexpr glm::vec4 kWall{0.93f, 0.86f, 0.74f, 1.0f};
constexpr glm::vec4 kRoof{0.72f, 0.28f, 0.22f, 1.0f};
constexpr glm::vec4 kGlass{0.55f, 0.75f, 0.95f, 1.0f};
constexpr glm::vec4 kConcrete{0.58f, 0.62f, 0.70f, 1.0f};
constexpr glm::vec4 kLampPost{0.22f, 0.23f, 0.26f, 1.0f};
constexpr glm::vec4 kLampLight{1.0f, 0.92f, 0.55f, 1.0f};
constexpr glm::vec4 kSnow{0.96f, 0.97f, 1.0f, 1.0f};
constexpr glm::vec4 kCarrot{0.98f, 0.55f, 0.15f, 1.0f};
constexpr glm::vec4 kCoal{0.1f, 0.1f, 0.12f, 1.0f};

// Props farther than this from the camera are not drawn: a prop that far down the road is a speck
// at the horizon, and a road lined on both sides holds hundreds of their meshes.
constexpr float kPropDrawDistance = 200.0f;

// A repeatable 0..1 from a prop's seed, so rows do not look stamped out yet every build is alike.
float Jitter(int seed, int salt) {
    // The mixing relies on unsigned wrap-around; signed overflow would be undefined. `salt` keeps
    // one prop's traits independent: 1 is size, 2 heading, 3 cactus arms, 4 rock width, 5 house
    // height, 6 tower height. A new trait needs a free salt, or it varies in step with the one it
    // shares.
    unsigned h = static_cast<unsigned>(seed) * 2654435761u + static_cast<unsigned>(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h % 1000u) / 999.0f;
}

void Tree(Entity& e, glm::vec4 leaves, float s) {
    AddMesh(e, MeshKind::Cylinder, kBark, {0.35f * s, 1.6f * s, 0.35f * s}, {0, 0.8f * s, 0});
    AddMesh(e, MeshKind::Sphere, leaves, {2.0f * s, 1.9f * s, 2.0f * s}, {0, 2.3f * s, 0}, 0.1f);
    AddMesh(e, MeshKind::Sphere, leaves * glm::vec4(0.9f, 0.9f, 0.9f, 1.0f), {1.3f * s, 1.2f * s, 1.3f * s},
            {0.5f * s, 3.0f * s, 0.2f * s}, 0.1f);
}

void Pine(Entity& e, glm::vec4 needles, float s) {
    AddMesh(e, MeshKind::Cylinder, kBark, {0.3f * s, 1.0f * s, 0.3f * s}, {0, 0.5f * s, 0});
    for (int i = 0; i < 3; ++i) {
        // The three cones shrink to 1, 0.75 and 0.5 of the width. They are 1.6 tall but rise by
        // 0.9, so neighbours overlap by 0.7 and no gap shows.
        float k = 1.0f - 0.25f * static_cast<float>(i);
        AddMesh(e, MeshKind::Cone, needles, {2.2f * k * s, 1.6f * s, 2.2f * k * s},
                {0, (1.6f + 0.9f * static_cast<float>(i)) * s, 0});
    }
}

void Palm(Entity& e, glm::vec4 frond, float s) {
    AddMesh(e, MeshKind::Cylinder, kBark * glm::vec4(1.2f, 1.15f, 1.1f, 1.0f), {0.28f * s, 3.6f * s, 0.28f * s},
            {0, 1.8f * s, 0});
    for (int i = 0; i < 5; ++i) {
        // A frond gets its own entity so that its tilt pivots at the trunk's top, not at the box's
        // centre; the box is pushed 0.9 out along +z to keep its inner end there. Five steps of 72
        // degrees close the circle.
        Entity& leaf = e.GetScene().CreateEntity("Frond", &e);
        leaf.SetLocalPosition({0, 3.6f * s, 0});
        leaf.SetLocalEulerAngles({25.0f, static_cast<float>(i) * 72.0f, 0.0f});
        AddMesh(leaf, MeshKind::Box, frond, {0.5f * s, 0.06f * s, 1.9f * s}, {0, 0, 0.9f * s});
    }
}

void Cactus(Entity& e, glm::vec4 green, float s, int seed) {
    AddMesh(e, MeshKind::Capsule, green, {0.6f * s, 2.6f * s, 0.6f * s}, {0, 1.3f * s, 0});
    float side = Jitter(seed, 3) < 0.5f ? -1.0f : 1.0f;
    AddMesh(e, MeshKind::Capsule, green, {0.4f * s, 1.2f * s, 0.4f * s}, {side * 0.55f * s, 1.6f * s, 0});
    AddMesh(e, MeshKind::Capsule, green, {0.35f * s, 0.9f * s, 0.35f * s}, {-side * 0.5f * s, 1.2f * s, 0});
}

void Rock(Entity& e, glm::vec4 stone, float s, int seed) {
    float w = 1.2f + 0.8f * Jitter(seed, 4);
    AddMesh(e, MeshKind::Sphere, stone, {w * s, 0.8f * s, 1.1f * s}, {0, 0.25f * s, 0});
    AddMesh(e, MeshKind::Sphere, stone * glm::vec4(0.85f, 0.85f, 0.85f, 1.0f), {0.7f * s, 0.5f * s, 0.7f * s},
            {0.5f * s, 0.2f * s, 0.4f * s});
}

// A fence section four units long, along the road.
void Fence(Entity& e, glm::vec4 wood, float s) {
    // Posts stand at z = -2, 0 and 2, and `s` changes heights alone, so a section stays four units
    // long at any scale and rows spaced by 4 still join.
    for (int i = 0; i < 3; ++i)
        AddMesh(e, MeshKind::Box, wood, {0.16f, 1.1f * s, 0.16f},
                {0, 0.55f * s, (static_cast<float>(i) - 1.0f) * 2.0f});
    for (float h : {0.45f, 0.85f}) AddMesh(e, MeshKind::Box, wood, {0.08f, 0.14f, 4.1f}, {0, h * s, 0});
}

void House(Entity& e, glm::vec4 wall, float s, int seed) {
    float h = (2.2f + 1.2f * Jitter(seed, 5)) * s;
    AddMesh(e, MeshKind::Box, wall, {3.0f * s, h, 3.4f * s}, {0, h * 0.5f, 0});
    Entity& roof = e.GetScene().CreateEntity("Roof", &e);
    roof.SetLocalPosition({0, h, 0});
    roof.SetLocalEulerAngles({0.0f, 45.0f, 0.0f});
    AddMesh(roof, MeshKind::Cone, kRoof, {3.9f * s, 1.5f * s, 3.9f * s}, {0, 0.75f * s, 0});
    // Panes are centred just outside the wall's half width of 1.5, so they stand proud of it
    // instead of sharing its plane.
    for (float z : {-0.8f, 0.8f})
        for (float x : {-1.51f, 1.51f})
            AddMesh(e, MeshKind::Box, kGlass, {0.04f, 0.6f * s, 0.6f * s}, {x * s, h * 0.6f, z * s}, 0.6f);
}

void Tower(Entity& e, glm::vec4 wall, float s, int seed) {
    float h = (7.0f + 8.0f * Jitter(seed, 6)) * s;
    AddMesh(e, MeshKind::Box, wall, {3.2f * s, h, 3.2f * s}, {0, h * 0.5f, 0}, 0.2f);
    // `s` cancels out here, so the floor count follows the jittered height: 11 units at s = 1
    // gives 7 floors, with panes in rows 1 to 6 at heights 1.4 to 8.4. Stopping before `floors`
    // keeps glass clear of the roof edge.
    int floors = static_cast<int>(h / (1.4f * s));
    for (int f = 1; f < floors; ++f)
        for (float x : {-1.61f, 1.61f})
            AddMesh(e, MeshKind::Box, kGlass, {0.04f, 0.7f * s, 2.4f * s},
                    {x * s, static_cast<float>(f) * 1.4f * s, 0}, 0.7f);
}

void Lamp(Entity& e, glm::vec4 light, float s) {
    AddMesh(e, MeshKind::Cylinder, kLampPost, {0.16f * s, 3.4f * s, 0.16f * s}, {0, 1.7f * s, 0}, 0.4f);
    auto& bulb = AddMesh(e, MeshKind::Sphere, light, glm::vec3(0.55f * s), {0, 3.55f * s, 0});
    bulb.material.unlit = true;
    // The pool of light lies flat just above the ground so the two do not share a plane; as a
    // billboard it would turn up toward the camera.
    Entity& glow = e.GetScene().CreateEntity("Glow", &e);
    glow.SetLocalPosition({0, 0.03f, 0});
    glow.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto& pool = glow.AddComponent<SpriteRenderer>();
    pool.billboard = false;
    pool.shape = SpriteRenderer::Shape::Circle;
    pool.size = glm::vec2(3.2f * s);
    pool.color = {light.r, light.g, light.b, 0.25f};
}

void Snowman(Entity& e, glm::vec4 snow, float s) {
    AddMesh(e, MeshKind::Sphere, snow, glm::vec3(1.3f * s), {0, 0.6f * s, 0});
    AddMesh(e, MeshKind::Sphere, snow, glm::vec3(0.95f * s), {0, 1.55f * s, 0});
    AddMesh(e, MeshKind::Sphere, snow, glm::vec3(0.65f * s), {0, 2.25f * s, 0});
    Entity& nose = e.GetScene().CreateEntity("Nose", &e);
    nose.SetLocalPosition({0, 2.25f * s, -0.3f * s});
    nose.SetLocalEulerAngles({-90.0f, 0.0f, 0.0f});
    AddMesh(nose, MeshKind::Cone, kCarrot, {0.14f * s, 0.4f * s, 0.14f * s}, {0, 0.2f * s, 0});
    for (float x : {-0.12f, 0.12f})
        AddMesh(e, MeshKind::Sphere, kCoal, glm::vec3(0.09f * s), {x * s, 2.35f * s, -0.3f * s});
}

glm::vec4 DefaultColor(K kind) {
    switch (kind) {
        case K::Tree: return kLeaves;
        case K::Pine: return kNeedles;
        case K::Palm: return kFrond;
        case K::Cactus: return kCactus;
        case K::Rock: return kRock;
        case K::Fence: return kPlank;
        case K::House: return kWall;
        case K::Tower: return kConcrete;
        case K::Lamp: return kLampLight;
        case K::Snowman: return kSnow;
    }
    return kLeaves;
}

// Each place of a prop entry: its own, or every one of its row.
template <class Visit>
void EachPlace(const LevelProp& prop, Visit visit) {
    // A spacing of zero or less marks a single prop, and would also keep the loop below from
    // advancing.
    if (prop.every <= 0.0f) {
        visit(prop.place.at, 0);
        return;
    }
    int i = 0;
    // The small slack keeps the last place when the sum rounds upward: 0 to 10 by 2.5 visits 0,
    // 2.5, 5, 7.5 and 10.
    for (float at = prop.place.at; at <= prop.to + 1e-3f; at += prop.every, ++i) visit(at, i);
}

}  // namespace

Entity& BuildProp(Scene& scene, const LevelProp& prop, int seed) {
    // Indexed by the numeric value of the kind, so the order must match LevelProp::Kind and a new
    // kind needs its name in the same position.
    static const char* const kNames[] = {"Tree", "Pine", "Palm", "Cactus", "Rock",
                                         "Fence", "House", "Tower", "Lamp", "Snowman"};
    Entity& e = scene.CreateEntity(kNames[static_cast<int>(prop.kind)]);
    glm::vec4 color = prop.color.value_or(DefaultColor(prop.kind));
    // Rows vary a little in size, and (but for fences, which line up) in heading.
    float s = prop.scale * (prop.kind == K::Fence ? 1.0f : 0.85f + 0.3f * Jitter(seed, 1));
    if (prop.kind != K::Fence) e.SetLocalEulerAngles({0.0f, 360.0f * Jitter(seed, 2), 0.0f});
    switch (prop.kind) {
        case K::Tree: Tree(e, color, s); break;
        case K::Pine: Pine(e, color, s); break;
        case K::Palm: Palm(e, color, s); break;
        case K::Cactus: Cactus(e, color, s, seed); break;
        case K::Rock: Rock(e, color, s, seed); break;
        case K::Fence: Fence(e, color, s); break;
        case K::House: House(e, color, s, seed); break;
        case K::Tower: Tower(e, color, s, seed); break;
        case K::Lamp: Lamp(e, color, s); break;
        case K::Snowman: Snowman(e, color, s); break;
    }
    // This must follow the shape call, because it also has to find meshes on child entities such
    // as fronds, roofs and noses.
    for (MeshRenderer* mesh : e.GetComponentsInChildren<MeshRenderer>(true))
        mesh->drawDistance = kPropDrawDistance;
    return e;
}

void BuildSceneryProps(Scene& scene, const LevelScenery& scenery, const SplinePath& path) {
    Entity& root = scene.CreateEntity("Scenery");
    // One counter runs through the whole list, so inserting a prop changes the look of those after
    // it.
    int seed = 0;
    for (const LevelProp& prop : scenery.props)
        EachPlace(prop, [&](float at, int) {
            Entity& e = BuildProp(scene, prop, ++seed);
            // Saved because the local rotation is replaced below; `pose.rotation * turn` applies
            // the prop's own heading first, then the road's direction.
            glm::quat turn = e.LocalRotation();
            TrackPose pose = PoseAt(path, {at, prop.place.x});
            e.SetParent(&root, false);
            e.SetLocalPosition(pose.position);
            e.SetLocalRotation(pose.rotation * turn);
        });
}

void BuildGunSceneryProps(Scene& scene, const LevelScenery& scenery, glm::vec3 finish, float middle,
                          float halfWidth, float armyHalfWidth, float length) {
    Entity& root = scene.CreateEntity("Gun Scenery");
    int seed = 1000;
    for (const LevelProp& prop : scenery.props) {
        // Single props belong to one spot on the army's road, so they are not repeated here; the
        // test also guarantees a positive step.
        if (prop.every <= 0.0f) continue;
        float side = prop.place.x < 0.0f ? -1.0f : 1.0f;
        // The distance past the road's edge is carried over: with an army half width of 3, a prop
        // at x = -5 stands 2 outside. Beside a gun road of half width 4 centred on 0 it lands at
        // -(4 + 5 - 3) = -6, again 2 outside.
        float x = middle + side * (halfWidth + std::abs(prop.place.x) - armyHalfWidth);
        for (float at = 0.0f; at <= length; at += prop.every) {
            Entity& e = BuildProp(scene, prop, ++seed);
            e.SetParent(&root, false);
            e.SetLocalPosition({x, finish.y, finish.z + at});
        }
    }
}

}  // namespace salvo
