/*
 * Builds what stands past the finish line of a level. BuildGunHalf drives it: it registers the
 * bullet templates, then lays the road, gates, money, pillars, end wall, evolution year and gun at
 * offsets from the finish point. The builders create child entities for the looks and hand
 * references to them to the gameplay components; gates, pillars and wall also carry animator clips
 * for their shakes. A pillar's prize is left out until its DollarDrop clip runs. The SightBox
 * functions repeat the builders' sizes as plain numbers, so a changed mesh needs its box changed
 * as well.
 */
#include "scenes/gun_templates.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/texts.h"
#include "gun/bullet_element.h"
#include "gun/bullet_pool.h"
#include "gun/effects_controller.h"
#include "gun/evolution_controller.h"
#include "gun/gun_auto_shooter.h"
#include "gun/gun_movement.h"
#include "gun/pillars_parent.h"
#include "gun/shooter_gate_element.h"
#include "gun/split_bullet.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "scenes/army_templates.h"
#include "scenes/scenery_props.h"
#include "scenes/ui_builders.h"
#include "scenes/world_builders.h"

namespace salvo {

namespace {

using Type = ShooterGateElement::ShooterGateType;
using world::AddMesh;
using world::AddWorldLabel;

constexpr glm::vec4 kLaneEdge{0.98f, 0.62f, 0.30f, 1.0f};
constexpr glm::vec4 kStump{0.55f, 0.56f, 0.62f, 1.0f};
constexpr glm::vec4 kGold{1.0f, 0.80f, 0.20f, 1.0f};
constexpr glm::vec4 kBill{0.30f, 0.74f, 0.38f, 1.0f};
// Height of the gun's barrel above the road; bullets fly there.
constexpr float kMuzzleHeight = 1.2f;

// A child with one mesh, placed and turned within its parent.
Entity& Part(Scene& scene, Entity& parent, const std::string& name, MeshKind kind, glm::vec4 color,
             glm::vec3 size, glm::vec3 position, glm::vec3 euler = glm::vec3(0.0f), float shininess = 0.3f) {
    Entity& e = scene.CreateEntity(name, &parent);
    e.SetLocalPosition(position);
    e.SetLocalEulerAngles(euler);
    AddMesh(e, kind, color, size, glm::vec3(0.0f), shininess);
    return e;
}

glm::vec4 GateColor(Type type) {
    switch (type) {
        case Type::射速:
            return {0.2f, 0.52f, 0.96f, 0.55f};
        case Type::范围:
            return {0.16f, 0.76f, 0.86f, 0.55f};
        case Type::耐用:
            return {0.22f, 0.78f, 0.36f, 0.55f};
        case Type::伤害:
            return {0.95f, 0.45f, 0.2f, 0.55f};
        case Type::分裂:
            return {0.62f, 0.36f, 0.92f, 0.55f};
    }
    return {1, 1, 1, 0.5f};
}

const char* GateCaption(Type type) {
    switch (type) {
        case Type::射速:
        case Type::范围:
            return texts::kFasterFire;
        case Type::耐用:
            return texts::kYearsCaption;
        case Type::伤害:
            return texts::kStrongerShot;
        case Type::分裂:
            return "";
    }
    return "";
}

// A quick swell and back: the look of a hit.
void Punch(Entity& e, float scale) {
    // Starts again from 1, so hits in quick succession do not swell an already swollen entity
    // further. The second loop runs the tween backwards, 0.06 out and 0.06 back, which suits
    // entities whose resting scale is 1.
    e.SetLocalScale(glm::vec3(1.0f));
    Tweens().Scale(e, scale, 0.06f).SetLoops(2, LoopType::Yoyo);
}

}  // namespace

void RegisterGunTemplates(Engine& engine, const LevelGun& gun) {
    Templates& templates = engine.GetTemplates();
    // The builders keep their own copy of the settings, because they may be called after the
    // caller's LevelGun is gone.
    templates.Register(kGunBulletTemplate, [gun](Scene& s) -> Entity& { return BuildGunBullet(s, gun); });
    templates.Register(kSplitBulletTemplate, [gun](Scene& s) -> Entity& { return BuildSplitBullet(s, gun); });
    templates.Register(kBulletUiBundleTemplate, [](Scene& s) -> Entity& { return BuildBulletUiBundle(s); });
}

Entity& BuildGunBullet(Scene& scene, const LevelGun& gun) {
    Entity& e = scene.CreateEntity(kGunBulletTemplate);
    auto& bullet = e.AddComponent<BulletElement>();
    bullet.moveSpeed = gun.bulletSpeed;
    bullet.rotatable = gun.rotatable;
    bullet.rotationDir = {0.0f, 0.0f, 1.0f};
    bullet.damage = 10.0f;
    auto& sensor = e.AddComponent<SphereSensor>();
    sensor.radius = 0.22f;
    // BuildGunHalf stops this layer from meeting itself, which a split bullet needs: its
    // neighbours start 0.35 apart with sensors of radius 0.22, so they overlap from the start.
    sensor.layer = kGunBulletLayer;
    // The round lies along its flight, tip first.
    Entity& round = scene.CreateEntity("Round", &e);
    round.SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    round.SetLocalPosition({0.0f, 0.0f, -0.45f});
    BuildRound(scene, &round, "Case", 0.9f);
    // A bright streak behind the round, so each shot reads on a phone's screen as it flies.
    Entity& tracer = scene.CreateEntity("Tracer", &e);
    AddMesh(tracer, MeshKind::Box, {1.0f, 0.86f, 0.35f, 0.75f}, {0.2f, 0.2f, 2.4f}, {0.0f, 0.0f, -1.6f})
        .material.unlit = true;
    AddMesh(tracer, MeshKind::Sphere, {1.0f, 0.95f, 0.55f, 0.85f}, glm::vec3(0.45f)).material.unlit = true;
    return e;
}

Entity& BuildSplitBullet(Scene& scene, const LevelGun& gun) {
    Entity& e = scene.CreateEntity(kSplitBulletTemplate);
    e.AddComponent<SplitBullet>();
    for (int i = 0; i < 3; ++i) {
        Entity& child = BuildGunBullet(scene, gun);
        child.SetName("Bullet " + std::to_string(i));
        child.SetParent(&e, false);
        // The index less one gives -1, 0 and 1, so the bullets start at x -0.35, 0 and 0.35 and
        // turn by -8, 0 and 8 degrees about the vertical: the outer two point away from the middle
        // one.
        child.SetLocalPosition({0.35f * static_cast<float>(i - 1), 0.0f, 0.0f});
        child.SetLocalEulerAngles({0.0f, 8.0f * static_cast<float>(i - 1), 0.0f});
    }
    return e;
}

Entity& BuildBulletUiBundle(Scene& scene) {
    Entity& root = scene.CreateEntity(kBulletUiBundleTemplate);
    Layout(root, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -420}, {10, 10});
    for (int i = 0; i < 8; ++i) {
        // Each icon turns the same angle on from the last and lies 26 further out, from radius 40
        // for the first to 222 for the eighth. The height is cut to 0.6 of that, which makes the
        // scatter wider than tall.
        float angle = static_cast<float>(i) * 2.399963f;
        float radius = 40.0f + 26.0f * static_cast<float>(i);
        Entity& icon = ui::Box(scene, root, "Bullet " + std::to_string(i), {0.5f, 0.5f},
                               {Cos(angle) * radius, Sin(angle) * radius * 0.6f}, {26, 60});
        ui::AddImage(icon, kBrass, Image::Shape::Rounded, 10).raycastTarget = false;
        Entity& tip = ui::Box(scene, icon, "Tip", {0.5f, 1.0f}, {0, -4}, {26, 26});
        ui::AddImage(tip, kCopper, Image::Shape::Circle).raycastTarget = false;
    }
    return root;
}

Entity& BuildGun(Scene& scene, const LevelGun& settings, int year) {
    Entity& e = scene.CreateEntity("Gun");
    auto& movement = e.AddComponent<GunMovement>();
    movement.moveSpeed = settings.moveSpeed;
    movement.xSpeed = settings.xSpeed;
    auto& shooter = e.AddComponent<GunAutoShooter>();
    // Names, not entities: RegisterGunTemplates must have stored both templates before the gun's
    // first shot, and BuildGunHalf calls it before it builds the gun.
    shooter.bulletPrefab = kGunBulletTemplate;
    shooter.splitBulletPrefab = kSplitBulletTemplate;
    auto& sensor = e.AddComponent<BoxCollider>();
    sensor.isTrigger = true;
    sensor.size = {1.0f, 1.0f, 2.2f};
    sensor.center = {0.0f, kMuzzleHeight, 0.0f};
    sensor.layer = kGunLayer;
    // Once it hits a pillar the gun is left to physics: it rests where it stopped.
    auto& body = e.AddComponent<RigidBody>();
    body.isKinematic = true;
    body.useGravity = false;
    body.drag = 8.0f;
    body.freezeRotation = true;

    // Older guns are wood and long barrels, newer ones dark steel with bright trim.
    bool musket = year < 1750, rifle = year < 1900;
    // A year under 1750 sets both flags, so musket is asked first here and in the choices below:
    // 1700 gives the musket's look, 1800 the rifle's and 1950 the modern one.
    glm::vec4 body1 = musket  ? glm::vec4(0.55f, 0.33f, 0.17f, 1)
                      : rifle ? glm::vec4(0.42f, 0.26f, 0.14f, 1)
                              : glm::vec4(0.18f, 0.19f, 0.23f, 1);
    glm::vec4 metal = musket ? glm::vec4(0.45f, 0.45f, 0.48f, 1) : glm::vec4(0.30f, 0.31f, 0.35f, 1);
    glm::vec4 trim = musket  ? glm::vec4(0.85f, 0.66f, 0.25f, 1)
                     : rifle ? glm::vec4(0.75f, 0.75f, 0.8f, 1)
                             : glm::vec4(1.0f, 0.5f, 0.15f, 1);
    Entity& model = scene.CreateEntity("Model", &e);
    model.SetLocalPosition({0.0f, kMuzzleHeight, 0.0f});
    float barrel = musket ? 2.0f : rifle ? 1.6f : 1.1f;
    Part(scene, model, "Body", MeshKind::Box, body1, {0.34f, 0.36f, 1.3f}, {0, 0, -0.1f});
    // The barrel's back end stays at 0.55, the front of the body (-0.1 + 0.65), whatever its
    // length, because its centre moves out by half of it: a musket's runs from 0.55 to 2.55. The
    // 90 degree turn lays the upright cylinder along the shot.
    Part(scene, model, "Barrel", MeshKind::Cylinder, metal, {0.14f, barrel, 0.14f},
         {0, 0.08f, 0.55f + barrel * 0.5f}, {90, 0, 0}, 0.8f);
    Part(scene, model, "Stock", MeshKind::Box, body1, {0.28f, 0.42f, 0.8f}, {0, -0.12f, -1.0f}, {-12, 0, 0});
    Part(scene, model, "Grip", MeshKind::Box, body1, {0.22f, 0.5f, 0.22f}, {0, -0.36f, -0.45f}, {20, 0, 0});
    Part(scene, model, "Trim", MeshKind::Box, trim, {0.36f, 0.08f, 1.1f}, {0, 0.2f, -0.05f}, glm::vec3(0),
         0.9f);
    if (!musket)
        Part(scene, model, "Magazine", MeshKind::Box, metal, {0.2f, 0.55f, 0.3f}, {0, -0.4f, 0.1f},
             {-10, 0, 0});
    if (!rifle) {
        Part(scene, model, "Scope", MeshKind::Cylinder, metal, {0.16f, 0.6f, 0.16f}, {0, 0.34f, 0.0f},
             {90, 0, 0}, 0.9f);
        Part(scene, model, "Muzzle Brake", MeshKind::Cylinder, trim, {0.22f, 0.2f, 0.22f},
             {0, 0.08f, 0.55f + barrel}, {90, 0, 0}, 0.9f);
    }
    // The shoot point below hangs on the gun and not on the model, so hiding the model does not
    // hide it.
    model.SetActive(false);
    movement.currentGun = model;

    Entity& muzzle = scene.CreateEntity("ShootPoint", &e);
    // At the barrel's height (the model's plus 0.08) and 0.25 ahead of its end at 0.55 + barrel,
    // which is still 0.15 ahead of a modern gun's brake.
    muzzle.SetLocalPosition({0.0f, kMuzzleHeight + 0.08f, 0.8f + barrel});
    shooter.shootPoint = muzzle;
    // The flash at every volley: a hot core and a longer burst along the shot.
    Entity& flash = scene.CreateEntity("MuzzleFlash", &muzzle);
    AddMesh(flash, MeshKind::Sphere, {1.0f, 0.95f, 0.6f, 0.95f}, glm::vec3(0.42f)).material.unlit = true;
    AddMesh(flash, MeshKind::Sphere, {1.0f, 0.6f, 0.15f, 0.7f}, {0.3f, 0.3f, 0.9f}, {0.0f, 0.0f, 0.35f})
        .material.unlit = true;
    flash.SetActive(false);
    shooter.muzzleFlash = flash;

    Entity& yearLabel = scene.CreateEntity("YearIndicator", &model);
    // Under and behind the gun: lower on screen than the gun itself, so it never covers the road,
    // the gates or the pillars ahead.
    yearLabel.SetLocalPosition({0.0f, -0.8f, -1.7f});
    // As a child of the model the label hides and shows with it. The year is raised to at least
    // 1600 here too, so a year of 0 reads 1600.
    Label& label = AddWorldLabel(yearLabel, std::to_string(std::max(year, 1600)), 64.0f, {300.0f, 80.0f});
    label.color = kGold;
    shooter.yearIndicatorText = &label;
    return e;
}

Entity& BuildUpgradeGate(Scene& scene, const LevelUpgradeGate& gate, float width) {
    Entity& e = scene.CreateEntity(std::string("Upgrade Gate ") + ShooterGateTypeName(gate.type));
    auto& element = e.AddComponent<ShooterGateElement>();
    element.shooterGateType = gate.type;
    element.value = gate.value;
    auto& trigger = e.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    // Narrower than the frame by 0.05 on each side, so two gates standing edge to edge leave 0.1
    // between their triggers.
    trigger.size = {width - 0.1f, 3.2f, 0.4f};
    trigger.center = {0.0f, 1.6f, 0.0f};

    Entity& panel = scene.CreateEntity("Panel", &e);
    AddMesh(panel, MeshKind::Box, GateColor(gate.type), {width - 0.2f, 2.9f, 0.06f}, {0, 1.45f, 0}, 0.5f);
    for (float side : {-1.0f, 1.0f})
        AddMesh(panel, MeshKind::Cylinder, {0.97f, 0.97f, 1.0f, 1.0f}, {0.16f, 3.1f, 0.16f},
                {side * (width * 0.5f - 0.08f), 1.55f, 0}, 0.3f);
    AddMesh(panel, MeshKind::Box, {0.97f, 0.97f, 1.0f, 1.0f}, {width, 0.16f, 0.16f}, {0, 3.1f, 0}, 0.3f);
    auto& animator = e.AddComponent<Animator>();
    // The clip keeps a handle and looks it up at each play, so it does nothing once the panel is
    // gone. It swells the panel, which carries the labels, and leaves the gate's trigger at its
    // size.
    Ref<Entity> panelRef = panel.Handle();
    animator.clips["Shake"] = [panelRef](Entity&) {
        if (Entity* p = panelRef.Get()) Punch(*p, 1.07f);
    };

    float box = width * 100.0f;
    Entity& title = scene.CreateEntity("Title", &panel);
    // The gun comes along +z, so a smaller z is nearer to it; at -0.1 the labels clear both the
    // panel's face (-0.03) and the beam's (-0.08).
    title.SetLocalPosition({0.0f, 2.55f, -0.1f});
    element.gateTitleText = &AddWorldLabel(title, ShooterGateTypeName(gate.type), 78.0f, {box, 96.0f});
    // A split gate shows a picture where the others show their caption and value; each is built
    // only where it is shown.
    if (gate.type != Type::分裂) {
        Entity& caps = scene.CreateEntity("Caps", &panel);
        caps.SetLocalPosition({0.0f, 2.0f, -0.1f});
        element.capsText = &AddWorldLabel(caps, GateCaption(gate.type), 46.0f, {box, 60.0f});
        Entity& value = scene.CreateEntity("Value", &panel);
        value.SetLocalPosition({0.0f, 1.05f, -0.1f});
        element.valueText = &AddWorldLabel(value, "+" + std::to_string(gate.value), 150.0f, {box, 170.0f});
        return e;
    }

    // The split picture: three bullets fanning out, and a mask that rises with each hit.
    Entity& visual = scene.CreateEntity("SplitVisual", &panel);
    visual.SetLocalPosition({0.0f, 1.2f, -0.08f});
    for (int i = 0; i < 3; ++i) {
        Entity& round = scene.CreateEntity("Round " + std::to_string(i), &visual);
        round.SetLocalPosition({0.42f * static_cast<float>(i - 1), -0.3f, 0.0f});
        // The turn is opposite in sign to the offset: the round at x -0.42 turns by +20 degrees,
        // which leans its top further towards -x, so the tips spread.
        round.SetLocalEulerAngles({0.0f, 0.0f, -20.0f * static_cast<float>(i - 1)});
        BuildRound(scene, &round, "Case", 0.9f);
    }
    Entity& hint = scene.CreateEntity("Hint", &visual);
    hint.SetLocalPosition({0.0f, -0.75f, -0.02f});
    AddWorldLabel(hint, texts::kHitThreeTimes, 46.0f, {box, 60.0f});
    visual.SetActive(false);
    element.splitVisual = visual;
    Entity& mask = scene.CreateEntity("SplitMask", &panel);
    // The mask is 1.2 high about -0.6, so its top lies level with the gate's foot and none of it
    // stands above that until it is raised.
    mask.SetLocalPosition({0.0f, -0.6f, 0.04f});
    AddMesh(mask, MeshKind::Box, {0.55f, 0.25f, 0.9f, 0.8f}, {width - 0.3f, 1.2f, 0.04f}, glm::vec3(0.0f),
            0.4f);
    element.splitMask = mask;
    return e;
}

namespace {

// A pillar's prize, hidden inside it: built when the pillar breaks, so that the prizes of pillars
// the gun never breaks take no room in the scene.
void BuildPillarPrize(Scene& scene, Entity& e, PillarElement& pillar) {
    const PillarElement::PillarType prize = pillar.pillarType;
    Engine::BuildScope scope(scene.GetEngine());
    // A prize type other than Money and Weapon builds nothing, and both of the pillar's references
    // stay empty.
    if (prize == PillarElement::PillarType::Money) {
        Entity& fx = scene.CreateEntity("MoneyFx", &e);
        for (int i = 0; i < 5; ++i) {
            float x = (static_cast<float>(i) - 2.0f) * 0.7f;
            Part(scene, fx, "Bill " + std::to_string(i), MeshKind::Box, kBill, {0.6f, 0.06f, 0.32f},
                 {x, 0.5f + 0.1f * static_cast<float>(i % 2), 0}, {0, 20.0f * static_cast<float>(i), 0});
            Part(scene, fx, "Coin " + std::to_string(i), MeshKind::Cylinder, kGold, {0.38f, 0.07f, 0.38f},
                 {x + 0.2f, 0.9f, 0.1f}, {90, 0, 0}, 0.9f);
        }
        auto& pop = fx.AddComponent<TweenAnimation>();
        pop.kind = TweenAnimation::Kind::LocalMove;
        pop.to = {0.0f, 0.8f, 0.0f};
        pop.duration = 0.5f;
        pop.ease = Ease::InOutSine;
        fx.SetActive(false);
        pillar.moneyFx = fx;
    } else if (prize == PillarElement::PillarType::Weapon) {
        Entity& drop = scene.CreateEntity("DropObject", &e);
        drop.SetLocalPosition({0.0f, 1.6f, 0.0f});
        Part(scene, drop, "Body", MeshKind::Box, {0.2f, 0.2f, 0.24f, 1}, {0.3f, 0.3f, 1.1f}, glm::vec3(0));
        Part(scene, drop, "Barrel", MeshKind::Cylinder, {0.5f, 0.5f, 0.55f, 1}, {0.12f, 0.9f, 0.12f},
             {0, 0.05f, 0.9f}, {90, 0, 0}, 0.8f);
        auto& body = drop.AddComponent<RigidBody>();
        // The drop starts inert: kinematic, with its collider and force off and the entity hidden.
        // The DollarDrop clip below activates the entity before it calls DecideCollectionType.
        body.isKinematic = true;
        auto& c = drop.AddComponent<BoxCollider>();
        c.size = {0.3f, 0.3f, 1.4f};
        c.layer = kGunBulletLayer;
        c.SetEnabled(false);
        auto& force = drop.AddComponent<ConstantForce>();
        force.force = {1.5f, 16.0f, 4.0f};
        force.torque = {2.0f, 3.0f, 0.0f};
        force.SetEnabled(false);
        drop.SetActive(false);
        pillar.dropObjectRb = body;
    }
}

}  // namespace

Entity& BuildPillar(Scene& scene, PillarElement::PillarType prize, float width, int step) {
    static const glm::vec4 colors[] = {{0.36f, 0.62f, 0.96f, 1},
                                       {0.62f, 0.44f, 0.92f, 1},
                                       {0.96f, 0.52f, 0.30f, 1},
                                       {0.92f, 0.32f, 0.42f, 1},
                                       {0.24f, 0.74f, 0.62f, 1}};
    Entity& e = scene.CreateEntity("Pillar");
    auto& pillar = e.AddComponent<PillarElement>();
    pillar.pillarType = prize;
    pillar.shakeMagnitude = 0.08f;
    auto& trigger = e.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {width, 4.0f, 0.8f};
    trigger.center = {0.0f, 2.0f, 0.0f};

    Entity& stump = Part(scene, e, "Stump", MeshKind::Box, kStump, {width, 0.35f, 0.9f}, {0, 0.17f, 0});
    pillar.breakablePart = stump;
    // Three pillars in a row share a colour and the five colours repeat: steps 0 to 2 take the
    // first, 3 to 5 the second, 15 the first again. The step must not be negative, as it indexes
    // the array.
    glm::vec4 color = colors[(step / 3) % 5];
    Entity& show = scene.CreateEntity("ShowCase", &e);
    AddMesh(show, MeshKind::Box, color, {width - 0.2f, 3.6f, 0.7f}, {0, 2.15f, 0}, 0.35f);
    AddMesh(show, MeshKind::Box, color * glm::vec4(0.8f, 0.8f, 0.8f, 1.0f), {width, 0.3f, 0.85f},
            {0, 4.05f, 0}, 0.3f);
    // The columns are spread evenly, the outer ones centred 0.4 inside each edge: a road 6.8 wide
    // puts them at -3, -1, 1 and 3, and their radius of 0.25 keeps them within the pillar.
    for (int c = 0; c < 4; ++c)
        AddMesh(show, MeshKind::Cylinder, color * glm::vec4(1.1f, 1.1f, 1.1f, 1.0f), {0.5f, 3.6f, 0.5f},
                {(static_cast<float>(c) - 1.5f) * (width - 0.8f) / 3.0f, 2.15f, -0.3f}, 0.4f);
    pillar.showCasePart = show;
    Entity& health = scene.CreateEntity("Health", &e);
    health.SetLocalPosition({0.0f, 2.3f, -0.5f});
    pillar.healthText = &AddWorldLabel(health, "0", 210.0f, {width * 100.0f, 230.0f});

    auto& animator = e.AddComponent<Animator>();
    Ref<Entity> healthRef = health.Handle();
    animator.clips["Shake"] = [healthRef](Entity& self) {
        if (PillarElement* p = self.GetComponent<PillarElement>()) p->Shake();
        if (Entity* h = healthRef.Get()) Punch(*h, 1.15f);
    };
    // The prize is made and comes out as the pillar breaks; a weapon flies off and is gone a moment
    // later.
    animator.clips["DollarDrop"] = [](Entity& self) {
        PillarElement* p = self.GetComponent<PillarElement>();
        if (!p) return;
        // Building comes first so the pillar's references are filled when DecideCollectionType
        // runs. The test keeps a second play from adding another prize while the first one exists.
        if (!p->moneyFx && !p->dropObjectRb) BuildPillarPrize(self.GetScene(), self, *p);
        if (RigidBody* body = p->dropObjectRb.Get()) {
            body->GetEntity().SetActive(true);
            Destroy(body->GetEntity(), 3.0f);
        }
        p->DecideCollectionType();
    };
    return e;
}

// The first vector is the box's centre and the last its half size: z runs from -0.1, the labels,
// to 0.08, the back of the beam, and y from 0 to 3.18.
SightBox UpgradeGateSightBox(float width) {
    // The beam's top at 3.18; the labels lie 0.1 in front of the panel.
    return {{0.0f, 1.59f, -0.01f}, {1.0f, 0.0f, 0.0f, 0.0f}, {width * 0.5f, 1.59f, 0.09f}};
}

// Upwards the box runs from -0.01, just under the stump's foot at -0.005, to 4.2, the top of the
// cap (4.05 + 0.15).
SightBox PillarSightBox(float width) {
    // From the back of the stump (0.45 behind) to the columns and the label in front (0.55).
    return {{0.0f, 2.095f, -0.05f}, {1.0f, 0.0f, 0.0f, 0.0f}, {width * 0.5f, 2.105f, 0.5f}};
}

// Follows the bricks and not the trigger: they are 1.1 deep, hence the half depth of 0.55, where
// the trigger is 1.2, and the wall reaches 1 past the road on each side.
SightBox EndWallSightBox(float width) {
    return {{0.0f, 3.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {width * 0.5f + 1.0f, 3.0f, 0.55f}};
}

Entity& BuildEndWall(Scene& scene, float width, int health) {
    Entity& e = scene.CreateEntity("End Wall");
    auto& wall = e.AddComponent<PillarElement>();
    wall.pillarType = PillarElement::PillarType::Rescue;
    wall.shakeMagnitude = 0.03f;
    wall.SetupValue(health);
    auto& trigger = e.AddComponent<BoxCollider>();
    trigger.isTrigger = true;
    trigger.size = {width + 2.0f, 6.0f, 1.2f};
    trigger.center = {0.0f, 3.0f, 0.0f};
    Entity& show = scene.CreateEntity("ShowCase", &e);
    for (int row = 0; row < 6; ++row)
        for (int i = 0; i < 8; ++i) {
            glm::vec4 brick =
                (row + i) % 2 ? glm::vec4(0.80f, 0.36f, 0.28f, 1) : glm::vec4(0.70f, 0.30f, 0.24f, 1);
            // Eight bricks fill the wall's width: with a road 6 wide each takes 1.0, is drawn 0.95
            // wide to leave a joint, and the centres run from -3.5 to 3.5.
            float w = (width + 2.0f) / 8.0f;
            AddMesh(show, MeshKind::Box, brick, {w - 0.05f, 0.95f, 1.1f},
                    {-(width + 2.0f) * 0.5f + w * (static_cast<float>(i) + 0.5f),
                     0.5f + static_cast<float>(row), 0});
        }
    wall.showCasePart = show;
    e.AddComponent<Animator>().clips["Shake"] = [](Entity& self) {
        if (PillarElement* p = self.GetComponent<PillarElement>()) p->Shake();
    };
    return e;
}

void BuildGunHalf(Scene& scene, const LevelGunHalf& half, glm::vec3 finish, VirtualCamera* camera,
                  const LevelScenery& scenery, float armyHalfWidth, PropsNearFinale* finale) {
    Engine& engine = scene.GetEngine();
    RegisterGunTemplates(engine, half.gun);
    if (PhysicsWorld* world = FindPhysics()) {
        world->SetLayerCollision(kGunBulletLayer, kGunBulletLayer, false);
        world->SetLayerCollision(kGunBulletLayer, kGunLayer, false);
    }
    const LevelGunTrack& track = half.track;
    // The road need not be centred on the finish: with minX -3 and maxX 1 its middle lies at
    // finish.x - 1. Pillars and wall use this middle, while gates and money keep offsets from
    // finish.x itself.
    float middle = finish.x + (track.minX + track.maxX) * 0.5f;
    auto at = [&](const TrackPlace& p) { return glm::vec3(finish.x + p.x, finish.y, finish.z + p.at); };

    // The road: straight along +z, a little past the end wall, in one piece.
    Entity& road = scene.CreateEntity("Gun Track");
    const float length = track.length + 12.0f;
    // For a track of 80 the length is 92 and the paving 95. The piece is placed by its centre, so
    // the road starts about 1 before the finish and ends about 94 past it.
    const float paved = std::ceil(length / 5.0f) * 5.0f;  // rounded up to a whole 5
    Entity& piece = scene.CreateEntity("Road", &road);
    piece.SetLocalPosition({middle, finish.y, finish.z - 1.0f + 0.5f * paved});
    AddMesh(piece, MeshKind::Box, scenery.road, {track.width, 0.1f, paved + 0.05f}, {0, -0.06f, 0});
    for (float side : {-1.0f, 1.0f})
        AddMesh(piece, MeshKind::Box, kLaneEdge, {0.26f, 0.14f, paved + 0.05f},
                {side * (track.width * 0.5f - 0.13f), -0.03f, 0});

    BuildGunSceneryProps(scene, scenery, finish, middle, track.width * 0.5f, armyHalfWidth, length, finale);

    Entity& content = scene.CreateEntity("Gun Track Content");
    for (const LevelUpgradeGate& gate : half.gates) {
        Entity& e = BuildUpgradeGate(scene, gate, GateWidthBeside(half.gates, gate, 5.0f, 1.0f, 1.6f));
        // The parent is left at the origin, so the local position set after this is the place in
        // the world; the money, pillars and wall rely on the same.
        e.SetParent(&content, false);
        e.SetLocalPosition(at(gate.place));
    }
    for (const TrackPlace& p : half.money) {
        Entity& e = BuildDollar(scene);
        e.SetParent(&content, false);
        e.SetLocalPosition(at(p));
    }

    const LevelPillars& run = half.pillars;
    Entity& pillars = scene.CreateEntity("Pillars");
    pillars.AddComponent<PillarsParent>().valueDifference = run.valueDifference;
    float roadWidth = track.width;
    for (int i = 0; i < run.count; ++i) {
        // The prizes repeat along the run: three prizes over seven pillars give 0, 1, 2, 0, 1, 2,
        // 0. The list must not be empty when there are pillars, or the remainder divides by zero.
        auto prize = run.prizes[static_cast<size_t>(i) % run.prizes.size()];
        Entity& e = BuildPillar(scene, prize, roadWidth, i);
        e.SetParent(&pillars, false);
        e.SetLocalPosition({middle, finish.y, finish.z + run.at + run.spacing * static_cast<float>(i)});
    }
    Entity& wall = BuildEndWall(scene, roadWidth, run.endWallHealth);
    wall.SetParent(&pillars, false);
    wall.SetLocalPosition({middle, finish.y, finish.z + run.EndAt()});

    Entity& evolution = scene.CreateEntity("EvolutionController");
    auto& years = evolution.AddComponent<EvolutionController>();
    years.targetYear = half.targetYear;
    years.slidingVal = half.slidingVal;

    // The controller above gets the year as given, the gun's look the raised one: a target of 0
    // builds the musket labelled 1600.
    Entity& gun = BuildGun(scene, half.gun, std::max(half.targetYear, 1600));
    gun.SetLocalPosition({finish.x, finish.y, finish.z + 3.0f});
    auto* movement = gun.GetComponent<GunMovement>();
    // The gun's limits are world coordinates, so the track's offsets are moved by the finish: with
    // finish.x at 10 a minX of -3 becomes 7.
    movement->minX = finish.x + track.minX;
    movement->maxX = finish.x + track.maxX;
    movement->trackEndZ = finish.z + track.length;
    if (camera) movement->cmFollower = *camera;
}

}  // namespace salvo
