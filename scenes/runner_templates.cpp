/*
 * Turns the track's data into scene entities and registers the builders under names, so that
 * pieces, pistols and money flourishes can be spawned later by name. RegisterRunnerTemplates
 * stores a builder for each; spawning a track piece goes through BuildPiece and BuildItem to the
 * builder for that kind of item. Each of those creates meshes, a tagged trigger on a collision
 * layer, and a gameplay component wired to its number and loose pieces. What is to be thrown about
 * later starts with a disabled body. The bullets' shared look and the flat pistol icons for the
 * screen are made here too, the icons from the same colour table as the pistols.
 */
#include "scenes/runner_templates.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/maths.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "runner/barrell_obstacle.h"
#include "runner/bullets.h"
#include "runner/devil_enemy.h"
#include "runner/enemy.h"
#include "runner/game_manager.h"
#include "runner/operation_type.h"
#include "runner/operations_one_door.h"
#include "runner/operations_two_doors.h"
#include "runner/pistol.h"
#include "runner/sound_manager.h"
#include "runner/wall_obstacle.h"
#include "scenes/ui_builders.h"
#include "scenes/world_builders.h"

namespace salvo {

namespace {

using world::AddMesh;

constexpr float kLabelScale = 0.03f;  // world units per reference pixel of the track's numbers
constexpr glm::vec4 kPost{0.97f, 0.97f, 1.0f, 1.0f};
constexpr glm::vec4 kHoop{0.32f, 0.34f, 0.4f, 1.0f};
constexpr glm::vec4 kBrick{0.86f, 0.5f, 0.34f, 1.0f};
constexpr glm::vec4 kCoin{1.0f, 0.8f, 0.2f, 1.0f};
constexpr glm::vec4 kEnemyRed{0.88f, 0.2f, 0.22f, 1.0f};
constexpr glm::vec4 kEnemyDead{0.45f, 0.42f, 0.45f, 1.0f};
constexpr glm::vec4 kDevilRed{0.62f, 0.06f, 0.1f, 1.0f};
constexpr glm::vec4 kDevilHorn{0.98f, 0.9f, 0.7f, 1.0f};
const std::vector<glm::vec4> kBarrelColours = {{0.85f, 0.2f, 0.18f, 1.0f},
                                               {0.2f, 0.45f, 0.85f, 1.0f},
                                               {0.95f, 0.55f, 0.12f, 1.0f},
                                               {0.25f, 0.62f, 0.3f, 1.0f}};

// Makes an empty label standing in the world; the component that receives it writes the text.
// boxWidth is in world units and is divided by the scale to get pixels, so 4 becomes about 133,
// while fontSize is already in pixels: 120 gives figures about 3.6 units high.
Label& Number(Scene& scene, Entity& parent, glm::vec3 at, float fontSize, float boxWidth,
              glm::vec4 colour = glm::vec4(1.0f)) {
    Entity& e = scene.CreateEntity("Number", &parent);
    e.SetLocalPosition(at);
    Label& label = world::AddWorldLabel(e, "", fontSize, {boxWidth / kLabelScale, fontSize * 1.3f});
    label.worldUnitsPerPixel = kLabelScale;
    label.color = colour;
    return label;
}

// Colliders made here report touches and push nothing. The layer decides who can touch them: the
// gate layer meets the runner alone, the target layer meets bullets as well.
BoxCollider& Trigger(Entity& e, glm::vec3 size, glm::vec3 center, int layer) {
    auto& c = e.AddComponent<BoxCollider>();
    c.isTrigger = true;
    c.size = size;
    c.center = center;
    c.layer = layer;
    return c;
}

// A body at rest until a hit, a burst or a death throws it, out of the physics world until then
// (launch_body brings it in). The pieces thrown have no collider, so they meet nothing; an enemy's
// or the devil's collider stands on its own until its body is thrown with it.
RigidBody& RestingBody(Entity& e, float mass) {
    auto& body = e.AddComponent<RigidBody>();
    body.isKinematic = true;
    body.mass = mass;
    body.SetEnabled(false);
    return body;
}

// One door of a gate: a translucent panel between posts, its number, and the tagged trigger.
struct DoorBuild {
    // Plain pointers into the scene, which owns the parts. They serve only to wire up the gate
    // right after BuildDoor returns and are not kept beyond that.
    Entity* root;
    OperationType* op;
    Label* label;
    MeshRenderer* panel;
};

// The width is the door's full outer width. For 14.8 the posts are centred at 7.1 to each side, so
// their outer edges end at 7.4, and the panel reaches from post centre to post centre without a
// gap.
DoorBuild BuildDoor(Scene& scene, Entity& parent, const std::string& name, float x, float width) {
    Entity& door = scene.CreateEntity(name, &parent);
    door.SetLocalPosition({x, 0.0f, 0.0f});
    door.SetTag("opera");
    MeshRenderer& panel = AddMesh(door, MeshKind::Box, {0.2f, 0.55f, 0.98f, 0.7f}, {width - 0.6f, 6.6f, 0.2f},
                                  {0.0f, 3.5f, 0.0f});
    for (float side : {-1.0f, 1.0f})
        AddMesh(door, MeshKind::Cylinder, kPost, {0.6f, 7.4f, 0.6f},
                {side * (width * 0.5f - 0.3f), 3.7f, 0.0f}, 0.3f);
    AddMesh(door, MeshKind::Box, kPost, {width, 0.5f, 0.6f}, {0.0f, 7.2f, 0.0f}, 0.3f);
    // The number stands slightly before the panel on the low z side, the side from which the
    // runner comes, so the translucent panel does not cover it.
    Label& label = Number(scene, door, {0.0f, 3.9f, -0.4f}, 150.0f, width - 1.0f);
    Trigger(door, {width, 8.0f, 1.0f}, {0.0f, 4.0f, 0.0f}, kRunnerGateLayer);
    OperationType& op = door.AddComponent<OperationType>();
    return {&door, &op, &label, &panel};
}

// Two doors that fill the road between x -14.9 and 14.9 with a slit of 0.2 in the middle. The
// runner is 2.2 wide and can touch both at once, so it matters that they know each other.
Entity& BuildPair(Scene& scene, Entity& parent, bool start) {
    Entity& root = scene.CreateEntity(start ? "StartGate" : "DoorPair", &parent);
    DoorBuild one = BuildDoor(scene, root, "Door1", -7.5f, 14.8f);
    DoorBuild two = BuildDoor(scene, root, "Door2", 7.5f, 14.8f);
    // Each door refers to its twin, so from whichever one is touched the other can be reached.
    // Both links are needed, since either door may be the one that is met.
    one.op->other_collider = *two.op;
    two.op->other_collider = *one.op;
    auto& pair = root.AddComponent<OperationsTwoDoors>();
    pair.text_1 = *one.label;
    pair.text_2 = *two.label;
    pair.collider1 = *one.op;
    pair.collider2 = *two.op;
    pair.sprite1 = *one.panel;
    pair.sprite2 = *two.panel;
    pair.is_start_op = start;
    return root;
}

// The root carries the place and the gate component, and the door hangs in its middle, so the
// trigger, panel and number move together when the root moves. A slide of 0 gives a standing door,
// anything above it a moving one with that speed.
Entity& BuildSingleDoor(Scene& scene, Entity& parent, const RunnerItem& item) {
    Entity& root = scene.CreateEntity(item.slide > 0.0f ? "SlidingDoor" : "Door", &parent);
    root.SetLocalPosition({item.x, 0.0f, 0.0f});
    DoorBuild door = BuildDoor(scene, root, "Collider", 0.0f, item.width);
    auto& gate = root.AddComponent<OperationsOneDoor>();
    gate.text = *door.label;
    gate.collider = *door.op;
    gate.sprite1 = *door.panel;
    gate.animated = item.slide > 0.0f;
    gate.speed = item.slide;
    return root;
}

// Bullets and the runner both meet the barrel. The trigger hangs under "Obstacle", so switching
// that off removes the look and the contact together, while the staves and the number stay on the
// root.
Entity& BuildBarrel(Scene& scene, Entity& parent, float x) {
    Entity& root = scene.CreateEntity("Barrel", &parent);
    root.SetLocalPosition({x, 0.0f, 0.0f});
    auto& barrel = root.AddComponent<BarrellObstacle>();
    barrel.mats = kBarrelColours;
    Entity& body = scene.CreateEntity("Obstacle", &root);
    AddMesh(body, MeshKind::Cylinder, kBarrelColours[0], {3.4f, 4.2f, 3.4f}, {0.0f, 2.1f, 0.0f}, 0.35f);
    for (float y : {0.5f, 2.1f, 3.7f})
        AddMesh(body, MeshKind::Cylinder, kHoop, {3.5f, 0.25f, 3.5f}, {0.0f, y, 0.0f});
    barrel.obstacle = body;
    Entity& collider = scene.CreateEntity("Collider", &body);
    collider.SetTag("barrell");
    Trigger(collider, {3.4f, 4.2f, 3.4f}, {0.0f, 2.1f, 0.0f}, kRunnerTargetLayer);
    barrel.text = Number(scene, root, {0.0f, 2.3f, -1.9f}, 120.0f, 4.0f);
    // Staves inside the barrel's skin, thrown when it bursts.
    for (int i = 0; i < 6; ++i) {
        // Spreads the six staves evenly round a circle of radius 1.3 and turns each so that its
        // thin side points outwards. Stave 1 is at 60 degrees, x 1.13 and z 0.65. Even their outer
        // corners, about 1.61 from the middle, remain under the skin's radius of 1.7.
        float a = static_cast<float>(i) / 6.0f * 6.2831853f;
        Entity& stave = scene.CreateEntity("Piece" + std::to_string(i), &root);
        stave.SetLocalPosition({Sin(a) * 1.3f, 2.1f, Cos(a) * 1.3f});
        stave.SetLocalEulerAngles({0.0f, glm::degrees(a), 0.0f});
        AddMesh(stave, MeshKind::Box, kBarrelColours[0], {1.3f, 3.9f, 0.35f}, glm::vec3(0.0f), 0.3f);
        RestingBody(stave, 1.0f);
        barrel.barrell_parts.push_back(stave);
    }
    return root;
}

// Built like the barrel: the visible block and its trigger are under "Obstacle", the loose bricks
// beside it on the root. The item's width sets the mesh, the trigger, the number's box and the
// bricks, so what is seen and what is hit agree.
Entity& BuildWall(Scene& scene, Entity& parent, float x, float width) {
    Entity& root = scene.CreateEntity("Wall", &parent);
    root.SetLocalPosition({x, 0.0f, 0.0f});
    auto& wall = root.AddComponent<WallObstacle>();
    Entity& body = scene.CreateEntity("Obstacle", &root);
    AddMesh(body, MeshKind::Box, kBrick, {width, 5.0f, 1.6f}, {0.0f, 2.5f, 0.0f}, 0.1f);
    AddMesh(body, MeshKind::Box, {0.95f, 0.92f, 0.86f, 1.0f}, {width + 0.2f, 0.35f, 1.8f},
            {0.0f, 5.1f, 0.0f});
    wall.obstacle = body;
    Entity& collider = scene.CreateEntity("Collider", &body);
    collider.SetTag("wall");
    Trigger(collider, {width, 5.0f, 1.6f}, {0.0f, 2.5f, 0.0f}, kRunnerTargetLayer);
    wall.text = Number(scene, root, {0.0f, 2.6f, -1.0f}, 130.0f, width);
    // Bricks inside the wall, thrown when it bursts.
    int columns = std::max(2, static_cast<int>(std::round(width / 2.5f)));
    float brick = width / static_cast<float>(columns);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < columns; ++c) {
            Entity& piece = scene.CreateEntity("Brick", &root);
            // Centres the bricks on the wall: at width 10 the four columns stand at x -3.75,
            // -1.25, 1.25 and 3.75, the two rows at y 1.25 and 3.75. They are a little smaller
            // than their cells and thinner than the wall, so the unbroken wall hides them.
            piece.SetLocalPosition(
                {(static_cast<float>(c) + 0.5f) * brick - width * 0.5f, 1.25f + 2.5f * r, 0.0f});
            // Comparing the row with the column's parity alternates the two shades like a
            // chequerboard.
            AddMesh(piece, MeshKind::Box, r == c % 2 ? kBrick : glm::vec4(0.78f, 0.42f, 0.3f, 1.0f),
                    {brick - 0.15f, 2.35f, 1.4f});
            RestingBody(piece, 1.0f);
            wall.wall_parts.push_back(piece);
        }
    return root;
}

// A small horned figure; the dead one is grey and fallen back.
void Figure(Entity& e, glm::vec4 colour) {
    AddMesh(e, MeshKind::Capsule, colour, {1.5f, 2.4f, 1.5f}, {0.0f, 1.4f, 0.0f}, 0.2f);
    AddMesh(e, MeshKind::Sphere, colour, {1.3f, 1.3f, 1.3f}, {0.0f, 3.1f, 0.0f}, 0.2f);
    for (float side : {-1.0f, 1.0f}) {
        AddMesh(e, MeshKind::Cone, kDevilHorn, {0.3f, 0.6f, 0.3f}, {side * 0.45f, 3.8f, 0.0f});
        // The eyes are on the low z side, so the figure looks at the approaching runner.
        AddMesh(e, MeshKind::Sphere, glm::vec4(1.0f), {0.32f, 0.32f, 0.2f}, {side * 0.28f, 3.2f, -0.6f});
    }
}

// Builds both states of the enemy at once, the living figure and the dead one, under a root that
// carries the tag, the trigger and the resting body. Changing from one to the other is only a
// matter of switching children.
Entity& BuildEnemy(Scene& scene, Entity& parent, float x, int coins) {
    Entity& root = scene.CreateEntity("Enemy", &parent);
    root.SetLocalPosition({x, 0.0f, 0.0f});
    root.SetTag("enemy");
    RestingBody(root, 3.0f);
    auto& capsule = root.AddComponent<CapsuleCollider>();
    capsule.isTrigger = true;
    capsule.radius = 1.0f;
    capsule.height = 3.6f;
    capsule.center = {0.0f, 1.8f, 0.0f};
    capsule.layer = kRunnerTargetLayer;
    auto& enemy = root.AddComponent<Enemy>();
    Entity& alive = scene.CreateEntity("Alive", &root);
    Figure(alive, kEnemyRed);
    Entity& dead = scene.CreateEntity("Dead", &root);
    dead.SetLocalEulerAngles({-70.0f, 0.0f, 0.0f});
    Figure(dead, kEnemyDead);
    dead.SetActive(false);
    enemy.enemy1 = alive;
    enemy.enemy2 = dead;
    // Lays the coins in a row round the middle, 0.6 apart: three stand at x -0.6, 0 and 0.6, and a
    // count of 0 makes none. They hang on the root, so they do not vanish with either figure, and
    // they stay hidden until they are needed.
    for (int i = 0; i < coins; ++i) {
        Entity& coin = scene.CreateEntity("Coin", &root);
        coin.SetLocalPosition({(static_cast<float>(i) - (coins - 1) * 0.5f) * 0.6f, 2.0f, 0.0f});
        coin.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        AddMesh(coin, MeshKind::Cylinder, kCoin, {0.9f, 0.15f, 0.9f}, glm::vec3(0.0f), 0.7f);
        enemy.money.push_back(RestingBody(coin, 0.5f));
        coin.SetActive(false);
    }
    return root;
}

// The trigger is 11 wide, far wider than the body, and sits on the devil itself. The model is a
// child of its own, so the clips that scale and tip it leave the trigger and the number alone.
Entity& BuildDevil(Scene& scene, Entity& parent, float x) {
    Entity& devil = scene.CreateEntity("Devil", &parent);
    devil.SetLocalPosition({x, 0.0f, 0.0f});
    devil.SetTag("devil");
    RestingBody(devil, 4.0f);
    Trigger(devil, {11.0f, 10.0f, 3.0f}, {0.0f, 5.0f, 0.0f}, kRunnerTargetLayer);
    auto& component = devil.AddComponent<DevilEnemy>();
    Entity& model = scene.CreateEntity("Model", &devil);
    AddMesh(model, MeshKind::Capsule, kDevilRed, {4.6f, 7.0f, 3.2f}, {0.0f, 3.8f, 0.0f}, 0.3f);
    AddMesh(model, MeshKind::Sphere, kDevilRed, {3.6f, 3.4f, 3.4f}, {0.0f, 8.2f, 0.0f}, 0.3f);
    for (float side : {-1.0f, 1.0f}) {
        AddMesh(model, MeshKind::Cone, kDevilHorn, {0.8f, 2.0f, 0.8f}, {side * 1.3f, 10.3f, 0.0f});
        AddMesh(model, MeshKind::Sphere, {1.0f, 0.86f, 0.2f, 1.0f}, {0.7f, 0.55f, 0.3f},
                {side * 0.75f, 8.5f, -1.6f});
        AddMesh(model, MeshKind::Box, {0.36f, 0.08f, 0.3f, 1.0f}, {3.4f, 4.4f, 0.3f},
                {side * 3.6f, 6.0f, 0.8f}, 0.2f);
        AddMesh(model, MeshKind::Capsule, kDevilRed, {1.2f, 4.0f, 1.2f}, {side * 2.9f, 4.2f, -0.4f}, 0.3f);
    }
    AddMesh(model, MeshKind::Cylinder, {0.25f, 0.25f, 0.3f, 1.0f}, {0.3f, 10.0f, 0.3f}, {3.9f, 5.0f, -1.0f},
            0.5f);
    AddMesh(model, MeshKind::Cone, {0.8f, 0.8f, 0.85f, 1.0f}, {1.0f, 1.4f, 0.3f}, {3.9f, 10.6f, -1.0f}, 0.8f);
    component.text = Number(scene, devil, {0.0f, 12.6f, -1.5f}, 200.0f, 10.0f, {1.0f, 0.9f, 0.3f, 1.0f});
    auto& animator = devil.AddComponent<Animator>();
    // Swells to 1.2 and back in 0.36 seconds. Like the death clip it finds the model by its name
    // and does nothing if there is no "Model" below the entity.
    animator.clips["attack"] = [](Entity& e) {
        if (Entity* m = e.Find("Model")) Tweens().Scale(*m, 1.2f, 0.18f).SetLoops(2, LoopType::Yoyo);
    };
    animator.clips["death"] = [](Entity& e) {
        if (Entity* m = e.Find("Model"))
            Tweens().LocalRotate(*m, {-80.0f, 0.0f, 0.0f}, 0.7f).SetEase(Ease::OutBounce);
    };
    component.anim = animator;
    return devil;
}

// Chooses the builder for an item and passes on only the fields that kind uses. A pair takes no x,
// so it always stands centred on the road whatever its item says.
void BuildItem(Scene& scene, Entity& row, const RunnerItem& item) {
    switch (item.kind) {
        case RunnerItem::Kind::Pair:
            BuildPair(scene, row, item.start);
            break;
        case RunnerItem::Kind::Door:
            BuildSingleDoor(scene, row, item);
            break;
        case RunnerItem::Kind::Barrel:
            BuildBarrel(scene, row, item.x);
            break;
        case RunnerItem::Kind::Wall:
            BuildWall(scene, row, item.x, item.width);
            break;
        case RunnerItem::Kind::Enemy:
            BuildEnemy(scene, row, item.x, item.coins);
            break;
        case RunnerItem::Kind::Devil:
            BuildDevil(scene, row, item.x);
            break;
    }
}

// A piece of the track: its rows are its direct children, each holding the row's items.
Entity& BuildPiece(Scene& scene, const RunnerModule& piece, bool rowsAsChildren) {
    // The root is named after the piece, or "Module" when the data gives no name.
    Entity& root = scene.CreateEntity(piece.name.empty() ? "Module" : piece.name);
    for (size_t r = 0; r < piece.rows.size(); ++r) {
        // Modules get one child per row, made even for a row without items, so the child's
        // position equals the row's number. Start and devil pieces hold a single row and put its
        // items directly under the root. The rows are all left at z 0 here, without any spacing.
        Entity& row = rowsAsChildren ? scene.CreateEntity("Row" + std::to_string(r), &root) : root;
        for (const RunnerItem& item : piece.rows[r]) BuildItem(scene, row, item);
    }
    return root;
}

// The looks of the six pistols.
struct SkinLook {
    // Colours shared by the solid pistol and its flat icon, which keeps the two alike. The shine
    // is used for the solid one alone.
    glm::vec4 slide, grip, accent;
    float shine;
};
// The position in the table is the skin number and matches the case numbers in BuildPistol and
// DrawPistolIcon. If kSkinCount grows without a new entry, that skin gets all zeros, which is a
// fully transparent black.
const SkinLook kSkins[kSkinCount] = {
    {{0.28f, 0.3f, 0.34f, 1.0f}, {0.12f, 0.12f, 0.14f, 1.0f}, {0.6f, 0.62f, 0.66f, 1.0f}, 0.5f},
    {{1.0f, 0.78f, 0.22f, 1.0f}, {0.45f, 0.25f, 0.1f, 1.0f}, {1.0f, 0.93f, 0.6f, 1.0f}, 0.9f},
    {{0.95f, 0.2f, 0.75f, 1.0f}, {0.15f, 0.1f, 0.25f, 1.0f}, {0.2f, 1.0f, 0.95f, 1.0f}, 0.6f},
    {{0.38f, 0.45f, 0.25f, 1.0f}, {0.3f, 0.22f, 0.14f, 1.0f}, {0.55f, 0.5f, 0.3f, 1.0f}, 0.1f},
    {{0.7f, 0.9f, 1.0f, 0.85f}, {0.35f, 0.55f, 0.75f, 1.0f}, {0.95f, 1.0f, 1.0f, 0.9f}, 0.9f},
    {{0.3f, 0.06f, 0.05f, 1.0f}, {0.15f, 0.05f, 0.04f, 1.0f}, {1.0f, 0.45f, 0.05f, 1.0f}, 0.4f},
};

// A pistol along +z: slide, barrel, grip and the skin's own detail. Child 0 holds every mesh.
Entity& BuildPistol(Scene& scene, int skin) {
    // The index is not checked here. The registered templates run from 0 to kSkinCount - 1, and
    // any new caller has to keep to that range as well.
    const SkinLook& look = kSkins[skin];
    Entity& root = scene.CreateEntity("Pistol");
    Entity& model = scene.CreateEntity("Model", &root);
    model.SetLocalScale(glm::vec3(2.0f));
    AddMesh(model, MeshKind::Box, look.slide, {0.34f, 0.3f, 1.1f}, {0.0f, 0.2f, 0.1f}, look.shine);
    AddMesh(model, MeshKind::Box, look.grip, {0.3f, 0.55f, 0.34f}, {0.0f, -0.15f, -0.3f}, 0.1f);
    AddMesh(model, MeshKind::Box, look.grip, {0.06f, 0.16f, 0.3f}, {0.0f, -0.02f, 0.05f});
    Entity& barrel = scene.CreateEntity("Barrel", &model);
    // The turn lays the barrel's cylinders along z: an offset in y becomes a distance ahead, and
    // an offset of -0.2 in z becomes a height of 0.2, level with the slide. Read the offsets in
    // the cases below that way.
    barrel.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    switch (skin) {
        case 1:  // a revolver's drum
            AddMesh(model, MeshKind::Cylinder, look.accent, {0.42f, 0.3f, 0.42f}, {0.0f, 0.2f, -0.05f}, 0.9f);
            AddMesh(barrel, MeshKind::Cylinder, look.slide, {0.16f, 0.7f, 0.16f}, {0.0f, 0.8f, -0.2f}, 0.9f);
            break;
        case 2:  // twin glowing barrels
            for (float side : {-0.09f, 0.09f})
                AddMesh(barrel, MeshKind::Cylinder, look.accent, {0.12f, 0.5f, 0.12f}, {side, 0.8f, -0.2f},
                        0.6f);
            // Index 0 is the slide, because it is the first mesh added to the model. Adding
            // another mesh before it would make that one unlit instead.
            model.GetComponents<MeshRenderer>()[0]->material.unlit = true;
            break;
        case 3:  // a scope and patches
            AddMesh(model, MeshKind::Cylinder, look.grip, {0.12f, 0.22f, 0.12f}, {0.0f, 0.42f, 0.1f});
            AddMesh(model, MeshKind::Box, look.accent, {0.36f, 0.1f, 0.3f}, {0.0f, 0.26f, 0.35f});
            AddMesh(barrel, MeshKind::Cylinder, look.grip, {0.16f, 0.5f, 0.16f}, {0.0f, 0.5f, -0.5f});
            AddMesh(barrel, MeshKind::Cylinder, look.slide, {0.14f, 0.4f, 0.14f}, {0.0f, 0.75f, -0.2f});
            break;
        case 4:  // a crystal tip
            AddMesh(barrel, MeshKind::Cone, look.accent, {0.3f, 0.5f, 0.3f}, {0.0f, 0.85f, -0.2f}, 0.9f);
            break;
        case 5:  // a long barrel with a glowing vent
            AddMesh(barrel, MeshKind::Cylinder, look.slide, {0.2f, 1.0f, 0.2f}, {0.0f, 1.0f, -0.2f}, 0.4f);
            AddMesh(model, MeshKind::Box, look.accent, {0.36f, 0.08f, 0.8f}, {0.0f, 0.3f, 0.1f})
                .material.unlit = true;
            break;
        default:
            AddMesh(barrel, MeshKind::Cylinder, look.accent, {0.14f, 0.3f, 0.14f}, {0.0f, 0.7f, -0.2f}, 0.6f);
            break;
    }
    Entity& muzzle = scene.CreateEntity("Muzzle", &root);
    // The muzzle is on the root, outside the model's doubled scale, so these are final sizes:
    // height 0.4 is the slide's 0.2 doubled, and 1.8 lies just before the plain barrel's tip at
    // (0.7 + 0.15) * 2 = 1.7.
    muzzle.SetLocalPosition({0.0f, 0.4f, 1.8f});
    auto& pistol = root.AddComponent<Pistol>();
    pistol.pos_bullet = muzzle;
    pistol.speed_bullet = 55.0f;
    return root;
}

// A coin that pops up and flies to the coin counter, sounding the rising pickup series.
Entity& BuildMoneyFlourish(Scene& scene, glm::vec2 target) {
    Entity& e = scene.CreateEntity("MoneyFlourish");
    Layout(e, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {90.0f, 90.0f});
    ui::AddImage(e, kCoin, Image::Shape::Circle).raycastTarget = false;
    Entity& plus = ui::Box(scene, e, "Plus", {0.5f, 0.5f}, {0.0f, 0.0f}, {140.0f, 80.0f});
    ui::AddLabel(plus, "+5", 52.0f, {0.45f, 0.3f, 0.0f, 1.0f});
    Tweens().Scale(e, 1.4f, 0.18f).SetEase(Ease::OutBack).From();
    // The flight waits for the pop to finish, starts at 0.2 and lands at 0.75 seconds, when the
    // sound plays. The shrinking begins at 0.7, just before landing, and ends at 0.9. The sound's
    // callback holds no reference to the coin.
    Tweens().Move(e, glm::vec3(target, 0.0f), 0.55f).SetDelay(0.2f).SetEase(Ease::InQuad).OnComplete([] {
        SoundManager::PlayIfLoaded("collect_cube");
    });
    Tweens().Scale(e, 0.5f, 0.2f).SetDelay(0.7f);
    return e;
}

}  // namespace

// Both the registration and the generator build the name here, so index 2 is "RunnerModule2" on
// either side. The index is the position in track.modules.
std::string RunnerModuleTemplate(size_t index) {
    return "RunnerModule" + std::to_string(index);
}

std::string PistolTemplate(int skin) {
    return "Pistol" + std::to_string(skin);
}

// Registers builders without building anything. Must run before anything is spawned by these
// names, and the names for modules hold only for the track given here.
void RegisterRunnerTemplates(Engine& engine, const RunnerTrackData& track, glm::vec2 coinTarget) {
    Templates& templates = engine.GetTemplates();
    // The piece is copied into the builder, because the caller's track is gone by the time the
    // generator spawns from it. The modules below are copied for the same reason.
    templates.Register(kRunnerStartTemplate,
                       [start = track.start](Scene& s) -> Entity& { return BuildPiece(s, start, false); });
    templates.Register(kRunnerDevilTemplate,
                       [devil = track.devil](Scene& s) -> Entity& { return BuildPiece(s, devil, false); });
    for (size_t i = 0; i < track.modules.size(); ++i)
        templates.Register(RunnerModuleTemplate(i), [module = track.modules[i]](Scene& s) -> Entity& {
            return BuildPiece(s, module, true);
        });
    for (int skin = 0; skin < kSkinCount; ++skin)
        templates.Register(PistolTemplate(skin),
                           [skin](Scene& s) -> Entity& { return BuildPistol(s, skin); });
    templates.Register(kMoneyFlourishTemplate,
                       [coinTarget](Scene& s) -> Entity& { return BuildMoneyFlourish(s, coinTarget); });
}

// One entity draws and moves all the bullets, instead of an entity for each. The mesh instances
// are added first because Bullets needs a reference to them.
Bullets& BuildBullets(Scene& scene) {
    Entity& e = scene.CreateEntity("Bullets");
    auto& look = e.AddComponent<MeshInstances>();
    look.mesh = MeshKind::Sphere;
    look.material.color = {1.0f, 0.85f, 0.3f, 1.0f};
    look.material.unlit = true;
    // Stretches the sphere along z, the direction of flight, so that a shot reads as a streak. The
    // hit radius of 0.4 is set apart from this, so changing the look does not change what is hit.
    look.shape = glm::scale(glm::mat4(1.0f), glm::vec3(0.35f, 0.35f, 1.1f));
    auto& bullets = e.AddComponent<Bullets>();
    bullets.radius = 0.4f;
    bullets.layer = kRunnerBulletLayer;
    bullets.look = look;
    return bullets;
}

// Draws the pistol from flat boxes round the middle of the parent, in fixed units. Callers fit it
// to their place by scaling the parent, 0.85 in the shop and 0.42 in the count badge.
void DrawPistolIcon(Scene& scene, Entity& parent, int skin) {
    const SkinLook& look = kSkins[skin];
    auto part = [&](const char* name, glm::vec2 at, glm::vec2 size, glm::vec4 colour, float angle = 0.0f) {
        Entity& e = ui::Box(scene, parent, name, {0.5f, 0.5f}, at, size);
        e.SetLocalEulerAngles({0.0f, 0.0f, angle});
        ui::AddImage(e, colour, Image::Shape::Rounded, 8.0f).raycastTarget = false;
    };
    // The barrel's left end is fixed at x 70 and its centre follows from the length: 70 long is
    // centred at 105 and ends at 140, 120 long ends at 190. The slide reaches to x 85 and is drawn
    // later, so it covers the joint.
    float barrel = skin == 5 ? 120.0f : 70.0f;
    part("Barrel", {70.0f + barrel * 0.5f, 22.0f}, {barrel, 22.0f}, skin == 2 ? look.accent : look.slide);
    if (skin == 2) part("Barrel2", {70.0f + barrel * 0.5f, 4.0f}, {barrel, 14.0f}, look.accent);
    part("Grip", {-45.0f, -45.0f}, {48.0f, 100.0f}, look.grip, -14.0f);
    part("Slide", {0.0f, 20.0f}, {170.0f, 50.0f}, look.slide);
    part("Guard", {5.0f, -18.0f}, {40.0f, 26.0f}, look.grip);
    switch (skin) {
        case 1:
            part("Drum", {10.0f, 12.0f}, {56.0f, 56.0f}, look.accent);
            break;
        case 3:
            part("Scope", {0.0f, 58.0f}, {110.0f, 24.0f}, look.grip);
            part("Patch", {-30.0f, 24.0f}, {40.0f, 22.0f}, look.accent);
            break;
        case 4:
            part("Crystal", {150.0f, 22.0f}, {36.0f, 36.0f}, look.accent, 45.0f);
            break;
        case 5:
            part("Vent", {10.0f, 28.0f}, {140.0f, 10.0f}, look.accent);
            break;
        // Skins 0 and 2 come here and get a plain sight; skin 2 already has its second barrel from
        // above.
        default:
            part("Sight", {70.0f, 50.0f}, {14.0f, 14.0f}, look.accent);
            break;
    }
}

}  // namespace salvo
