/*
 * Builds what the army's volleys involve and sets it out along a track: crates and enemy posts as
 * targets, and the shooter with its muzzles and shots. PlaceVolleyTargets ties it together: it
 * registers the templates, hangs the shooter under the army's head, then builds a target for each
 * level entry at the origin and moves the finished tree to its pose. A target is a tree of drawn
 * shapes and trigger colliders, plus a game component that is handed references to the parts it
 * works with. The target and shooter builders each set the scene's layer rules, so it doesn't
 * matter which of them runs first.
 */
#include "scenes/volley_templates.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "army/box_shootable_element.h"
#include "army/bullets_snake_shooter.h"
#include "army/enemies_group.h"
#include "army/volley_shots.h"
#include "platform/animation.h"
#include "platform/maths.h"
#include "platform/path.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "scenes/level_data.h"
#include "scenes/world_builders.h"

namespace salvo {

namespace {

constexpr glm::vec4 kBrass{0.86f, 0.67f, 0.26f, 1.0f};
constexpr glm::vec4 kCopper{0.78f, 0.42f, 0.22f, 1.0f};
constexpr glm::vec4 kHealthRed{0.88f, 0.1f, 0.08f, 1.0f};
constexpr glm::vec4 kEnemyRed{0.86f, 0.17f, 0.15f, 1.0f};
constexpr glm::vec4 kEnemyDark{0.55f, 0.08f, 0.08f, 1.0f};
constexpr glm::vec4 kGunMetal{0.2f, 0.21f, 0.24f, 1.0f};
constexpr glm::vec4 kStone{0.62f, 0.6f, 0.57f, 1.0f};
constexpr glm::vec4 kStoneDark{0.46f, 0.44f, 0.42f, 1.0f};
// The low alpha lets the ground show through the range ring.
constexpr glm::vec4 kRangeRed{0.95f, 0.22f, 0.2f, 0.28f};

// The crate's edge length. The crate's build, its sight box and the trigger distance in
// PlaceVolleyTargets all work from it, but the bands' 0.45 inset and the thickness of the trim are
// fixed numbers that do not follow it.
constexpr float kCrateSize = 2.4f;
// Used for the collider alone; the figure's shapes have their own numbers, so a change here does
// not resize what is drawn.
constexpr float kEnemyHeight = 1.0f;

using world::AddMesh;

// The position goes on the child entity and the size into the mesh, so the entity's own scale is
// left alone. The child is returned so that a caller can set more on its renderer, as
// BuildSmallEnemy does with the sway.
Entity& MeshChild(Scene& scene, Entity& parent, const std::string& name, MeshKind kind, glm::vec4 color,
                  glm::vec3 size, glm::vec3 position, float shininess = 0.0f) {
    Entity& e = scene.CreateEntity(name, &parent);
    e.SetLocalPosition(position);
    AddMesh(e, kind, color, size, glm::vec3(0.0f), shininess);
    return e;
}

// Turns a place on the track into a pose facing back along the track, toward the army.
struct Pose {
    glm::vec3 position;
    glm::quat rotation;
};
// The half turn stands on the right of the product, so it acts in the target's own frame before
// the track's rotation: local +z ends up pointing back along the track. `place.x` is laid off
// along the track frame's side and is not affected by the half turn, while an enemy's x inside a
// group is measured in the turned frame.
Pose FacingArmy(const SplinePath& track, const TrackPlace& place) {
    PathFrame frame = track.FrameAt(place.at);
    glm::quat turn = AngleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
    return {frame.position + frame.side * place.x, frame.Rotation() * turn};
}

// The flash at a box's front, replayed at every hit.
Entity& BuildBoxHitFx(Scene& scene, Entity& box) {
    Entity& fx = scene.CreateEntity("HitFx", &box);
    // With a 2.4 crate this is z = 1.3: 0.1 in front of the face, and just ahead of the health
    // label at 1.25.
    fx.SetLocalPosition({0.0f, kCrateSize * 0.5f, kCrateSize * 0.5f + 0.1f});
    auto& sprite = fx.AddComponent<SpriteRenderer>();
    sprite.color = {1.0f, 0.86f, 0.4f, 0.0f};
    sprite.size = {1.4f, 1.4f};
    sprite.shape = SpriteRenderer::Shape::Circle;
    auto& animator = fx.AddComponent<Animator>();
    // If a hit lands before the last flash has faded (0.18 s), the old tweens have to go first, or
    // the old fade would keep pulling the new flash's alpha down. Alpha and scale are then put
    // back to their starting values, so each replay looks the same.
    animator.clips["hit"] = [](Entity& e) {
        TweenManager& tweens = Tweens();
        tweens.KillAll(e);
        if (auto* s = e.GetComponent<SpriteRenderer>()) s->color.a = 0.9f;
        e.SetLocalScale(glm::vec3(0.45f));
        tweens.Scale(e, 1.1f, 0.1f).SetEase(Ease::OutQuad);
        tweens.Fade(e, 0.0f, 0.18f).SetEase(Ease::InQuad);
    };
    // Built switched off and with zero alpha; the entity has to be active for the flash to be
    // seen.
    fx.SetActive(false);
    return fx;
}

// A red burst where an enemy fell: it flares and fades, and stays in the world.
Entity& BuildEnemyHitFx(Scene& scene, Entity& enemy) {
    Entity& fx = scene.CreateEntity("HitFx", &enemy);
    fx.SetLocalPosition({0.0f, 0.5f, 0.0f});
    auto& sprite = fx.AddComponent<SpriteRenderer>();
    sprite.color = {1.0f, 0.3f, 0.18f, 0.95f};
    sprite.size = {1.1f, 1.1f};
    sprite.shape = SpriteRenderer::Shape::Circle;
    auto& animator = fx.AddComponent<Animator>();
    // Unlike the box's "hit", this clip does not put the alpha back: it fades from the sprite's
    // initial 0.95 to 0. That suits a single play; a second one would start from the faded alpha.
    animator.clips["death"] = [](Entity& e) {
        TweenManager& tweens = Tweens();
        tweens.KillAll(e);
        e.SetLocalScale(glm::vec3(0.3f));
        tweens.Scale(e, 1.5f, 0.25f).SetEase(Ease::OutQuad);
        tweens.Fade(e, 0.0f, 0.35f).SetEase(Ease::InQuad);
    };
    fx.SetActive(false);
    return fx;
}

// A small red figure with its feet at the origin, facing +z; its body bobs with `bob`.
Entity& BuildSmallEnemy(Scene& scene, Entity& parent, const std::string& name,
                        const std::shared_ptr<Sway>& bob) {
    // The root carries the collider, the element and the animator, and "Body" carries the shapes.
    // Leaning or bobbing the body therefore leaves the collider upright.
    Entity& enemy = scene.CreateEntity(name, &parent);
    Entity& body = scene.CreateEntity("Body", &enemy);
    body.SetLocalPosition({0.0f, 0.1f, 0.0f});
    AddMesh(body, MeshKind::Capsule, kEnemyRed, {0.42f, 0.27f, 0.42f}, {0.0f, 0.34f, 0.0f}).sway = bob;
    // Body, head and gun take the same Sway object, and BuildEnemyPost passes one to the whole
    // group, so a figure's parts cannot drift apart. The pointer is handed over here, at build
    // time: giving the group another bob later would not reach these renderers.
    for (Entity* part :
         {&MeshChild(scene, body, "Head", MeshKind::Sphere, kEnemyDark, glm::vec3(0.3f), {0.0f, 0.8f, 0.0f}),
          &MeshChild(scene, body, "Gun", MeshKind::Box, kGunMetal, {0.08f, 0.08f, 0.42f},
                     {0.16f, 0.42f, 0.22f})})
        part->GetComponent<MeshRenderer>()->sway = bob;

    auto& collider = enemy.AddComponent<CapsuleCollider>();
    collider.isTrigger = true;
    collider.layer = kEnemyLayer;
    collider.radius = 0.3f;
    collider.height = kEnemyHeight;
    // Half the height up, so the capsule stands on the feet at the origin and not half below them.
    collider.center = {0.0f, kEnemyHeight * 0.5f, 0.0f};

    auto& element = enemy.AddComponent<SmallEnemyElement>();
    element.hitFx = BuildEnemyHitFx(scene, enemy);

    // "attack": the march toward the army, leaning forward (the group's bob does the rest).
    auto& animator = enemy.AddComponent<Animator>();
    animator.clips["attack"] = [](Entity& e) {
        // The torso is looked up by name each time the clip plays, so this string must match the
        // child made above; if it does not, the clip does nothing.
        Entity* torso = e.Find("Body");
        if (!torso) return;
        TweenManager& tweens = Tweens();
        tweens.KillAll(*torso);
        tweens.LocalRotate(*torso, {14.0f, 0.0f, 0.0f}, 0.12f).SetEase(Ease::OutQuad);
    };
    return enemy;
}

// A round stone tower of `height`, its base at the origin.
Entity& BuildTower(Scene& scene, Entity& parent, float height) {
    Entity& tower = scene.CreateEntity("Tower", &parent);
    AddMesh(tower, MeshKind::Cylinder, kStone, {2.6f, height, 2.6f}, {0.0f, height * 0.5f, 0.0f});
    // The rim is 0.3 thick and centred 0.15 below the top, so its upper face is level with the
    // tower's.
    MeshChild(scene, tower, "Rim", MeshKind::Cylinder, kStoneDark, {3.1f, 0.3f, 3.1f},
              {0.0f, height - 0.15f, 0.0f});
    for (int i = 0; i < 6; ++i) {
        // Six merlons, 60 degrees apart. For i = 1 the place is x = 1.35 * 0.5 = 0.675 and z =
        // 1.35 * 0.866 = 1.17. TowerSightBox repeats the outline these numbers give, so change
        // them together.
        float a = static_cast<float>(i) / 6.0f * glm::two_pi<float>();
        MeshChild(scene, tower, "Merlon" + std::to_string(i), MeshKind::Box, kStoneDark, {0.45f, 0.4f, 0.45f},
                  {Cos(a) * 1.35f, height + 0.2f, Sin(a) * 1.35f});
    }
    return tower;
}

}  // namespace

namespace {

// What the army's shots meet; set with every builder of something they hit (the layer matrix
// belongs to the scene).
void KeepShotsToTheirTargets() {
    // Without a physics world no rule is set and the builders carry on.
    PhysicsWorld* physics = FindPhysics();
    if (!physics) return;
    // Some pairs are set twice, once from each layer's row, and the two answers have to agree
    // because the later call may replace the earlier one. Shots and enemies, for example, get true
    // in both rows, and shots and the volley trigger get false in both. A new exception must go
    // into both rows.
    for (int layer = 0; layer < 32; ++layer) {
        physics->SetLayerCollision(kShotLayer, layer, layer == kEnemyLayer || layer == kShootableBoxLayer);
        // The enemies meet the shots only: nothing else they touch means anything to the game.
        physics->SetLayerCollision(kEnemyLayer, layer, layer == kShotLayer);
        physics->SetLayerCollision(kVolleyLayer, layer, layer == kVolleyTargetLayer);
        physics->SetLayerCollision(kVolleyTargetLayer, layer, layer == kVolleyLayer);
    }
}

}  // namespace

VolleyShots& BuildVolleyShots(Scene& scene) {
    Entity& e = scene.CreateEntity("VolleyShots");
    // Adds one instanced mesh component to the shots' entity for each part of a round; VolleyShots
    // gets them in its `looks`.
    auto look = [&](MeshKind kind, glm::vec4 colour, float shininess,
                    const glm::mat4& shape) -> MeshInstances& {
        auto& mesh = e.AddComponent<MeshInstances>();
        mesh.mesh = kind;
        mesh.material.color = colour;
        mesh.material.shininess = shininess;
        mesh.shape = shape;
        return mesh;
    };
    // A brass round lying along its flight, with a copper tip.
    auto& shots = e.AddComponent<VolleyShots>();
    shots.radius = 0.25f;
    shots.layer = kShotLayer;
    // The scale acts first, making a cylinder 0.4 long on its y axis, and the quarter turn then
    // lays that axis along z. In the other order the 0.4 would stretch the round across its
    // flight.
    shots.looks.push_back(look(MeshKind::Cylinder, kBrass, 0.7f,
                               glm::mat4_cast(EulerToQuat({90.0f, 0.0f, 0.0f})) *
                                   glm::scale(glm::mat4(1.0f), glm::vec3(0.22f, 0.4f, 0.22f))));
    // Shrunk first and moved after, so the shift stays a full 0.2, which is the front end of the
    // 0.4 long case. Swapped, the scale would cut the shift to 0.044 and hide the tip inside.
    shots.looks.push_back(look(MeshKind::Sphere, kCopper, 0.6f,
                               glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.2f)) *
                                   glm::scale(glm::mat4(1.0f), glm::vec3(0.22f))));
    return shots;
}

Entity& BuildShootableBox(Scene& scene, int health, float triggerDistance, float triggerWidth,
                          glm::vec4 color) {
    // The trim is the crate's colour darkened, blue the most and red the least, which keeps it
    // warm. The default wood (0.78, 0.56, 0.31) gives about (0.51, 0.34, 0.17).
    const glm::vec4 trim{color.r * 0.66f, color.g * 0.6f, color.b * 0.55f, color.a};
    // The root keeps a unit scale: each hit takes 1 / health off its z scale.
    Entity& box = scene.CreateEntity("ShootableBox");
    const float half = kCrateSize * 0.5f;
    AddMesh(box, MeshKind::Box, color, glm::vec3(kCrateSize), {0.0f, half, 0.0f});
    for (int i = 0; i < 2; ++i)
        MeshChild(scene, box, "Band" + std::to_string(i), MeshKind::Box, trim,
                  {kCrateSize + 0.06f, 0.22f, kCrateSize + 0.06f},
                  {0.0f, i == 0 ? 0.45f : kCrateSize - 0.45f, 0.0f});
    // The two low bits of i pick the corner: bit 0 the side in x and bit 1 the side in z, so 0 to
    // 3 cover all four.
    for (int i = 0; i < 4; ++i)
        MeshChild(scene, box, "Post" + std::to_string(i), MeshKind::Box, trim,
                  {0.24f, kCrateSize + 0.04f, 0.24f}, {(i & 1) ? half : -half, half, (i & 2) ? half : -half});

    // Set before the crate's collider is added, so its layer already has its rule.
    KeepShotsToTheirTargets();
    auto& collider = box.AddComponent<BoxCollider>();
    collider.isTrigger = true;
    collider.layer = kShootableBoxLayer;
    collider.size = glm::vec3(kCrateSize);
    collider.center = {0.0f, half, 0.0f};

    Entity& aim = scene.CreateEntity("ShootPoint", &box);
    aim.SetLocalPosition({0.0f, half, 0.0f});

    Entity& text = scene.CreateEntity("HealthText", &box);
    text.SetLocalPosition({0.0f, half + 0.1f, half + 0.05f});
    auto& label = world::AddWorldLabel(text, "", 140.0f, {230.0f, 160.0f});
    // AddWorldLabel lays its text out on one line and takes no colour, so both are changed here
    // afterwards.
    label.wrap = true;
    label.color = kHealthRed;

    // What the army's volley trigger meets first, on the army's side of the box.
    Entity& front = scene.CreateEntity("BoxShootable", &box);
    front.SetLocalPosition({0.0f, half, triggerDistance});
    auto& frontCollider = front.AddComponent<BoxCollider>();
    frontCollider.isTrigger = true;
    frontCollider.layer = kVolleyTargetLayer;
    // Centred at half the crate's height and 3.4 tall, it reaches from 0.5 below the ground to 2.9
    // above it, so a small difference in height along the track does not make the army's trigger
    // miss it.
    frontCollider.size = {triggerWidth, kCrateSize + 1.0f, 0.6f};

    auto& element = box.AddComponent<BoxShootableElement>();
    element.health = health;
    element.healthText = label;
    element.shootPoint = aim;
    element.hitFx = BuildBoxHitFx(scene, box);
    return box;
}

SightBox CrateSightBox() {
    // The corner posts stand out 0.12 past the sides and 0.02 over the top and under the bottom.
    const float half = kCrateSize * 0.5f;
    // Centre, identity rotation (w comes first) and half extents, here 1.32, 1.22 and 1.32. They
    // restate the post sizes of BuildShootableBox and have to change with them.
    return {{0.0f, half, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {half + 0.12f, half + 0.02f, half + 0.12f}};
}

SightBox TowerSightBox(float height) {
    // The rim is 3.1 across; the merlons stand 0.4 over the top and a little out past the rim.
    const float top = height + 0.4f;
    // The merlon on the x axis reaches 1.35 + 0.225 = 1.575, past the rim's 1.55 and inside the
    // 1.6 used here. A tower of height 3 gives top = 3.4, so the box is centred at 1.7 and reaches
    // from the ground to the merlons' tops.
    return {{0.0f, top * 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {1.6f, top * 0.5f, 1.6f}};
}

Entity& BuildEnemyPost(Scene& scene, const LevelEnemyGroup& group, float triggerDistance,
                       float triggerWidth) {
    Entity& post = scene.CreateEntity("EnemyPost");
    KeepShotsToTheirTargets();

    Entity& range = scene.CreateEntity("TowerRange", &post);
    // The ring is turned flat and lifted 0.03 so that it does not flicker against the ground. It
    // hangs under the post and not under the group, so moving the group's entity leaves it in
    // place.
    range.SetLocalPosition({0.0f, 0.03f, 0.0f});
    range.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    auto& ring = range.AddComponent<SpriteRenderer>();
    ring.color = kRangeRed;
    ring.size = {7.0f, 7.0f};
    ring.shape = SpriteRenderer::Shape::Circle;
    // A billboard would turn to the camera and undo the flat pose above.
    ring.billboard = false;

    Entity& groupEntity = scene.CreateEntity("EnemiesGroup", &post);
    auto& trigger = groupEntity.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.layer = kVolleyTargetLayer;
    trigger.size = {triggerWidth, 3.0f, 1.0f};
    trigger.center = {0.0f, 1.5f, triggerDistance};
    auto& enemies = groupEntity.AddComponent<EnemiesGroup>();
    enemies.moveSpeed = group.speed;
    enemies.towerRange = range;

    // What the enemies are parented to: the tower if there is one, else the group itself. The
    // tower sits at the group's origin, so the same x and y work for both and the height alone
    // differs.
    Entity* stand = &groupEntity;
    float standHeight = 0.0f;
    if (group.tower) {
        Entity& tower = BuildTower(scene, groupEntity, group.tower->height);
        enemies.tower = tower;
        stand = &tower;
        standHeight = group.tower->height;
    }
    // The enemies' colliders: one object that moves with what they stand on.
    stand->AddComponent<ColliderGroup>();
    for (size_t i = 0; i < group.enemies.size(); ++i) {
        Entity& enemy = BuildSmallEnemy(scene, *stand, "Enemy" + std::to_string(i), enemies.bob);
        // In the group's own frame: it faces the army, so +x is the player's right and +z (its
        // forward, where it walks) points toward the army.
        enemy.SetLocalPosition({group.enemies[i].x, standHeight, group.enemies[i].y});
        enemies._enemiesList.push_back(enemy);
    }
    return post;
}

BulletsSnakeShooter& AddVolleyShooter(Scene& scene, Entity& carrier) {
    Entity& e = scene.CreateEntity("VolleyShooter", &carrier);
    KeepShotsToTheirTargets();
    auto& collider = e.AddComponent<BoxCollider>();
    collider.isTrigger = true;
    collider.layer = kVolleyLayer;
    collider.size = {2.4f, 2.5f, 1.2f};
    collider.center = {0.0f, 1.0f, 0.8f};
    auto& shooter = e.AddComponent<BulletsSnakeShooter>();
    // The shots' entity is made at the scene's root, so rounds in flight are not dragged along
    // when the carrier moves or turns.
    shooter.shots = BuildVolleyShots(scene);
    for (int i = 0; i < kVolleyShootPoints; ++i) {
        Entity& point = scene.CreateEntity("ShootPoint" + std::to_string(i), &e);
        // Spreads the muzzles 0.4 apart about the middle: with five, x = -0.8, -0.4, 0, 0.4 and
        // 0.8. Multiplying by 0.5f keeps the middle a float, so an even number would be centred
        // too.
        point.SetLocalPosition(
            {(static_cast<float>(i) - (kVolleyShootPoints - 1) * 0.5f) * 0.4f, 0.6f, 0.9f});
        shooter.shootPoints.push_back(point);
    }
    return shooter;
}

void RegisterVolleyTemplates(Engine& engine) {
    Templates& templates = engine.GetTemplates();
    // Each name is checked by itself, so a template that is already registered is kept while the
    // other is still added.
    if (!templates.Has(kShootableBoxTemplate))
        templates.Register(kShootableBoxTemplate,
                           [](Scene& s) -> Entity& { return BuildShootableBox(s, 10); });
    if (!templates.Has(kEnemiesGroupTemplate))
        templates.Register(kEnemiesGroupTemplate, [](Scene& s) -> Entity& {
            LevelEnemyGroup group;
            group.tower = LevelTower{};
            // Three enemies abreast, and two more 0.7 nearer the army, standing in the gaps
            // between them.
            group.enemies = {{-0.8f, 0.0f}, {0.0f, 0.0f}, {0.8f, 0.0f}, {-0.4f, 0.7f}, {0.4f, 0.7f}};
            return BuildEnemyPost(s, group);
        });
}

void PlaceVolleyTargets(Scene& scene, const LevelData& level, const SplinePath& track, Entity* armyHead) {
    RegisterVolleyTemplates(scene.GetEngine());
    if (armyHead) AddVolleyShooter(scene, *armyHead);

    // The army fires slowed down (by 2.5): a box's trigger stands where the whole volley fits in
    // before the army reaches the crate, within bounds that keep it on a short track.
    const float slowSpeed = std::max(level.army.moveSpeed, 0.0f) / 2.5f;
    for (const LevelBox& box : level.boxes) {
        const int shots = box.health / kVolleyShootPoints * kVolleyShootPoints;
        const float volleyLength =
            static_cast<float>(shots) * static_cast<float>(BulletsSnakeShooter::kShotInterval) * slowSpeed;
        // The crate's size and 1.5 to spare are added to the way covered while firing. A volley
        // length of 6 gives 9.9; a standing army gives 3.9, raised to 5; a length of 40 is cut to
        // 30.
        const float distance = std::clamp(volleyLength + kCrateSize + 1.5f, 5.0f, 30.0f);
        Entity& e = BuildShootableBox(scene, box.health, distance, 2.6f, level.scenery.crates);
        Pose pose = FacingArmy(track, box.place);
        e.SetPosition(pose.position);
        e.SetRotation(pose.rotation);
    }
    for (const LevelEnemyGroup& group : level.enemyGroups) {
        // The trigger is 2 wider than the track, so a group standing up to 1 off the middle still
        // has the whole width covered.
        Entity& e = BuildEnemyPost(scene, group, 7.0f, level.track.width + 2.0f);
        Pose pose = FacingArmy(track, group.place);
        e.SetPosition(pose.position);
        e.SetRotation(pose.rotation);
    }
}

}  // namespace salvo
