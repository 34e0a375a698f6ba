/*
 * Turns the props of a level's scenery into entities beside the road and beside the gun stretch
 * that starts at the finish. PlacesAlong expands a row into distances, LookOfProp works out
 * shapes, size and heading from the prop and a seed without touching a scene, and BuildProp makes
 * entities from that look. The two scenery builders share this path and differ in how they find
 * positions. Variation comes solely from the seed, so the order in which props are counted decides
 * how each one looks.
 */
#include "scenes/scenery_props.h"

#include <cmath>
#include <string>

#include "platform/render.h"
#include "scenes/army_templates.h"
#include "scenes/finale_sight.h"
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
    // Unsigned arithmetic wraps on overflow, which the mixing relies on. Each use passes its own
    // salt (size 1, heading 2, then 3 to 6 for single kinds), so one seed gives unrelated values;
    // reusing a salt would tie two features together.
    unsigned h = static_cast<unsigned>(seed) * 2654435761u + static_cast<unsigned>(salt) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The remainder runs from 0 to 999, so dividing by 999 makes both 0 and 1 reachable.
    return static_cast<float>(h % 1000u) / 999.0f;
}

// The shapes of one kind of prop, in its own frame, written into `out`.
class ShapeList {
  public:
    // Holds a reference to the caller's vector, which must outlive the list.
    explicit ShapeList(std::vector<PropShape>& out) : _out(out) {}
    // The returned reference points into the vector, so it holds only until the next shape is
    // added; set extra fields on it at once, as Lamp does with unlit.
    PropShape& Mesh(MeshKind kind, glm::vec4 color, glm::vec3 size, glm::vec3 offset = glm::vec3(0.0f),
                    float shininess = 0.0f) {
        PropShape shape;
        shape.mesh = kind;
        shape.color = color;
        shape.size = size;
        shape.offset = offset;
        shape.shininess = shininess;
        _out.push_back(shape);
        return _out.back();
    }
    // A mesh on a child entity of its own at `at`, turned by `turn` (Euler degrees).
    PropShape& Child(const char* name, glm::vec3 at, glm::vec3 turn, MeshKind kind, glm::vec4 color,
                     glm::vec3 size, glm::vec3 offset = glm::vec3(0.0f)) {
        PropShape& shape = Mesh(kind, color, size, offset);
        shape.child = name;
        shape.at = at;
        shape.turn = turn;
        return shape;
    }

  private:
    std::vector<PropShape>& _out;
};

void Tree(ShapeList& e, glm::vec4 leaves, float s) {
    e.Mesh(MeshKind::Cylinder, kBark, {0.35f * s, 1.6f * s, 0.35f * s}, {0, 0.8f * s, 0});
    e.Mesh(MeshKind::Sphere, leaves, {2.0f * s, 1.9f * s, 2.0f * s}, {0, 2.3f * s, 0}, 0.1f);
    // Darkens the second clump for some depth; the fourth factor stays 1 so that alpha is
    // unchanged.
    e.Mesh(MeshKind::Sphere, leaves * glm::vec4(0.9f, 0.9f, 0.9f, 1.0f), {1.3f * s, 1.2f * s, 1.3f * s},
           {0.5f * s, 3.0f * s, 0.2f * s}, 0.1f);
}

void Pine(ShapeList& e, glm::vec4 needles, float s) {
    e.Mesh(MeshKind::Cylinder, kBark, {0.3f * s, 1.0f * s, 0.3f * s}, {0, 0.5f * s, 0});
    // Three tiers narrow by a quarter of the base width each: 2.2, 1.65 and 1.1 times s. Their
    // centres rise by 0.9 while each is 1.6 high, so they overlap and show no gap.
    for (int i = 0; i < 3; ++i) {
        float k = 1.0f - 0.25f * static_cast<float>(i);
        e.Mesh(MeshKind::Cone, needles, {2.2f * k * s, 1.6f * s, 2.2f * k * s},
               {0, (1.6f + 0.9f * static_cast<float>(i)) * s, 0});
    }
}

void Palm(ShapeList& e, glm::vec4 frond, float s) {
    e.Mesh(MeshKind::Cylinder, kBark * glm::vec4(1.2f, 1.15f, 1.1f, 1.0f), {0.28f * s, 3.6f * s, 0.28f * s},
           {0, 1.8f * s, 0});
    // Five fronds, 72 degrees apart, fill the circle. Each child stands at the trunk's top, and
    // the 0.9 offset along a 1.9 long leaf leaves its inner end at the trunk.
    for (int i = 0; i < 5; ++i)
        e.Child("Frond", {0, 3.6f * s, 0}, {25.0f, static_cast<float>(i) * 72.0f, 0.0f}, MeshKind::Box, frond,
                {0.5f * s, 0.06f * s, 1.9f * s}, {0, 0, 0.9f * s});
}

void Cactus(ShapeList& e, glm::vec4 green, float s, int seed) {
    e.Mesh(MeshKind::Capsule, green, {0.6f * s, 2.6f * s, 0.6f * s}, {0, 1.3f * s, 0});
    // The seed picks which side gets the longer, higher arm; the shorter one goes to the opposite
    // side through -side.
    float side = Jitter(seed, 3) < 0.5f ? -1.0f : 1.0f;
    e.Mesh(MeshKind::Capsule, green, {0.4f * s, 1.2f * s, 0.4f * s}, {side * 0.55f * s, 1.6f * s, 0});
    e.Mesh(MeshKind::Capsule, green, {0.35f * s, 0.9f * s, 0.35f * s}, {-side * 0.5f * s, 1.2f * s, 0});
}

void Rock(ShapeList& e, glm::vec4 stone, float s, int seed) {
    // Only the width varies, from 1.2 to 2.0 times s. The low centres leave the undersides of both
    // stones below ground level, so they look bedded in.
    float w = 1.2f + 0.8f * Jitter(seed, 4);
    e.Mesh(MeshKind::Sphere, stone, {w * s, 0.8f * s, 1.1f * s}, {0, 0.25f * s, 0});
    e.Mesh(MeshKind::Sphere, stone * glm::vec4(0.85f, 0.85f, 0.85f, 1.0f), {0.7f * s, 0.5f * s, 0.7f * s},
           {0.5f * s, 0.2f * s, 0.4f * s});
}

// A fence section four units long, along the road.
void Fence(ShapeList& e, glm::vec4 wood, float s) {
    // Posts stand at -2, 0 and 2 along the section. Only heights follow the scale: the length
    // stays fixed so that sections placed every 4 units still meet, with the 4.1 long rails
    // overlapping slightly.
    for (int i = 0; i < 3; ++i)
        e.Mesh(MeshKind::Box, wood, {0.16f, 1.1f * s, 0.16f},
               {0, 0.55f * s, (static_cast<float>(i) - 1.0f) * 2.0f});
    for (float h : {0.45f, 0.85f}) e.Mesh(MeshKind::Box, wood, {0.08f, 0.14f, 4.1f}, {0, h * s, 0});
}

void House(ShapeList& e, glm::vec4 wall, float s, int seed) {
    // Walls are 2.2 to 3.4 times s high. The roof and windows are placed from h, so they follow
    // the walls.
    float h = (2.2f + 1.2f * Jitter(seed, 5)) * s;
    e.Mesh(MeshKind::Box, wall, {3.0f * s, h, 3.4f * s}, {0, h * 0.5f, 0});
    e.Child("Roof", {0, h, 0}, {0.0f, 45.0f, 0.0f}, MeshKind::Cone, kRoof, {3.9f * s, 1.5f * s, 3.9f * s},
            {0, 0.75f * s, 0});
    // Two panes on each side wall. The wall face is at 1.5, so centring thin panes at 1.51 makes
    // them stand just proud of it instead of being hidden inside.
    for (float z : {-0.8f, 0.8f})
        for (float x : {-1.51f, 1.51f})
            e.Mesh(MeshKind::Box, kGlass, {0.04f, 0.6f * s, 0.6f * s}, {x * s, h * 0.6f, z * s}, 0.6f);
}

void Tower(ShapeList& e, glm::vec4 wall, float s, int seed) {
    float h = (7.0f + 8.0f * Jitter(seed, 6)) * s;
    e.Mesh(MeshKind::Box, wall, {3.2f * s, h, 3.2f * s}, {0, h * 0.5f, 0}, 0.2f);
    // The scale cancels out, so the storey count depends on the jitter alone. With a jitter of
    // 0.5, h is 11 times s and 11 / 1.4 gives 7, so the loop places panes at storeys 1 to 6.
    // Starting at 1 and stopping before `floors` keeps them clear of the ground and the roof edge.
    int floors = static_cast<int>(h / (1.4f * s));
    for (int f = 1; f < floors; ++f)
        for (float x : {-1.61f, 1.61f})
            e.Mesh(MeshKind::Box, kGlass, {0.04f, 0.7f * s, 2.4f * s},
                   {x * s, static_cast<float>(f) * 1.4f * s, 0}, 0.7f);
}

// The lamp's post and bulb; the pool of light on the ground beneath is a sprite (BuildProp).
void Lamp(ShapeList& e, glm::vec4 light, float s) {
    e.Mesh(MeshKind::Cylinder, kLampPost, {0.16f * s, 3.4f * s, 0.16f * s}, {0, 1.7f * s, 0}, 0.4f);
    // The bulb is unlit so that it shows its full colour whatever the scene's lighting.
    e.Mesh(MeshKind::Sphere, light, glm::vec3(0.55f * s), {0, 3.55f * s, 0}).unlit = true;
}

void Snowman(ShapeList& e, glm::vec4 snow, float s) {
    e.Mesh(MeshKind::Sphere, snow, glm::vec3(1.3f * s), {0, 0.6f * s, 0});
    e.Mesh(MeshKind::Sphere, snow, glm::vec3(0.95f * s), {0, 1.55f * s, 0});
    e.Mesh(MeshKind::Sphere, snow, glm::vec3(0.65f * s), {0, 2.25f * s, 0});
    // Turning the child by -90 degrees about X lays the cone's upward axis along -Z, the side the
    // eyes are on, and the offset of half its length puts its base at the face.
    e.Child("Nose", {0, 2.25f * s, -0.3f * s}, {-90.0f, 0.0f, 0.0f}, MeshKind::Cone, kCarrot,
            {0.14f * s, 0.4f * s, 0.14f * s}, {0, 0.2f * s, 0});
    for (float x : {-0.12f, 0.12f})
        e.Mesh(MeshKind::Sphere, kCoal, glm::vec3(0.09f * s), {x * s, 2.35f * s, -0.3f * s});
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
    // Reached only by a value outside the listed kinds; a new kind needs its own case above, or it
    // turns out leaf green.
    return kLeaves;
}

}  // namespace

// A spacing of zero or less means a single prop at its own place. Otherwise the row runs from
// place.at to `to`, both included: from 10 to 20 every 5 gives 10, 15 and 20. The small tolerance
// keeps the last one when repeated float addition overshoots a little. A row whose end lies before
// its start is empty.
std::vector<float> PlacesAlong(const LevelProp& prop) {
    if (prop.every <= 0.0f) return {prop.place.at};
    std::vector<float> places;
    for (float at = prop.place.at; at <= prop.to + 1e-3f; at += prop.every) places.push_back(at);
    return places;
}

// The same prop and seed give the same look, so this can be called apart from BuildProp and agree
// with it. The size factor runs from 0.85 to 1.15: a scale of 2 with a jitter of 0.5 stays 2.
PropLook LookOfProp(const LevelProp& prop, int seed) {
    PropLook look;
    glm::vec4 color = prop.color.value_or(DefaultColor(prop.kind));
    // Rows vary a little in size, and (but for fences, which line up) in heading.
    float s = prop.scale * (prop.kind == K::Fence ? 1.0f : 0.85f + 0.3f * Jitter(seed, 1));
    if (prop.kind != K::Fence) look.heading = 360.0f * Jitter(seed, 2);
    ShapeList e(look.shapes);
    switch (prop.kind) {
        case K::Tree:
            Tree(e, color, s);
            break;
        case K::Pine:
            Pine(e, color, s);
            break;
        case K::Palm:
            Palm(e, color, s);
            break;
        case K::Cactus:
            Cactus(e, color, s, seed);
            break;
        case K::Rock:
            Rock(e, color, s, seed);
            break;
        case K::Fence:
            Fence(e, color, s);
            break;
        case K::House:
            House(e, color, s, seed);
            break;
        case K::Tower:
            Tower(e, color, s, seed);
            break;
        case K::Lamp:
            Lamp(e, color, s);
            break;
        case K::Snowman:
            Snowman(e, color, s);
            break;
    }
    // Hands back the size after jitter, which BuildProp needs to fit the lamp's glow to its post.
    look.scale = s;
    return look;
}

// Returns the prop with only its heading set; the caller parents and positions it. The names are
// indexed by the kind's value, so they must stay in the order of LevelProp::Kind.
Entity& BuildProp(Scene& scene, const LevelProp& prop, int seed) {
    static const char* const kNames[] = {"Tree",  "Pine",  "Palm",  "Cactus", "Rock",
                                         "Fence", "House", "Tower", "Lamp",   "Snowman"};
    Entity& e = scene.CreateEntity(kNames[static_cast<int>(prop.kind)]);
    const PropLook look = LookOfProp(prop, seed);
    if (prop.kind != K::Fence) e.SetLocalEulerAngles({0.0f, look.heading, 0.0f});
    for (const PropShape& shape : look.shapes) {
        Entity* on = &e;
        if (shape.child) {
            on = &scene.CreateEntity(shape.child, &e);
            on->SetLocalPosition(shape.at);
            on->SetLocalEulerAngles(shape.turn);
        }
        AddMesh(*on, shape.mesh, shape.color, shape.size, shape.offset, shape.shininess).material.unlit =
            shape.unlit;
    }
    if (prop.kind == K::Lamp) {
        const glm::vec4 light = prop.color.value_or(DefaultColor(prop.kind));
        Entity& glow = scene.CreateEntity("Glow", &e);
        // Raised slightly so that the disc does not flicker against the ground, and turned flat
        // with billboarding off so that it does not swing round to face the camera.
        glow.SetLocalPosition({0, 0.03f, 0});
        glow.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        auto& pool = glow.AddComponent<SpriteRenderer>();
        pool.billboard = false;
        pool.shape = SpriteRenderer::Shape::Circle;
        pool.size = glm::vec2(3.2f * look.scale);
        pool.color = {light.r, light.g, light.b, 0.25f};
    }
    // Runs after the shapes are built and searches the children too, so that roofs, fronds and
    // noses get the same limit as the main body.
    for (MeshRenderer* mesh : e.GetComponentsInChildren<MeshRenderer>(true))
        mesh->drawDistance = kPropDrawDistance;
    return e;
}

void BuildSceneryProps(Scene& scene, const LevelScenery& scenery, const SplinePath& path,
                       PropsNearFinale* finale) {
    Entity& root = scene.CreateEntity("Scenery");
    int seed = 0;
    for (const LevelProp& prop : scenery.props)
        for (float at : PlacesAlong(prop)) {
            // Every prop keeps its seed, so the others look the same whichever are left out.
            ++seed;
            TrackPose pose = PoseAt(path, {at, prop.place.x});
            // Only rows can be thinned near the finale; a prop placed singly is kept. A null
            // `finale` leaves nothing out.
            if (finale && prop.every > 0.0f && finale->LeaveOut(prop, seed, pose.position, pose.rotation))
                continue;
            Entity& e = BuildProp(scene, prop, seed);
            // The heading has to be read before the rotation is overwritten. Multiplying it on the
            // right turns the prop in its own frame first, then aligns it with the road.
            glm::quat turn = e.LocalRotation();
            e.SetParent(&root, false);
            e.SetLocalPosition(pose.position);
            e.SetLocalRotation(pose.rotation * turn);
        }
}

// Repeats the road's rows along a straight stretch from `finish` towards +Z, ignoring each row's
// own start and end. Single props are skipped, as they have no spacing to repeat.
void BuildGunSceneryProps(Scene& scene, const LevelScenery& scenery, glm::vec3 finish, float middle,
                          float halfWidth, float armyHalfWidth, float length, PropsNearFinale* finale) {
    Entity& root = scene.CreateEntity("Gun Scenery");
    // Starts from a different count than the road's props, so the rows here do not repeat the
    // looks at the road's start.
    int seed = 1000;
    const glm::quat upright(1.0f, 0.0f, 0.0f, 0.0f);
    for (const LevelProp& prop : scenery.props) {
        if (prop.every <= 0.0f) continue;
        float side = prop.place.x < 0.0f ? -1.0f : 1.0f;
        // Keeps each row's gap from the edge of the road while the width changes. With a middle of
        // 0, x of -9, an army half width of 5 and a half width of 8, the gap is 4 and the row
        // stands at -12. An x of exactly 0 counts as the positive side.
        float x = middle + side * (halfWidth + std::abs(prop.place.x) - armyHalfWidth);
        for (float at = 0.0f; at <= length; at += prop.every) {
            const glm::vec3 position{x, finish.y, finish.z + at};
            // Counted before the finale's check, so leaving one prop out does not change the looks
            // of those after it.
            ++seed;
            if (finale && finale->LeaveOut(prop, seed, position, upright)) continue;
            Entity& e = BuildProp(scene, prop, seed);
            e.SetParent(&root, false);
            // Only the position is set, because the stretch is straight and the heading from
            // BuildProp can stand as it is.
            e.SetLocalPosition(position);
        }
    }
}

}  // namespace salvo
