#include "scenes/finale_builders.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/texts.h"
#include "core/ui_controller.h"
#include "finales/cam_rotation.h"
#include "finales/camera_lock.h"
#include "finales/commando_player_shooting.h"
#include "finales/fps_shooter.h"
#include "finales/mini_gun_heli_shooter.h"
#include "finales/sniper_collider_element.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/path.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "scenes/army_templates.h"
#include "scenes/finale_props.h"
#include "scenes/level_data.h"
#include "scenes/ui_builders.h"
#include "scenes/world_builders.h"

namespace salvo {

namespace {

using world::AddMesh;

constexpr float kRadToDeg = 57.29578f;
constexpr int kScopePriority = 20;
constexpr glm::vec4 kBoard{0.16f, 0.18f, 0.24f, 1.0f};
constexpr glm::vec4 kStarGold{1.0f, 0.8f, 0.15f, 1.0f};
constexpr glm::vec4 kScopeDark{0.02f, 0.02f, 0.03f, 0.96f};
constexpr glm::vec4 kReticle{0.05f, 0.05f, 0.05f, 0.85f};
constexpr glm::vec4 kOrange{0.98f, 0.55f, 0.15f, 1.0f};

// Pitch and yaw (degrees) of a camera at `from` looking at `to`, for a rig whose view is its own +z.
glm::vec2 LookAngles(glm::vec3 from, glm::vec3 to) {
    glm::vec3 d = glm::normalize(to - from);
    return {-Asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg, Atan2(d.x, d.z) * kRadToDeg};
}

// Used by all three kinds, so their cameras share one priority.
VirtualCamera& AddFinaleCamera(Entity& e, float fov) {
    auto& vc = e.AddComponent<VirtualCamera>();
    vc.priority = kScopePriority;
    vc.fieldOfView = fov;
    return vc;
}

// A five-pointed gold star in its entity's xy plane.
Entity& BuildStar(Scene& scene, Entity& parent, const std::string& name) {
    Entity& star = scene.CreateEntity(name, &parent);
    for (int i = 0; i < 5; ++i) {
        Entity& ray = scene.CreateEntity("Ray " + std::to_string(i), &star);
        // The cone is offset from the ray's origin, so turning the ray by 72 degrees swings its
        // cone around the star's centre instead of spinning it in place.
        ray.SetLocalEulerAngles({0.0f, 0.0f, static_cast<float>(i) * 72.0f});
        AddMesh(ray, MeshKind::Cone, kStarGold, {0.32f, 0.55f, 0.12f}, {0.0f, 0.3f, 0.0f}, 0.8f);
    }
    Entity& middle = scene.CreateEntity("Middle", &star);
    // The cylinder's axis is y; a quarter turn about x makes its flat face look along z like the
    // star.
    middle.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    AddMesh(middle, MeshKind::Cylinder, kStarGold, {0.42f, 0.12f, 0.42f}, glm::vec3(0.0f), 0.8f);
    return star;
}

// Where the display group stands in the collider's frame, and its heading.
constexpr glm::vec3 kDisplayAt{-4.0f, 2.6f, 9.0f};
constexpr float kDisplayYaw = -14.0f;

// The display group over the road ahead: stars, the rack the bullets jump into, the counter and
// its icon (the entity after the counter, hidden with it).
Entity& BuildDisplay(Scene& scene, Entity& collider, SniperColliderElement& element) {
    // Beside the road ahead, turned to the army's camera, and out of the finales' views.
    Entity& display = scene.CreateEntity("Display", &collider);
    display.SetLocalPosition(kDisplayAt);
    display.SetLocalEulerAngles({0.0f, kDisplayYaw, 0.0f});

    Entity& stars = scene.CreateEntity("Stars", &display);
    stars.SetLocalPosition({0.6f, 2.1f, -0.2f});
    for (int i = 0; i < 3; ++i) {
        Entity& star = BuildStar(scene, stars, "Star " + std::to_string(i));
        star.SetLocalPosition({(static_cast<float>(i) - 1.0f) * 1.1f, i == 1 ? 0.25f : 0.0f, 0.0f});
        star.SetActive(false);
    }
    stars.SetActive(false);

    Entity& rack = scene.CreateEntity("Rack", &display);
    AddMesh(rack, MeshKind::Box, kBoard, {4.0f, 2.0f, 0.1f}, {0.0f, 0.0f, 0.1f});
    constexpr int kColumns = 14;
    for (int i = 0; i < SniperColliderElement::kJumpingBullets; ++i) {
        int column = i % kColumns, row = i / kColumns;
        Entity& slot = scene.CreateEntity("Slot " + std::to_string(i), &rack);
        slot.SetLocalPosition(
            {-1.69f + 0.26f * static_cast<float>(column), 0.62f - 0.3f * static_cast<float>(row), -0.1f});
        element.positionList.push_back(slot.Handle());
        // Each round leaves from the army's stop on the road.
        Entity& round = BuildRound(scene, &rack, "Round " + std::to_string(i), 0.24f);
        round.SetPosition(collider.TransformPoint(
            {(static_cast<float>(i % 9) - 4.0f) * 0.25f, 0.2f, -1.0f - 0.1f * static_cast<float>(i % 4)}));
        round.SetActive(false);
        element.bulletsList.push_back(round.Handle());
    }

    Entity& counter = scene.CreateEntity("Counter", &display);
    counter.SetLocalPosition({0.3f, 1.35f, -0.15f});
    Label& count = world::AddWorldLabel(
        counter, "0/" + std::to_string(SniperColliderElement::kCountedBullets), 100.0f, {420.0f, 120.0f});
    count.color = {1.0f, 0.9f, 0.45f, 1.0f};
    element.collectedBulletText = &count;
    Entity& icon = scene.CreateEntity("Counter Icon", &display);
    icon.SetLocalPosition({-0.95f, 1.12f, -0.15f});
    BuildRound(scene, &icon, "Round", 0.45f);
    return display;
}

// The scoped camera of the sniper: its rig turns about its local y (sideways) and z (up and down),
// so the camera looks along the rig's -x.
Entity& BuildSniperRig(Scene& scene, Entity& env, const LevelFinaleCamera& camera) {
    Entity& rig = scene.CreateEntity("ShootCam", &env);
    rig.SetTag("ShootCam");
    rig.SetLocalPosition(camera.position);
    glm::vec3 d = glm::normalize(camera.lookAt - camera.position);
    rig.SetLocalEulerAngles(
        {0.0f, Atan2(d.z, -d.x) * kRadToDeg, -Asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg});
    Entity& eye = scene.CreateEntity("Scope Camera", &rig);
    eye.SetLocalEulerAngles({0.0f, -90.0f, 0.0f});
    AddFinaleCamera(eye, camera.fov);
    return rig;
}

// The helicopter's door gun: the rig turns with the pointer (CamRotation); the gun turns with it.
Entity& BuildMinigunRig(Scene& scene, Entity& env, const LevelFinaleCamera& camera,
                        MiniGunHeliShooter& shooter) {
    Entity& heli = scene.CreateEntity("Helicopter", &env);
    heli.SetLocalPosition(camera.position);
    auto& hover = heli.AddComponent<TweenAnimation>();
    hover.kind = TweenAnimation::Kind::LocalMove;
    hover.to = camera.position + glm::vec3(0.0f, 0.35f, 0.0f);
    hover.duration = 1.6f;
    hover.ease = Ease::InOutSine;

    Entity& rig = scene.CreateEntity("ShootCam", &heli);
    rig.SetTag("ShootCam");
    glm::vec2 look = LookAngles(camera.position, camera.lookAt);
    rig.SetLocalEulerAngles({look.x, look.y, 0.0f});
    rig.AddComponent<CamRotation>().rotationSpeed = camera.rotationSpeed.value_or(3.0f);
    Entity& eye = scene.CreateEntity("Gun Camera", &rig);
    AddFinaleCamera(eye, camera.fov);

    Entity& gun = scene.CreateEntity("Minigun", &rig);
    gun.SetLocalPosition({0.22f, -0.28f, 1.0f});
    AddMesh(gun, MeshKind::Box, {0.2f, 0.21f, 0.24f, 1.0f}, {0.13f, 0.12f, 0.34f}, {0.0f, 0.0f, -0.12f},
            0.5f);
    Entity& barrels = scene.CreateEntity("Barrels", &gun);
    barrels.SetLocalPosition({0.0f, 0.0f, 0.2f});
    for (int i = 0; i < 6; ++i) {
        float a = static_cast<float>(i) * 1.0471976f;
        Entity& barrel = scene.CreateEntity("Barrel " + std::to_string(i), &barrels);
        barrel.SetLocalPosition({Cos(a) * 0.035f, Sin(a) * 0.035f, 0.0f});
        barrel.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
        AddMesh(barrel, MeshKind::Cylinder, {0.12f, 0.12f, 0.14f, 1.0f}, {0.035f, 0.6f, 0.035f},
                glm::vec3(0.0f), 0.7f);
    }
    auto& spin = barrels.AddComponent<TweenAnimation>();
    spin.kind = TweenAnimation::Kind::Rotate;
    spin.to = {0.0f, 0.0f, 360.0f};
    spin.duration = 0.2f;
    spin.loopType = LoopType::Restart;
    spin.autoPlay = false;
    shooter.firingMuzzleAnim = &spin;

    Entity& flash = scene.CreateEntity("Muzzle Flash", &gun);
    flash.SetLocalPosition({0.0f, 0.0f, 0.46f});
    AddMesh(flash, MeshKind::Sphere, {1.0f, 0.85f, 0.3f, 1.0f}, {0.2f, 0.2f, 0.32f}).material.unlit = true;
    auto& flicker = flash.AddComponent<TweenAnimation>();
    flicker.kind = TweenAnimation::Kind::Scale;
    flicker.to = glm::vec3(0.45f);
    flicker.duration = 0.04f;
    flash.SetActive(false);
    shooter.muzzleFlash = flash;
    return rig;
}

// Places a mark relative to the parent's centre. None of them is a raycast target, so the scope
// and reticle do not swallow presses meant for the button or the aim.
Entity& Line(Scene& scene, Entity& parent, const std::string& name, glm::vec2 offset, glm::vec2 size,
             glm::vec4 color, Image::Shape shape = Image::Shape::Rect) {
    Entity& e = ui::Box(scene, parent, name, {0.5f, 0.5f}, offset, size);
    ui::AddImage(e, color, shape).raycastTarget = false;
    return e;
}

// The sniper's scope: the screen dark around a square window, with a crosshair and range marks.
Entity& BuildScopeView(Scene& scene, Entity& canvas) {
    Entity& view = ui::Fill(scene, canvas, "ScopeView");
    // The four bars meet the window at 500 px from the centre: 730 minus half of 460 above and
    // below, 520 minus half of 40 at the sides. That leaves 1000 by 1000 clear on a 1080 by 1920
    // canvas, which is also the length of the crosshair lines.
    Line(scene, view, "Top", {0, 730}, {1080, 460}, kScopeDark);
    Line(scene, view, "Bottom", {0, -730}, {1080, 460}, kScopeDark);
    Line(scene, view, "Left", {-520, 0}, {40, 1000}, kScopeDark);
    Line(scene, view, "Right", {520, 0}, {40, 1000}, kScopeDark);
    Line(scene, view, "Horizontal", {0, 0}, {1000, 4}, kReticle);
    Line(scene, view, "Vertical", {0, 0}, {4, 1000}, kReticle);
    for (int i = 1; i <= 4; ++i)
        for (float s : {-1.0f, 1.0f}) {
            // Marks stand at 90, 180, 270 and 360 px on each arm of the cross, upright on the
            // horizontal line and lying flat on the vertical one.
            Line(scene, view, "Tick", {s * 90.0f * static_cast<float>(i), 0}, {6, 26}, kReticle);
            Line(scene, view, "Tick", {0, s * 90.0f * static_cast<float>(i)}, {26, 6}, kReticle);
        }
    Line(scene, view, "Dot", {0, 0}, {16, 16}, ui::kRed, Image::Shape::Circle);
    view.SetActive(false);
    return view;
}

// The minigun's reticle: a ring of marks with a gap in the middle.
Entity& BuildReticle(Scene& scene, Entity& canvas) {
    Entity& view = ui::Fill(scene, canvas, "ScopeView");
    for (int i = 0; i < 12; ++i) {
        float a = static_cast<float>(i) * 0.5235988f;
        Line(scene, view, "Mark " + std::to_string(i), {Cos(a) * 120.0f, Sin(a) * 120.0f}, {14, 14},
             {1.0f, 1.0f, 1.0f, 0.85f}, Image::Shape::Circle);
    }
    for (float s : {-1.0f, 1.0f}) {
        Line(scene, view, "Arm", {s * 70.0f, 0}, {60, 6}, {1, 1, 1, 0.9f});
        Line(scene, view, "Arm", {0, s * 70.0f}, {6, 60}, {1, 1, 1, 0.9f});
    }
    Line(scene, view, "Dot", {0, 0}, {12, 12}, ui::kRed, Image::Shape::Circle);
    view.SetActive(false);
    return view;
}

// The value starts as empty text; ConfigureScoped has the shooter fill it in.
Label& BuildKillLabel(Scene& scene, Entity& canvas) {
    Entity& panel = ui::Box(scene, canvas, "KillCounter", {0.5f, 1.0f}, {0, -300}, {420, 130});
    ui::AddImage(panel, ui::kPanel, Image::Shape::Rounded, 60).raycastTarget = false;
    Entity& caption = ui::Box(scene, panel, "Caption", {0.25f, 0.5f}, {0, 0}, {180, 110});
    ui::AddLabel(caption, texts::kKills, 52, ui::kGold);
    Entity& value = ui::Box(scene, panel, "Value", {0.65f, 0.5f}, {0, 0}, {260, 110});
    return ui::AddLabel(value, "", 70, ui::kWhite);
}

// What a sniper's shot shows for a moment: the flash at the rifle (below the view), the streak of
// the round to the centre, and a cross there when it struck.
void BuildShotEffects(Scene& scene, Entity& canvas, FpsShooter& shooter) {
    Entity& flash = ui::Box(scene, canvas, "ShotFlash", {0.5f, 0.0f}, {0, 60}, {420, 300});
    ui::AddImage(flash, {1.0f, 0.75f, 0.25f, 0.85f}, Image::Shape::Circle).raycastTarget = false;
    Entity& core = ui::Box(scene, flash, "Core", {0.5f, 0.5f}, {0, 0}, {200, 150});
    ui::AddImage(core, {1.0f, 0.97f, 0.8f, 1.0f}, Image::Shape::Circle).raycastTarget = false;
    flash.SetActive(false);
    shooter.shotFlash = flash;
    Entity& tracer = ui::Box(scene, canvas, "ShotTracer", {0.5f, 0.3f}, {0, 0}, {12, 760});
    ui::AddImage(tracer, {1.0f, 0.9f, 0.5f, 0.8f}, Image::Shape::Rounded, 6).raycastTarget = false;
    tracer.SetActive(false);
    shooter.shotTracer = tracer;
    Entity& marker = ui::Box(scene, canvas, "HitMarker", {0.5f, 0.5f}, {0, 0}, {10, 10});
    for (int i = 0; i < 4; ++i) {
        float a = 0.7853982f + static_cast<float>(i) * 1.5707964f;
        Entity& arm = ui::Box(scene, marker, "Arm " + std::to_string(i), {0.5f, 0.5f},
                              {Cos(a) * 56.0f, Sin(a) * 56.0f}, {54, 12});
        arm.SetLocalEulerAngles({0.0f, 0.0f, a * 57.29578f});
        ui::AddImage(arm, {1.0f, 0.25f, 0.2f, 1.0f}, Image::Shape::Rounded, 6).raycastTarget = false;
    }
    marker.SetActive(false);
    shooter.hitMarker = marker;
}

// The commando's own tally of enemies down against its target, at the top.
Label& BuildCommandoTally(Scene& scene, Entity& canvas) {
    // Takes the same spot as the kill counter; the two never meet, because a finale builds one or
    // the other according to its kind.
    Entity& panel = ui::Box(scene, canvas, "CommandoTally", {0.5f, 1.0f}, {0, -300}, {460, 110});
    ui::AddImage(panel, ui::kPanel, Image::Shape::Rounded, 55).raycastTarget = false;
    return ui::AddLabel(ui::Fill(scene, panel, "Text"), "", 58, ui::kGold);
}

// Returns the hint for the commando, whose shooting component keeps it as shootHelp; the two
// scoped kinds leave it on the canvas and drop the result.
Entity& Hint(Scene& scene, Entity& canvas, const char* text) {
    Entity& hint = ui::Box(scene, canvas, "Hint", {0.5f, 0.785f}, {0, 0}, {960, 110});
    ui::AddLabel(hint, text, 54, ui::kWhite).outline = true;
    return hint;
}

void ConfigureScoped(ScopedShooter& shooter, const LevelSniper& finale, Entity& scopeView, Entity& button,
                     Label& kills, Entity& hint) {
    shooter.targetKills = finale.targetKills;
    shooter.targetFov = finale.camera.zoomFov;
    shooter.zoomSpeed = finale.camera.zoomSpeed;
    shooter.scopeView = scopeView;
    shooter.scopeButton = button;
    shooter.killCounterText = &kills;
    // The tally's panel (the label sits in a box of it) and the hint go with the scope.
    if (Entity* panel = kills.GetEntity().Parent()) shooter.overlay.push_back(panel->Handle());
    shooter.overlay.push_back(hint.Handle());
    shooter.UpdateKillVisual();  // shown from the start, as the shooter shows it from its first frame
    shooter.shotLayers = kShootingLayerMask;
}

// Where the road runs on a hillside, the finale's floor stands above the grass: a hill of the grass's
// colour holds up what stands on it (it shows only with the finale, as the rest of its scene).
void BuildFinaleHill(Scene& scene, Entity& env, const LevelSniper& finale, float above, glm::vec4 grass) {
    if (above < 0.3f) return;
    glm::vec2 lo(1e9f), hi(-1e9f);
    auto take = [&](glm::vec3 p, float reach) {
        lo = glm::min(lo, glm::vec2(p.x, p.z) - reach), hi = glm::max(hi, glm::vec2(p.x, p.z) + reach);
    };
    for (const LevelFinaleEnemy& e : finale.enemies) {
        take(e.position, 1.0f);
        for (glm::vec3 p : e.path) take(p, 1.0f);
    }
    for (const LevelFinaleTank& t : finale.tanks)
        for (glm::vec3 p : t.path) take(p, 2.5f);
    for (const LevelBuilding& b : finale.buildings)
        for (const LevelBuildingPart& part : b.parts)
            take(b.position + EulerToQuat({0.0f, b.yaw, 0.0f}) * part.position,
                 glm::length(part.size) * 0.5f);
    if (finale.commando) {
        take(finale.commando->spawn, 1.0f);
        for (glm::vec3 p : finale.commando->secondWave) take(p, 1.0f);
    }
    if (lo.x > hi.x) return;
    lo -= 3.0f, hi += 3.0f;
    Entity& hill = scene.CreateEntity("Finale Hill", &env);
    glm::vec2 middle = (lo + hi) * 0.5f, size = hi - lo;
    // Its top a hair under the floor, so the floor's things never flicker into it.
    AddMesh(hill, MeshKind::Box, grass, {size.x, above, size.y}, {middle.x, -0.02f - above * 0.5f, middle.y});
}

// The commando's corner: cover, firing point, spawn point, the second wave's places and the
// over-the-shoulder camera, held at its x while it follows the commando out and back.
void BuildCommando(Scene& scene, Entity& env, const LevelSniper& finale, Entity& hint) {
    const LevelCommando& c = *finale.commando;
    Entity& cover = BuildCover(scene, &env);
    cover.SetLocalPosition(c.cover + kCoverAhead);
    Entity& commando = BuildCommandoFigure(scene, &env);
    commando.SetLocalPosition(c.cover);
    auto& shooting = commando.AddComponent<CommandoPlayerShooting>();
    shooting.shotCapacity = finale.shotCapacity;
    shooting.enemyPrefab = kCommandoEnemyTemplate;
    shooting.shootHelp = hint;
    shooting.shotLayers = kShootingLayerMask;
    Entity& firing = scene.CreateEntity("Firing Point", &env);
    firing.SetLocalPosition(c.firingPoint);
    shooting.playerShootPos = firing;
    Entity& spawn = scene.CreateEntity("Enemy Spawn", &env);
    spawn.SetLocalPosition(c.spawn);
    shooting.enemySpawnPos = spawn;
    for (size_t i = 0; i < c.secondWave.size(); ++i) {
        Entity& place = scene.CreateEntity("Wave Place " + std::to_string(i), &env);
        place.SetLocalPosition(c.secondWave[i]);
        shooting.enemyShootPos.push_back(place.Handle());
    }

    Entity& rig = scene.CreateEntity("Commando Camera", &env);
    rig.SetLocalPosition(finale.camera.position);
    glm::vec2 look = LookAngles(finale.camera.position, finale.camera.lookAt);
    rig.SetLocalEulerAngles({look.x, look.y, 0.0f});
    auto& vc = AddFinaleCamera(rig, finale.camera.fov);
    vc.follow = commando;
    glm::vec3 eye = env.TransformPoint(finale.camera.position);
    vc.followOffset = eye - env.TransformPoint(c.cover);
    rig.AddComponent<CameraLock>().m_XPosition = eye.x;
    shooting.viewCamera = rig;
}

}  // namespace

TrackPose FinaleFloor(const SplinePath& track, const TrackPlace& place) {
    TrackPose pose = PoseAt(track, place);
    glm::vec3 forward = pose.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    pose.rotation = AngleAxis(Atan2(forward.x, forward.z), glm::vec3(0.0f, 1.0f, 0.0f));
    return pose;
}

SightBox RackSightBox() {
    // The board (4 by 2) with the counter's label (4.2 wide, reaching 0.6 past the board's right
    // and 0.95 over its top) and the counter's icon; the stars show only after the finale.
    const SightBox rack{{0.2f, 0.475f, -0.025f}, {1.0f, 0.0f, 0.0f, 0.0f}, {2.2f, 1.475f, 0.175f}};
    return rack.Placed(kDisplayAt, EulerToQuat({0.0f, kDisplayYaw, 0.0f}));
}

void RegisterFinaleTemplates(Engine& engine) {
    // Built without a parent or a walk, unlike the enemies placed from the level, since the
    // commando's component asks for it by template name.
    engine.GetTemplates().Register(kCommandoEnemyTemplate,
                                   [](Scene& s) -> Entity& { return BuildFinaleEnemy(s, nullptr); });
}

Entity& BuildSniperFinale(Scene& scene, const LevelData& level, const SplinePath& track) {
    const LevelSniper& finale = *level.sniper;
    RegisterFinaleTemplates(scene.GetEngine());
    // What the shots hit never meets the army's things (and the army's head never meets them).
    if (PhysicsWorld* physics = FindPhysics()) physics->SetLayerCollision(kShootingLayer, 0, false);

    Entity& collider = scene.CreateEntity("Sniper Collider");
    TrackPose pose = PoseAt(track, finale.place);
    collider.SetLocalPosition(pose.position);
    collider.SetLocalRotation(pose.rotation);
    auto& element = collider.AddComponent<SniperColliderElement>();
    auto& trigger = collider.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {level.track.width, 3.0f, 0.6f};
    trigger.center = {0.0f, 1.5f, 0.0f};

    // The finale's scene stands level where the road climbs or falls: it keeps the road's heading.
    Entity& env = scene.CreateEntity("Shooting Environment", &collider);
    env.SetRotation(FinaleFloor(track, finale.place).rotation);
    BuildFinaleGround(scene, &env);
    BuildFinaleHill(scene, env, finale, env.Position().y - kGroundHeight, level.scenery.grass);
    auto toWorld = [&env](glm::vec3 p) { return env.TransformPoint(p); };
    glm::quat facingBack = env.Rotation() * EulerToQuat({0.0f, 180.0f, 0.0f});
    for (const LevelFinaleEnemy& e : finale.enemies) {
        std::vector<glm::vec3> walk;
        if (!e.path.empty()) {
            walk.push_back(toWorld(e.position));
            for (glm::vec3 p : e.path) walk.push_back(toWorld(p));
        }
        Entity& enemy = BuildFinaleEnemy(scene, &env, walk, e.speed);
        if (walk.empty()) {
            enemy.SetPosition(toWorld(e.position));
            enemy.SetRotation(facingBack);
        }
    }
    for (const LevelFinaleTank& t : finale.tanks) {
        std::vector<glm::vec3> path;
        for (glm::vec3 p : t.path) path.push_back(toWorld(p));
        BuildTank(scene, &env, path, t.speed, t.rider);
    }
    for (size_t i = 0; i < finale.buildings.size(); ++i)
        BuildBuilding(scene, &env, finale.buildings[i], static_cast<int>(i));

    BuildDisplay(scene, collider, element);

    UIController* hud = scene.FindComponent<UIController>(true);
    Entity* canvasRoot = hud ? hud->canvas.Get() : nullptr;
    if (!canvasRoot) throw LevelDataError(level.file, "sniper", "the level has no canvas for the finale");
    Entity& panel = ui::Box(scene, *canvasRoot, "SniperPanel", {0.5f, 0.9f}, {0, 0}, {760, 140});
    ui::AddImage(panel, ui::kPanel, Image::Shape::Rounded, 60).raycastTarget = false;
    Entity& panelText = ui::Fill(scene, panel, "Text");
    ui::AddLabel(panelText, texts::kBulletCollection, 64, ui::kGold);
    panel.SetActive(false);
    hud->sniperPanel = panel;

    Entity& canvas = ui::Fill(scene, *canvasRoot, "FpsShootingCanvas");
    hud->fpsShootingCanvas = canvas;
    switch (finale.kind) {
        case FinaleKind::Sniper: {
            BuildSniperRig(scene, env, finale.camera);
            Entity& scope = BuildScopeView(scene, canvas);
            Label& kills = BuildKillLabel(scene, canvas);
            Entity& hint = Hint(scene, canvas, texts::kSniperHint);
            Button& button = ui::MakeButton(scene, canvas, "ScopeButton", texts::kScopeButton, {0.5f, 0.15f},
                                            {0, 0}, {340, 220}, ui::kRed, nullptr);
            button.passPressToGame = true;  // the press goes on as the aim: drag, then lift to fire
            auto& shooter = canvas.AddComponent<FpsShooter>();
            ConfigureScoped(shooter, finale, scope, button.GetEntity(), kills, hint);
            BuildShotEffects(scene, canvas, shooter);
            if (finale.camera.rotationSpeed) shooter.rotationSpeed = *finale.camera.rotationSpeed;
            break;
        }
        case FinaleKind::Minigun: {
            auto& shooter = canvas.AddComponent<MiniGunHeliShooter>();
            BuildMinigunRig(scene, env, finale.camera, shooter);
            Entity& reticle = BuildReticle(scene, canvas);
            Label& kills = BuildKillLabel(scene, canvas);
            Entity& hint = Hint(scene, canvas, texts::kMinigunHint);
            Button& button = ui::MakeButton(scene, canvas, "ScopeButton", texts::kFireButton, {0.5f, 0.15f},
                                            {0, 0}, {340, 220}, kOrange, nullptr);
            button.passPressToGame = true;  // held down, it fires
            ConfigureScoped(shooter, finale, reticle, button.GetEntity(), kills, hint);
            break;
        }
        case FinaleKind::Commando:
            BuildCommando(scene, env, finale, Hint(scene, canvas, texts::kCommandoHint));
            if (auto* commando = scene.FindComponent<CommandoPlayerShooting>(true))
                commando->targetTally = &BuildCommandoTally(scene, canvas);
            break;
    }
    canvas.SetActive(false);

    if (finale.kind != FinaleKind::Commando) {
        // The shooter finds its rig by this tag when the shooting begins; check it is there now.
        Entity* rig = scene.FindWithTag("ShootCam", true);
        if (!rig || !rig->ActiveSelf() || !rig->GetComponentInChildren<VirtualCamera>(true))
            throw LevelDataError(
                level.file, "sniper.camera",
                "the finale's scene has no active camera rig tagged \"ShootCam\" with a camera");
    }
    env.SetActive(false);
    return collider;
}

}  // namespace salvo
