/*
 * Builds what stands in a shooting finale out of simple meshes: soldiers, tanks, buildings made of
 * separate parts, the commando with its cover, and the ground's collider. Each builder creates one
 * root entity under the given parent, fills it and returns it. Routes for soldiers and tanks come
 * in as world points and are walked there and back, while a building's place is in its parent's
 * frame. Colliders go through AddSolid, which puts them on the shooting layer. Reactions to a hit
 * are only prepared here, as animator clips, inactive effects and kinematic bodies, partly handed
 * to EnemyElement and TankElement.
 */
#include "scenes/finale_props.h"

#include <string>

#include "finales/enemy_element.h"
#include "finales/tank_element.h"
#include "platform/animation.h"
#include "platform/loop.h"
#include "platform/path.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "scenes/level_data.h"
#include "scenes/world_builders.h"

namespace salvo {

namespace {

using world::AddMesh;

constexpr glm::vec4 kEnemyRed{0.86f, 0.22f, 0.2f, 1.0f};
constexpr glm::vec4 kEnemyDark{0.45f, 0.1f, 0.1f, 1.0f};
constexpr glm::vec4 kSkin{0.98f, 0.8f, 0.62f, 1.0f};
constexpr glm::vec4 kGunMetal{0.16f, 0.17f, 0.2f, 1.0f};
constexpr glm::vec4 kBlood{0.7f, 0.02f, 0.05f, 1.0f};
constexpr glm::vec4 kOlive{0.42f, 0.5f, 0.28f, 1.0f};
constexpr glm::vec4 kOliveDark{0.3f, 0.36f, 0.2f, 1.0f};
constexpr glm::vec4 kTrack{0.2f, 0.2f, 0.22f, 1.0f};
constexpr glm::vec4 kFire{1.0f, 0.55f, 0.12f, 1.0f};
constexpr glm::vec4 kFlash{1.0f, 0.9f, 0.35f, 1.0f};
constexpr glm::vec4 kSmoke{0.35f, 0.33f, 0.32f, 1.0f};
constexpr glm::vec4 kCommandoGreen{0.25f, 0.55f, 0.3f, 1.0f};
constexpr glm::vec4 kSand{0.83f, 0.74f, 0.52f, 1.0f};
// BuildBuilding cycles through these with k % 3, so a change in the number of colours needs the
// same change there.
constexpr glm::vec4 kWalls[] = {
    {0.86f, 0.84f, 0.8f, 1.0f}, {0.78f, 0.74f, 0.68f, 1.0f}, {0.7f, 0.72f, 0.76f, 1.0f}};

// Sets `e` going along `points` for good. The path ends where it began, so looping it makes no
// jump. Callers give a walker no position of its own; its place comes from the path.
void Walk(Entity& e, const std::vector<glm::vec3>& points, float speed) {
    auto& follower = e.AddComponent<PathFollower>();
    follower.path = ThereAndBack(points);
    follower.speed = speed;
    follower.endBehaviour = PathFollower::EndBehaviour::Loop;
    follower.Place();
}

// Grows from nothing and shrinks back once, when its entity is activated.
void AddPuff(Entity& e, float size, float seconds) {
    e.SetLocalScale(glm::vec3(0.05f));
    auto& puff = e.AddComponent<TweenAnimation>();
    puff.kind = TweenAnimation::Kind::Scale;
    puff.to = glm::vec3(size);
    // This is the time of one way only: with two yoyo loops the whole puff lasts twice as long, so
    // 1.2 gives 2.4 seconds.
    puff.duration = seconds;
    puff.ease = Ease::OutQuad;
    puff.loops = 2;
    puff.loopType = LoopType::Yoyo;
}

// Gives `e` a box collider, with `center` in the entity's own frame. The layer matters: the
// shooters' masks are set to it, and BuildSniperFinale stops it from colliding with layer 0, where
// the army's things are.
BoxCollider& AddSolid(Entity& e, glm::vec3 size, glm::vec3 center = glm::vec3(0.0f)) {
    auto& c = e.AddComponent<BoxCollider>();
    c.size = size;
    c.center = center;
    c.layer = kShootingLayer;
    return c;
}

// A tank part: a mesh with a collider, off until the blast, on a kinematic body.
Entity& Part(Scene& scene, Entity& tank, const std::string& name, MeshKind mesh, glm::vec4 color,
             glm::vec3 at, glm::vec3 size, float mass) {
    Entity& e = scene.CreateEntity(name, &tank);
    e.SetLocalPosition(at);
    AddMesh(e, mesh, color, size, glm::vec3(0.0f), 0.2f);
    // While the tank is whole, the single box on its root stands for all of it, so the parts' own
    // boxes stay disabled.
    AddSolid(e, size).SetEnabled(false);
    auto& body = e.AddComponent<RigidBody>();
    // Kinematic, so gravity does not pull the part off the tank while it drives.
    body.isKinematic = true;
    body.mass = mass;
    return e;
}

}  // namespace

// Returns a closed route: A, B, C becomes A, B, C, B, A. The turning point is not doubled, and a
// single point stays as it is. `points` must not be empty, since size() - 1 would wrap round to a
// huge index.
std::shared_ptr<SplinePath> ThereAndBack(const std::vector<glm::vec3>& points) {
    std::vector<glm::vec3> loop = points;
    for (size_t i = points.size() - 1; i-- > 0;) loop.push_back(points[i]);
    return std::make_shared<SplinePath>(loop);
}

// The origin is at the feet: the collider is 1.8 high with its centre at 0.9. With an empty `walk`
// the soldier gets no follower and the caller places him, as for sentries and tank riders.
Entity& BuildFinaleEnemy(Scene& scene, Entity* parent, const std::vector<glm::vec3>& walk, float speed) {
    Entity& e = scene.CreateEntity("Enemy", parent);
    auto& element = e.AddComponent<EnemyElement>();
    AddSolid(e, {0.8f, 1.8f, 0.6f}, {0.0f, 0.9f, 0.0f});

    // The visible figure is a child of its own, so the death clip can tip it about the feet
    // without turning the root, its collider or the blood.
    Entity& body = scene.CreateEntity("Body", &e);
    for (float side : {-1.0f, 1.0f})
        AddMesh(body, MeshKind::Box, kEnemyDark, {0.2f, 0.75f, 0.24f}, {side * 0.14f, 0.38f, 0.0f});
    AddMesh(body, MeshKind::Capsule, kEnemyRed, {0.56f, 0.8f, 0.38f}, {0.0f, 1.08f, 0.0f}, 0.2f);
    AddMesh(body, MeshKind::Sphere, kSkin, {0.34f, 0.34f, 0.34f}, {0.0f, 1.62f, 0.0f});
    AddMesh(body, MeshKind::Sphere, kEnemyDark, {0.38f, 0.2f, 0.38f}, {0.0f, 1.74f, 0.0f});
    AddMesh(body, MeshKind::Box, kGunMetal, {0.08f, 0.1f, 0.7f}, {0.22f, 1.05f, 0.25f});

    Entity& blood = scene.CreateEntity("Blood", &e);
    blood.SetLocalPosition({0.0f, 1.2f, 0.0f});
    AddMesh(blood, MeshKind::Sphere, kBlood, {0.5f, 0.5f, 0.5f});
    AddMesh(blood, MeshKind::Sphere, kBlood, {0.3f, 0.3f, 0.3f}, {0.25f, 0.2f, 0.1f});
    AddPuff(blood, 1.6f, 0.25f);
    blood.SetActive(false);
    element.bloodFx = blood;

    // "death": the soldier stops where he is and topples backwards.
    auto& animator = e.AddComponent<Animator>();
    // A Ref rather than a plain reference, because the clip outlives this function and may play
    // once the figure is gone; Get() is then null and the fall is skipped.
    Ref<Entity> figure = body;
    animator.clips["death"] = [figure](Entity& self) {
        // Without this the follower would go on carrying the fallen soldier along. One who stands
        // still has no follower, hence the check.
        if (auto* walker = self.GetComponent<PathFollower>()) walker->enabled = false;
        if (Entity* f = figure.Get())
            Tweens().LocalRotate(*f, {-85.0f, 0.0f, 0.0f}, 0.4f).SetEase(Ease::InQuad);
    };
    if (!walk.empty()) Walk(e, walk, speed);
    return e;
}

// `path` needs at least one point, because Walk is called whatever it holds and also gives the
// tank its place.
Entity& BuildTank(Scene& scene, Entity* parent, const std::vector<glm::vec3>& path, float speed, bool rider) {
    Entity& e = scene.CreateEntity("Tank", parent);
    auto& tank = e.AddComponent<TankElement>();
    AddSolid(e, {2.4f, 1.6f, 3.4f}, {0.0f, 0.8f, 0.0f});
    tank.blastObjects.push_back(
        Part(scene, e, "Hull", MeshKind::Box, kOlive, {0.0f, 0.6f, 0.0f}, {2.1f, 0.7f, 3.1f}, 4.0f));
    for (float side : {-1.0f, 1.0f})
        tank.blastObjects.push_back(Part(scene, e, side < 0 ? "Track L" : "Track R", MeshKind::Box, kTrack,
                                         {side * 1.2f, 0.32f, 0.0f}, {0.45f, 0.62f, 3.3f}, 2.0f));
    tank.blastObjects.push_back(
        Part(scene, e, "Turret", MeshKind::Box, kOliveDark, {0.0f, 1.22f, -0.2f}, {1.3f, 0.55f, 1.5f}, 2.0f));
    Entity& barrel =
        Part(scene, e, "Barrel", MeshKind::Box, kGunMetal, {0.0f, 1.28f, 1.35f}, {0.18f, 0.18f, 1.7f}, 0.6f);
    tank.blastObjects.push_back(barrel);

    if (rider) {
        Entity& enemy = BuildFinaleEnemy(scene, &e);
        // The turret's top is at 1.22 + 0.275 = 1.495, so the rider's feet rest on it. As a child
        // of the tank he needs no walk of his own.
        enemy.SetLocalPosition({0.0f, 1.5f, -0.45f});
        tank.presentEnemy = enemy.GetComponent<EnemyElement>();
    }

    // The three puffs hang under one inactive entity, so activating it starts them together. The
    // core is over after 0.5 seconds, the fire after 0.7 and the smoke after 2.4.
    Entity& blast = scene.CreateEntity("Blast", &e);
    blast.SetLocalPosition({0.0f, 1.0f, 0.0f});
    Entity& fire = scene.CreateEntity("Fire", &blast);
    AddMesh(fire, MeshKind::Sphere, kFire, glm::vec3(1.0f), glm::vec3(0.0f), 0.0f).material.unlit = true;
    AddPuff(fire, 4.5f, 0.35f);
    Entity& core = scene.CreateEntity("Core", &blast);
    AddMesh(core, MeshKind::Sphere, kFlash, glm::vec3(1.0f)).material.unlit = true;
    AddPuff(core, 2.6f, 0.25f);
    Entity& smoke = scene.CreateEntity("Smoke", &blast);
    smoke.SetLocalPosition({0.0f, 1.2f, 0.0f});
    AddMesh(smoke, MeshKind::Sphere, kSmoke, glm::vec3(1.0f));
    AddPuff(smoke, 3.5f, 1.2f);
    blast.SetActive(false);
    tank.blastFx = blast;

    // A bobbing arrow over the tank points it out until it is blown up.
    Entity& arrow = scene.CreateEntity("Arrow", &e);
    arrow.SetLocalPosition({0.0f, 4.0f, 0.0f});
    arrow.SetLocalEulerAngles({180.0f, 0.0f, 0.0f});
    AddMesh(arrow, MeshKind::Cone, kEnemyRed, {0.6f, 0.8f, 0.6f}).material.unlit = true;
    auto& bob = arrow.AddComponent<TweenAnimation>();
    bob.kind = TweenAnimation::Kind::LocalMove;
    bob.to = {0.0f, 4.5f, 0.0f};
    bob.duration = 0.5f;
    bob.ease = Ease::InOutSine;
    tank.arrowHelp = arrow;

    Walk(e, path, speed);
    return e;
}

// `index` only goes into the entity's name. Each part has its own collider and body, so parts can
// come loose one by one.
Entity& BuildBuilding(Scene& scene, Entity* parent, const LevelBuilding& building, int index) {
    Entity& e = scene.CreateEntity("Building " + std::to_string(index), parent);
    e.SetLocalPosition(building.position);
    e.SetLocalEulerAngles({0.0f, building.yaw, 0.0f});
    for (size_t k = 0; k < building.parts.size(); ++k) {
        const LevelBuildingPart& p = building.parts[k];
        Entity& part = scene.CreateEntity("Part " + std::to_string(k), &e);
        part.SetLocalPosition(p.position);
        AddMesh(part, MeshKind::Box, kWalls[k % 3], p.size, glm::vec3(0.0f), 0.1f);
        AddSolid(part, p.size);
        auto& body = part.AddComponent<RigidBody>();
        body.isKinematic = true;
        // Mass follows volume with a floor for small pieces: a 2 by 2 by 2 part weighs 8 * 0.3 =
        // 2.4, while a unit cube would weigh 0.3 and is raised to 0.5.
        body.mass = std::max(0.5f, p.size.x * p.size.y * p.size.z * 0.3f);
    }
    return e;
}

// Built without a collider or any shooting logic; BuildCommando adds CommandoPlayerShooting to the
// returned entity.
Entity& BuildCommandoFigure(Scene& scene, Entity* parent) {
    Entity& e = scene.CreateEntity("Commando", parent);
    for (float side : {-1.0f, 1.0f})
        AddMesh(e, MeshKind::Box, kOliveDark, {0.22f, 0.8f, 0.26f}, {side * 0.15f, 0.4f, 0.0f});
    AddMesh(e, MeshKind::Capsule, kCommandoGreen, {0.6f, 0.86f, 0.42f}, {0.0f, 1.15f, 0.0f}, 0.2f);
    AddMesh(e, MeshKind::Sphere, kSkin, {0.36f, 0.36f, 0.36f}, {0.0f, 1.72f, 0.0f});
    AddMesh(e, MeshKind::Sphere, kOliveDark, {0.42f, 0.22f, 0.42f}, {0.0f, 1.85f, 0.0f});
    Entity& rifle = scene.CreateEntity("Rifle", &e);
    rifle.SetLocalPosition({0.22f, 1.3f, 0.35f});
    AddMesh(rifle, MeshKind::Box, kGunMetal, {0.1f, 0.14f, 0.9f}, glm::vec3(0.0f), 0.4f);
    Entity& flash = scene.CreateEntity("Flash", &rifle);
    flash.SetLocalPosition({0.0f, 0.0f, 0.55f});
    // Zero scale, not an inactive entity, hides the flash until the "Fire" clip grows it.
    flash.SetLocalScale(glm::vec3(0.0f));
    AddMesh(flash, MeshKind::Sphere, kFlash, {0.35f, 0.35f, 0.5f}).material.unlit = true;

    // "Fire": the rifle kicks back and the muzzle flashes.
    auto& animator = e.AddComponent<Animator>();
    Ref<Entity> gun = rifle, muzzle = flash;
    animator.clips["Fire"] = [gun, muzzle](Entity&) {
        if (Entity* g = gun.Get())
            Tweens()
                .LocalMove(*g, g->LocalPosition() - glm::vec3(0.0f, 0.0f, 0.12f), 0.06f)
                .SetLoops(2, LoopType::Yoyo);
        if (Entity* m = muzzle.Get()) {
            m->SetLocalScale(glm::vec3(0.0f));
            Tweens().Scale(*m, glm::vec3(1.0f), 0.05f).SetDelay(0.5f).SetLoops(2, LoopType::Yoyo);
        }
    };
    return e;
}

Entity& BuildCover(Scene& scene, Entity* parent) {
    Entity& e = scene.CreateEntity("Cover", parent);
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 3 - (row == 2); ++i) {
            // Centres each row on x = 0: the two lower rows put bags at -0.56, 0 and 0.56, the top
            // row of two at -0.28 and 0.28, over the joints below.
            float x = (static_cast<float>(i) - (row == 2 ? 0.5f : 1.0f)) * 0.56f;
            AddMesh(e, MeshKind::Box, kSand, {0.54f, 0.26f, 0.4f},
                    {x, 0.13f + static_cast<float>(row) * 0.27f, 0.0f}, 0.1f);
        }
    return e;
}

SightBox CoverSightBox() {
    // Three rows of bags 0.56 apart, 0.54 wide, 0.27 high and 0.4 deep.
    return {{0.0f, 0.405f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {0.83f, 0.405f, 0.2f}};
}

// Only a collider, with no mesh. Its top lies at -0.6 + 0.5 = -0.1, a little under the finale's
// floor, so boxes that start at height 0 do not overlap it.
Entity& BuildFinaleGround(Scene& scene, Entity* parent) {
    Entity& e = scene.CreateEntity("Finale Ground", parent);
    AddSolid(e, {400.0f, 1.0f, 400.0f}, {0.0f, -0.6f, 0.0f});
    return e;
}

}  // namespace salvo
