// The scene "levels": the pistol runner on a road along z, its pistols, the generated track, the
// finish line and the fleeing car, the camera, and the runner's screen with its shop.
#include <algorithm>
#include <array>
#include <string>

#include "core/sound_clips.h"
#include "frontend/back_to_menu.h"
#include "frontend/game_scene.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "runner/cam_follow.h"
#include "runner/car.h"
#include "runner/devil_enemy.h"
#include "runner/game_controller_w.h"
#include "runner/game_manager.h"
#include "runner/manageskin.h"
#include "runner/player.h"
#include "runner/sound_manager.h"
#include "runner/texts.h"
#include "runner/ui_manager.h"
#include "scenes/front_scenes.h"
#include "scenes/game_scenes.h"
#include "scenes/runner_modules.h"
#include "scenes/runner_templates.h"
#include "scenes/ui_builders.h"
#include "scenes/world_builders.h"

namespace salvo {

namespace {

using world::AddMesh;
namespace text = runner_text;

// The road runs from z -60 to 1540. It starts behind the camera's first place at z -28, so the
// near end of the road stays out of view while the runner waits at z 0.
constexpr float kRoadStart = -60.0f;
constexpr float kRoadLength = 1600.0f;
// Half the road's width in world units: the surface spans x -17 to 17. The kerbs, the posts and
// the chequered finish line are all laid out to this width, but the finish tiles use their own
// literal numbers and need changing along with it.
constexpr float kRoadHalfWidth = 17.0f;
// Screen point of the coin counter's icon, where money flourishes land.
constexpr glm::vec2 kCoinIcon{820.0f, 1810.0f};
// BuildShop copies these into the shop's price list in this order. There are five because the shop
// opens with the first skin already owned and with no sale button on its card.
const std::array<int, 5> kPrices = {100, 200, 350, 500, 800};
// The 菜单 button stands this far below the top row, clear of the count badge.
constexpr float kMenuDrop = 150.0f;

// Moves the finish line, the car and its end point behind the generated track, once the
// generator has built it on the first frame.
class TrackEnd : public Component {
  public:
    // Sits on the "Finish" root, so moving that one entity carries the line, the car and "CarEnd"
    // with it, since all three are its children with local positions.
    SALVO_KIND(TrackEnd, Component);
    void OnFirstFrame() override {
        float end = 0.0f;
        // The generator's distance is read as the end of the track it has built, so this must run
        // after the generator's own first frame. Without a generator the end stays at 0 and the
        // finish lands at z 20.
        if (GameController_w* generator = GameController_w::instance)
            end = static_cast<float>(generator->distance);
        // The finish must also clear the devil by at least 30. With a distance of 510 and the
        // devil at z 500, the end becomes max(510, 530) = 530, the line goes to 550, the car to
        // 584 and the car's end point to 680.
        if (DevilEnemy* devil = GetEngine().FindComponent<DevilEnemy>())
            end = std::max(end, devil->GetEntity().Position().z + 30.0f);
        GetEntity().SetPosition({0.0f, 0.0f, end + 20.0f});
    }
};
SALVO_DEFINE_KIND(TrackEnd);

// In the finale the count becomes a countdown: its badge grows and moves to the top middle, so
// the race against the car's number is easy to follow.
class CountdownFocus : public Component {
  public:
    // Waits on the canvas, which stays active, and watches the player every frame until the finale
    // begins. The change is made once and is not undone by this component.
    SALVO_KIND(CountdownFocus, Component);
    Ref<Player> player;
    Ref<Entity> badge;
    void OnFrame() override {
        // _done keeps the tweens from being started again on each later frame of the finale. An
        // unset player or badge leaves the component idle instead of failing, and it tries again
        // on the next frame.
        if (_done || !player || !player->is_final || !badge) return;
        _done = true;
        // Move and scale run side by side over the same 0.35 seconds, so the badge arrives as it
        // reaches its full size. OutBack carries both slightly past their goal before they settle.
        Tweens()
            .Move(*badge, {kScreenWidth * 0.5f, kScreenHeight - 300.0f, 0.0f}, 0.35f)
            .SetEase(Ease::OutBack);
        Tweens().Scale(*badge, 1.6f, 0.35f).SetEase(Ease::OutBack);
        if (auto* image = badge->GetComponent<Image>()) image->color = {0.98f, 0.55f, 0.1f, 0.95f};
    }

  private:
    bool _done = false;
};
SALVO_DEFINE_KIND(CountdownFocus);

// Decides which runner layers may touch. The result is that the runner meets gates and targets,
// while bullets meet targets only and so fly through doors and the finish line. Without a physics
// world nothing is set.
void SetRunnerLayers() {
    PhysicsWorld* world = FindPhysics();
    if (!world) return;
    const int layers[] = {kRunnerLayer, kRunnerBulletLayer, kRunnerGateLayer, kRunnerTargetLayer};
    // Turns off each pair of the four layers first, a layer with itself included, so bullets
    // ignore each other and targets do not touch their neighbours. This has to come before the
    // three pairs below are turned on, or it would wipe them out again.
    for (int a : layers)
        for (int b : layers) world->SetLayerCollision(a, b, false);
    world->SetLayerCollision(kRunnerLayer, kRunnerGateLayer, true);
    world->SetLayerCollision(kRunnerLayer, kRunnerTargetLayer, true);
    world->SetLayerCollision(kRunnerBulletLayer, kRunnerTargetLayer, true);
}

// Builds scenery only: no colliders are added here, so neither the road nor the posts hold
// anything up or block anything. The runner stays at its height because its body has gravity
// turned off.
void BuildRoad(Scene& scene) {
    Entity& road = scene.CreateEntity("Road");
    // The meshes are centred on their entity, so the road's entity stands at the middle of its
    // length: -60 + 800 = 740.
    road.SetLocalPosition({0.0f, 0.0f, kRoadStart + kRoadLength * 0.5f});
    // The wide green ground has its top at y -0.15 and the road's surface its top at y 0. The gap
    // keeps the two faces from flickering through each other, and y 0 is the level that everything
    // on the track stands on.
    AddMesh(road, MeshKind::Box, {0.62f, 0.84f, 0.58f, 1.0f}, {400.0f, 0.2f, kRoadLength},
            {0.0f, -0.25f, 0.0f});
    AddMesh(road, MeshKind::Box, {0.93f, 0.91f, 0.86f, 1.0f}, {kRoadHalfWidth * 2.0f, 0.2f, kRoadLength},
            {0.0f, -0.1f, 0.0f});
    // Each kerb is 0.8 wide and centred 0.4 outside the road's edge, so its inner face lies
    // exactly at x 17 or -17 and takes nothing from the road.
    for (float side : {-1.0f, 1.0f})
        AddMesh(road, MeshKind::Box, {0.55f, 0.72f, 0.95f, 1.0f}, {0.8f, 0.5f, kRoadLength},
                {side * (kRoadHalfWidth + 0.4f), 0.0f, 0.0f});
    // Posts along both edges give the run its sense of speed.
    Entity& posts = scene.CreateEntity("Posts");
    // The loop stops before the road's end: 67 pairs stand from z -60 to 1524, 24 apart. The even
    // spacing is what makes the speed readable.
    for (float z = kRoadStart; z < kRoadStart + kRoadLength; z += 24.0f)
        for (float side : {-1.0f, 1.0f}) {
            Entity& post = scene.CreateEntity("Post", &posts);
            post.SetLocalPosition({side * (kRoadHalfWidth + 3.5f), 0.0f, z});
            AddMesh(post, MeshKind::Cylinder, {0.55f, 0.4f, 0.28f, 1.0f}, {0.6f, 2.4f, 0.6f},
                    {0.0f, 1.2f, 0.0f});
            AddMesh(post, MeshKind::Sphere, {0.3f, 0.68f, 0.36f, 1.0f}, {2.8f, 3.0f, 2.8f},
                    {0.0f, 3.6f, 0.0f});
        }
}

// The runner: a figure with its row of pistol slots in front of it.
Player& BuildRunner(Scene& scene) {
    Entity& e = scene.CreateEntity("Player");
    // The body has no gravity and cannot be turned by contacts, so its height and heading change
    // only through code.
    auto& body = e.AddComponent<RigidBody>();
    body.useGravity = false;
    body.freezeRotation = true;
    // The box is 3.4 tall with its centre at 1.7, so its foot is at y 0. It is not made a trigger;
    // the doors, obstacles, enemies and finish line it meets are triggers, so they report a touch
    // without pushing the runner back.
    auto& box = e.AddComponent<BoxCollider>();
    box.size = {2.2f, 3.4f, 1.6f};
    box.center = {0.0f, 1.7f, 0.0f};
    box.layer = kRunnerLayer;
    Entity& figure = scene.CreateEntity("Figure", &e);
    AddMesh(figure, MeshKind::Capsule, {0.2f, 0.5f, 0.95f, 1.0f}, {1.3f, 2.3f, 1.0f}, {0.0f, 1.6f, 0.0f},
            0.2f);
    AddMesh(figure, MeshKind::Sphere, {1.0f, 0.83f, 0.68f, 1.0f}, {1.1f, 1.1f, 1.1f}, {0.0f, 3.3f, 0.0f});
    AddMesh(figure, MeshKind::Box, {0.15f, 0.2f, 0.35f, 1.0f}, {1.25f, 0.35f, 0.3f}, {0.0f, 3.55f, -0.45f});
    // The bob moves the child figure alone. The collider and the pistols hang on the parent, so
    // the steps do not shake the aim or the hit box.
    auto& bob = figure.AddComponent<TweenAnimation>();
    bob.kind = TweenAnimation::Kind::LocalMove;
    bob.to = {0.0f, 0.25f, 0.0f};
    bob.duration = 0.22f;
    bob.ease = Ease::InOutSine;

    auto& player = e.AddComponent<Player>();
    Entity& row = scene.CreateEntity("Pistols", &e);
    row.SetLocalPosition({0.0f, 1.8f, 1.2f});
    player.pistols_parent = row;
    // Places for twelve pistols as sideways and forward offsets: five in the first rank, four in
    // the second and three in the third. Within a rank they go from the middle outwards, left
    // before right, so a list filled in order stays roughly balanced.
    const glm::vec2 slots[] = {{0.0f, 0.6f},  {-1.1f, 0.6f},  {1.1f, 0.6f},  {-2.2f, 0.6f},
                               {2.2f, 0.6f},  {-0.55f, 1.8f}, {0.55f, 1.8f}, {-1.65f, 1.8f},
                               {1.65f, 1.8f}, {0.0f, 3.0f},   {-1.1f, 3.0f}, {1.1f, 3.0f}};
    for (size_t i = 0; i < std::size(slots); ++i) {
        Entity& slot = scene.CreateEntity("Slot" + std::to_string(i), &row);
        // The second number of a slot is a distance ahead, so it goes to z and not to y.
        slot.SetLocalPosition({slots[i].x, 0.0f, slots[i].y});
        player.pistols.push_back(slot);
    }
    // These are template names, not pistols. The position in the list is the skin number, and
    // RegisterRunnerTemplates registers the same names, so both must run over the same kSkinCount.
    for (int skin = 0; skin < kSkinCount; ++skin) player.weapons.push_back(PistolTemplate(skin));
    return player;
}

// The finish line and the numbered car waiting beyond it.
Car& BuildFinish(Scene& scene) {
    // The whole finish is built around the origin. TrackEnd moves this root once the track's
    // length is known, so every place below is relative to the line.
    Entity& root = scene.CreateEntity("Finish");
    Entity& line = scene.CreateEntity("FinishLine", &root);
    line.SetTag("finish");
    // Seventeen tiles of width 2 have their centres at x -16 to 16 and so cover exactly the road's
    // 34. Even ones are white, which makes both outer tiles white.
    for (int i = 0; i < 17; ++i)
        AddMesh(line, MeshKind::Box, i % 2 ? glm::vec4(0.1f, 0.1f, 0.12f, 1.0f) : glm::vec4(1.0f),
                {2.0f, 0.08f, 2.0f}, {-16.0f + 2.0f * i, 0.02f, 0.0f});
    // The sensor is 40 wide against the road's 34, so a runner hugging an edge cannot pass beside
    // it. It lies on the gate layer, which keeps bullets from setting it off.
    auto& sensor = line.AddComponent<BoxCollider>();
    sensor.isTrigger = true;
    sensor.size = {40.0f, 8.0f, 1.0f};
    sensor.center = {0.0f, 4.0f, 0.0f};
    sensor.layer = kRunnerGateLayer;

    Entity& carEntity = scene.CreateEntity("Car", &root);
    carEntity.SetLocalPosition({0.0f, 0.0f, 34.0f});
    carEntity.SetTag("car");
    // On the target layer the car can be touched by bullets and by the runner alike. The box
    // reaches 4.75 to each side of the car's centre along z, so its near face starts 29.25 beyond
    // the line.
    auto& collider = carEntity.AddComponent<BoxCollider>();
    collider.isTrigger = true;
    collider.size = {6.0f, 4.0f, 9.5f};
    collider.center = {0.0f, 2.0f, 0.0f};
    collider.layer = kRunnerTargetLayer;
    auto& car = carEntity.AddComponent<Car>();
    car.speed = 9.0f;
    // The visible car hangs on its own child, so the animator's clips can tilt, shrink or hide it
    // while the collider, the number, the banknotes and the flash stay as they are.
    Entity& model = scene.CreateEntity("Model", &carEntity);
    AddMesh(model, MeshKind::Box, {0.98f, 0.72f, 0.12f, 1.0f}, {5.2f, 1.6f, 8.6f}, {0.0f, 1.5f, 0.0f}, 0.6f);
    AddMesh(model, MeshKind::Box, {0.5f, 0.75f, 0.95f, 0.9f}, {4.4f, 1.5f, 4.2f}, {0.0f, 3.0f, -0.4f}, 0.9f);
    for (float x : {-2.5f, 2.5f})
        for (float z : {-2.8f, 2.8f}) {
            Entity& wheel = scene.CreateEntity("Wheel", &model);
            wheel.SetLocalPosition({x, 0.8f, z});
            // A cylinder's axis is y, so a quarter turn about z lays it across the car like an
            // axle. With a diameter of 1.6 and its centre at 0.8 the wheel just touches the road.
            wheel.SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
            AddMesh(wheel, MeshKind::Cylinder, {0.12f, 0.12f, 0.14f, 1.0f}, {1.6f, 0.7f, 1.6f});
        }
    // The parts that come off over the last hits, the last of them first.
    struct PartLook {
        const char* name;
        glm::vec3 at, size;
        glm::vec4 colour;
    };
    const PartLook parts[] = {
        {"FrontBumper", {0.0f, 1.0f, 4.5f}, {5.0f, 0.6f, 0.5f}, {0.8f, 0.8f, 0.85f, 1.0f}},
        {"RearBumper", {0.0f, 1.0f, -4.5f}, {5.0f, 0.6f, 0.5f}, {0.8f, 0.8f, 0.85f, 1.0f}},
        {"Hood", {0.0f, 2.35f, 3.0f}, {4.6f, 0.2f, 2.4f}, {0.95f, 0.62f, 0.1f, 1.0f}},
        {"Trunk", {0.0f, 2.35f, -3.4f}, {4.6f, 0.2f, 1.6f}, {0.95f, 0.62f, 0.1f, 1.0f}},
        {"LeftDoor", {-2.65f, 1.6f, -0.2f}, {0.2f, 1.3f, 3.0f}, {0.95f, 0.62f, 0.1f, 1.0f}},
        {"RightDoor", {2.65f, 1.6f, -0.2f}, {0.2f, 1.3f, 3.0f}, {0.95f, 0.62f, 0.1f, 1.0f}},
        {"Spoiler", {0.0f, 2.9f, -4.2f}, {5.0f, 0.2f, 0.8f}, {0.15f, 0.15f, 0.18f, 1.0f}},
        {"Siren", {0.0f, 3.95f, -0.4f}, {1.2f, 0.4f, 0.6f}, {0.95f, 0.2f, 0.2f, 1.0f}},
    };
    // The bodies are stored in the order of the table above, and that order decides which part
    // belongs to which hit. Keep it when adding a part.
    for (const PartLook& p : parts) {
        Entity& part = scene.CreateEntity(p.name, &model);
        part.SetLocalPosition(p.at);
        AddMesh(part, MeshKind::Box, p.colour, p.size, glm::vec3(0.0f), 0.5f);
        // Out of the physics world until a hit tears it off.
        auto& rb = part.AddComponent<RigidBody>();
        rb.isKinematic = true;
        rb.mass = 8.0f;
        rb.SetEnabled(false);
        car.car_parts.push_back(rb);
    }
    // Twelve hidden banknotes are spread over x -2 to 1.85 above the car. They hang on the car and
    // not on "Model", because the explosion switches "Model" off and would hide them with it.
    // Their bodies rest disabled, as those of the parts do.
    for (int i = 0; i < 12; ++i) {
        Entity& note = scene.CreateEntity("Banknote", &carEntity);
        note.SetLocalPosition({-2.0f + 0.35f * i, 2.5f, 0.0f});
        AddMesh(note, MeshKind::Box, {0.3f, 0.75f, 0.38f, 1.0f}, {1.2f, 0.05f, 0.6f});
        auto& rb = note.AddComponent<RigidBody>();
        rb.isKinematic = true;
        rb.mass = 2.0f;
        rb.SetEnabled(false);
        car.money.push_back(rb);
        note.SetActive(false);
    }
    // A unit sphere kept switched off until the "explosion" clip grows it. It is unlit so that it
    // looks like a burst of light from every side, and it too stays outside "Model".
    Entity& flash = scene.CreateEntity("Flash", &carEntity);
    flash.SetLocalPosition({0.0f, 2.0f, 0.0f});
    AddMesh(flash, MeshKind::Sphere, {1.0f, 0.6f, 0.15f, 0.85f}, glm::vec3(1.0f)).material.unlit = true;
    flash.SetActive(false);

    // The text starts empty and the Car component gets the label to fill. At 0.03 world units per
    // pixel the font of 190 stands about 5.7 units high, so it can be read from the far camera.
    Entity& number = scene.CreateEntity("Number", &carEntity);
    number.SetLocalPosition({0.0f, 6.4f, -1.0f});
    Label& label = world::AddWorldLabel(number, "", 190.0f, {300.0f, 250.0f});
    label.worldUnitsPerPixel = 0.03f;
    label.color = {1.0f, 0.95f, 0.4f, 1.0f};
    car.text = label;

    auto& animator = carEntity.AddComponent<Animator>();
    // The clips find their entities by name, so "Model" and "Flash" must keep the names given
    // above. A missing one makes that part of the clip do nothing. This clip tilts the car by 6
    // degrees and back, half a second in all.
    animator.clips["escape"] = [](Entity& e) {
        if (Entity* m = e.Find("Model"))
            Tweens().LocalRotate(*m, {-6.0f, 0.0f, 0.0f}, 0.25f).SetLoops(2, LoopType::Yoyo);
    };
    // The car vanishes at once behind the flash, which is reset to scale 1 before it grows to 14
    // in 0.45 seconds. The fade starts at 0.2 and ends at 0.8 seconds, so the flash is still
    // thinning out after it has stopped growing.
    animator.clips["explosion"] = [](Entity& e) {
        if (Entity* m = e.Find("Model")) m->SetActive(false);
        if (Entity* f = e.Find("Flash")) {
            f->SetActive(true);
            f->SetLocalScale(glm::vec3(1.0f));
            Tweens().Scale(*f, 14.0f, 0.45f).SetEase(Ease::OutQuad);
            Tweens().Fade(*f, 0.0f, 0.6f).SetDelay(0.2f);
        }
    };
    animator.clips["lost"] = [](Entity& e) {
        if (Entity* m = e.Find("Model")) Tweens().Scale(*m, 0.0f, 0.6f).SetEase(Ease::InBack);
    };
    car.anim = animator;

    // The end point is a child of the root and not of the car, so it stays in place while the car
    // drives. It lies 130 beyond the line, 96 ahead of where the car starts.
    Entity& end = scene.CreateEntity("CarEnd", &root);
    end.SetLocalPosition({0.0f, 0.0f, 130.0f});
    car.pos = end;
    return car;
}

// Fills the table from which sounds are played by name. The names are keys and must match the
// callers letter for letter, "barrell" included; BuildMoneyFlourish, for one, asks for
// "collect_cube".
void BuildSoundTable(Scene& scene) {
    Entity& e = scene.CreateEntity("SoundManager");
    auto& sounds = e.AddComponent<SoundManager>();
    for (const char* name :
         {"barrell", "wall", "enemy", "car_explosion", "openskin", "click", "collect_cube"})
        sounds.sounds.push_back({name, 1.0f, SoundClip(name), 1.0f, nullptr});
}

// A dark rounded bar at the top of the screen with a label.
Label& TopBadge(Scene& scene, Entity& parent, const std::string& name, glm::vec2 anchor, glm::vec2 offset,
                glm::vec2 size, float fontSize) {
    // The corner radius is half the height, which makes the ends full half circles. The badge
    // takes no presses, so it cannot swallow one meant for what lies under it.
    Entity& badge = ui::Box(scene, parent, name, anchor, offset, size);
    ui::AddImage(badge, {0.1f, 0.12f, 0.18f, 0.6f}, Image::Shape::Rounded, size.y * 0.5f).raycastTarget =
        false;
    Entity& label = ui::Fill(scene, badge, "Text");
    return ui::AddLabel(label, "", fontSize, ui::kWhite);
}

// Used for the top bar and again for the shop, each with a label of its own. The caller keeps the
// returned label and has to update it; the "0" is only what shows until then.
Label& CoinBadge(Scene& scene, Entity& parent, glm::vec2 offset) {
    Entity& badge = ui::Box(scene, parent, "Coins", {1.0f, 1.0f}, offset, {280.0f, 96.0f});
    ui::AddImage(badge, {0.1f, 0.12f, 0.18f, 0.6f}, Image::Shape::Rounded, 48.0f).raycastTarget = false;
    Entity& icon = ui::Box(scene, badge, "Icon", {0.0f, 0.5f}, {50.0f, 0.0f}, {70.0f, 70.0f});
    ui::AddImage(icon, ui::kGold, Image::Shape::Circle).raycastTarget = false;
    Entity& label = ui::Box(scene, badge, "Text", {0.5f, 0.5f}, {30.0f, 0.0f}, {200.0f, 90.0f});
    return ui::AddLabel(label, "0", 56.0f, ui::kWhite);
}

// Builds the common part of the win and lose screens and hands it back switched off. The dimmed
// backdrop still takes presses, unlike the badges, so nothing beneath an open panel can be pushed.
// Callers look up the inner box by the name "Panel".
Entity& EndPanel(Scene& scene, Entity& canvas, const std::string& name, const char* title, glm::vec4 colour) {
    Entity& screen = ui::Fill(scene, canvas, name);
    ui::AddImage(screen, ui::kDim, Image::Shape::Rect);
    Entity& panel = ui::Box(scene, screen, "Panel", {0.5f, 0.58f}, {0.0f, 0.0f}, {880.0f, 640.0f});
    ui::AddImage(panel, ui::kPanel, Image::Shape::Rounded, 56.0f);
    Entity& heading = ui::Box(scene, panel, "Title", {0.5f, 0.74f}, {0.0f, 0.0f}, {800.0f, 170.0f});
    ui::AddLabel(heading, title, 130.0f, colour);
    screen.SetActive(false);
    return screen;
}

// Builds the shop with one card per skin. The lists activebackground and players are filled in
// skin order, so the skin number is the index into both, and the buttons pass that same number on.
void BuildShop(Scene& scene, Entity& canvas, UiManager& ui) {
    Entity& shop = ui::Fill(scene, canvas, "Shop");
    ui::AddImage(shop, {0.12f, 0.16f, 0.3f, 1.0f}, Image::Shape::Rect);
    auto& skins = shop.AddComponent<manageskin>();
    ui.select_weapons = shop;
    Entity& title = ui::Box(scene, shop, "Title", {0.5f, 1.0f}, {-90.0f, -150.0f}, {620.0f, 140.0f});
    ui::AddLabel(title, text::kShopTitle, 96.0f, ui::kWhite);
    skins.coincorner = CoinBadge(scene, shop, {-170.0f, -150.0f});
    for (int s = 0; s < kSkinCount; ++s) {
        // Two columns and as many rows as needed: even skins go left, odd ones right, and the
        // whole-number s / 2 gives the row. Skin 3 lands at x 245 and y 430 - 420 = 10.
        glm::vec2 at{s % 2 ? 245.0f : -245.0f, 430.0f - 420.0f * static_cast<float>(s / 2)};
        // The highlight frames the card, with a strip above it for the "in use" tab, which so
        // never hides under the card.
        Entity& highlight = ui::Box(scene, shop, "Highlight" + std::to_string(s), {0.5f, 0.5f},
                                    at + glm::vec2(0.0f, 17.5f), {480.0f, 425.0f});
        ui::AddImage(highlight, ui::kGold, Image::Shape::Rounded, 44.0f).raycastTarget = false;
        // The highlight reaches 15 past the card at the sides and the bottom but 50 at the top.
        // The tab, 44 high and centred 25 below the upper edge, fits into that strip with 3 to
        // spare on each side.
        Entity& tag = ui::Box(scene, highlight, "InUse", {0.5f, 1.0f}, {0.0f, -25.0f}, {200.0f, 44.0f});
        ui::AddImage(tag, {0.85f, 0.45f, 0.05f, 1.0f}, Image::Shape::Rounded, 22.0f).raycastTarget = false;
        Entity& tagText = ui::Fill(scene, tag, "Text");
        ui::AddLabel(tagText, text::kInUse, 34.0f);
        highlight.SetActive(false);
        skins.activebackground.push_back(highlight);

        Entity& card = ui::Box(scene, shop, "Card" + std::to_string(s), {0.5f, 0.5f}, at, {450.0f, 360.0f});
        ui::AddImage(card, {0.93f, 0.95f, 1.0f, 1.0f}, Image::Shape::Rounded, 36.0f).raycastTarget = false;
        // The pistol stands above its name: its grip ends where the name begins.
        Entity& preview = ui::Box(scene, card, "Preview", {0.5f, 0.7f}, {-20.0f, 0.0f}, {300.0f, 160.0f});
        preview.SetLocalScale(glm::vec3(0.85f));
        DrawPistolIcon(scene, preview, s);
        Entity& name = ui::Box(scene, card, "Name", {0.5f, 0.36f}, {0.0f, 0.0f}, {400.0f, 70.0f});
        ui::AddLabel(name, text::kSkinNames[static_cast<size_t>(s)], 50.0f, ui::kInk);
        // The handlers copy this pointer and the skin number instead of referring to the loop's
        // variables, which are gone by the time a button is pressed. The component sits on the
        // shop that also holds the buttons.
        manageskin* shopPtr = &skins;
        Button& select =
            ui::MakeButton(scene, card, "Owned", text::kSelect, {0.5f, 0.16f}, {0.0f, 0.0f}, {300.0f, 92.0f},
                           ui::kGreen, [shopPtr, s] { shopPtr->selectSkin(s); });
        Button& buy = ui::MakeButton(scene, card, "Sale", "", {0.5f, 0.16f}, {22.0f, 0.0f}, {300.0f, 92.0f},
                                     ui::kGold, [shopPtr, s] { shopPtr->btn_buy(s); });
        Entity& coin = ui::Box(scene, buy.GetEntity(), "Coin", {0.0f, 0.5f}, {44.0f, 0.0f}, {50.0f, 50.0f});
        ui::AddImage(coin, {1.0f, 0.92f, 0.5f, 1.0f}, Image::Shape::Circle).raycastTarget = false;
        // The select and the sale button share one place on the card, so only one of them may be
        // active. At first the first skin counts as owned and the others are for sale.
        select.GetEntity().SetActive(s == 0);
        buy.GetEntity().SetActive(s != 0);
        skins.players.push_back(card);
    }
    skins.price.assign(kPrices.begin(), kPrices.end());
    Entity& notice = ui::Box(scene, shop, "ShortOfCoins", {0.5f, 0.5f}, {0.0f, -672.0f}, {520.0f, 96.0f});
    ui::AddImage(notice, {0.85f, 0.2f, 0.18f, 0.95f}, Image::Shape::Rounded, 55.0f).raycastTarget = false;
    ui::AddLabel(ui::Fill(scene, notice, "Text"), text::kShortOfCoins, 60.0f, ui::kWhite);
    skins.shortOfCoins = notice;
    manageskin* shopPtr = &skins;
    ui::MakeButton(scene, shop, "Back", text::kBack, {0.27f, 0.075f}, {0.0f, 0.0f}, {420.0f, 150.0f},
                   ui::kBlue, [shopPtr] { shopPtr->getback(); });
    ui::MakeButton(scene, shop, "RewardCoins", text::kRewardCoins, {0.73f, 0.075f}, {0.0f, 0.0f},
                   {420.0f, 150.0f}, ui::kGreen, [shopPtr] { shopPtr->btn_reward_coins(); });
    // Back leaves the shop as its own back button does, not the run.
    shop.AddComponent<BackHandler>().onBack = [shopPtr] { shopPtr->getback(); };
    shop.SetActive(false);
}

// Builds the canvas in drawing order: top bar, running display, start panel, win, lose and shop.
// Later children cover earlier ones, so moving a block changes what hides what. UiManager receives
// a reference to each piece it has to fill or switch.
void BuildRunnerScreen(Scene& scene) {
    Entity& canvas = ui::MakeCanvas(scene, "Canvas");
    auto& ui = canvas.AddComponent<UiManager>();
    UiManager* uiPtr = &ui;
    ui.money_anim = kMoneyFlourishTemplate;

    // The level and the coins stay in sight from the start panel on; the panels draw over them.
    Entity& top = ui::Fill(scene, canvas, "TopBar");
    ui.level_nbr_txt = TopBadge(scene, top, "Level", {0.5f, 1.0f}, {0.0f, -110.0f}, {360.0f, 100.0f}, 60.0f);
    // This offset and kCoinIcon belong together. The icon's centre is 170 + 140 - 50 = 260 from
    // the right edge and 110 below the top, and that is where the flying coins land. Move the
    // badge and the constant has to follow.
    ui.txt_mmoney = CoinBadge(scene, top, {-170.0f, -110.0f});
    Entity& ingame = ui::Fill(scene, canvas, "InGame");
    ui.ingame = ingame;
    // The count, top left: a pistol drawn beside the number.
    Entity& count = ui::Box(scene, ingame, "Count", {0.0f, 1.0f}, {190.0f, -110.0f}, {320.0f, 110.0f});
    ui::AddImage(count, {0.2f, 0.5f, 0.95f, 0.92f}, Image::Shape::Rounded, 55.0f).raycastTarget = false;
    Entity& icon = ui::Box(scene, count, "Icon", {0.0f, 0.5f}, {62.0f, 0.0f}, {130.0f, 80.0f});
    icon.SetLocalScale(glm::vec3(0.42f));
    // The pistol of the skin in use (the first one while none is stored, or a stored one is off).
    int skin = scene.GetEngine().Prefs().GetInt(runner_keys::kActiveSkin, 0);
    DrawPistolIcon(scene, icon, skin >= 0 && skin < kSkinCount ? skin : 0);
    Entity& countText = ui::Box(scene, count, "Text", {0.5f, 0.5f}, {45.0f, 0.0f}, {220.0f, 100.0f});
    ui.counter = ui::AddLabel(countText, "1", ui.counter_font_size, ui::kWhite);
    // The count must stay on one line however long it gets. The width given to UiManager is 210, a
    // little under the label's own 220.
    ui.counter->wrap = false;
    ui.counter_width = 210.0f;
    ingame.SetActive(false);
    auto& focus = canvas.AddComponent<CountdownFocus>();
    focus.badge = count;
    // The search includes inactive entities. It can only succeed because BuildRunnerScene creates
    // the runner before this screen.
    if (Player* player = scene.FindComponent<Player>(true)) focus.player = *player;

    Entity& swipe = ui::Fill(scene, canvas, "Swipe");
    ui.swipe = swipe;
    Entity& start = ui::Fill(scene, swipe, "StartButton");
    // Fully transparent, but still an image that takes presses: it turns the whole screen into the
    // start button without covering the view.
    ui::AddImage(start, {0.0f, 0.0f, 0.0f, 0.0f}, Image::Shape::Rect);
    // The run starts as the finger lands, so a press that goes on to drag steers at once; a tap
    // starts it too.
    auto& startButton = start.AddComponent<Button>();
    startButton.passPressToGame = true;
    startButton.onPress.push_back([uiPtr] { uiPtr->hide_swipe_panel(); });
    startButton.AddListener([uiPtr] { uiPtr->hide_swipe_panel(); });
    Entity& hint = ui::Box(scene, swipe, "Hint", {0.5f, 0.3f}, {0.0f, 0.0f}, {900.0f, 120.0f});
    ui::AddLabel(hint, text::kStartHint, 72.0f, ui::kInk);
    Entity& tap = ui::Box(scene, swipe, "Tap", {0.5f, 0.245f}, {0.0f, 0.0f}, {700.0f, 90.0f});
    ui::AddLabel(tap, text::kStartTap, 54.0f, {0.3f, 0.34f, 0.42f, 1.0f});
    Entity& track = ui::Box(scene, swipe, "Track", {0.5f, 0.36f}, {0.0f, 0.0f}, {520.0f, 16.0f});
    ui::AddImage(track, {0.13f, 0.15f, 0.2f, 0.3f}, Image::Shape::Rounded, 8.0f).raycastTarget = false;
    Entity& finger = ui::Box(scene, swipe, "Finger", {0.5f, 0.36f}, {-230.0f, 0.0f}, {90.0f, 90.0f});
    ui::AddImage(finger, {1.0f, 1.0f, 1.0f, 0.95f}, Image::Shape::Circle).raycastTarget = false;
    // The finger is anchored to the middle, so it slides from 230 left to 230 right of it, along
    // the 520 wide track drawn beneath.
    auto& slide = finger.AddComponent<TweenAnimation>();
    slide.kind = TweenAnimation::Kind::LocalMoveX;
    slide.to = {230.0f, 0.0f, 0.0f};
    slide.duration = 0.9f;
    slide.ease = Ease::InOutSine;
    // Created after the full-screen start button and so lying above it, which lets a press here
    // open the shop instead of starting the run.
    ui::MakeButton(scene, swipe, "ShopButton", text::kShopButton, {0.5f, 0.1f}, {0.0f, 0.0f},
                   {420.0f, 150.0f}, ui::kBlue, [uiPtr] { uiPtr->btn_weapons(); });

    Entity& win = EndPanel(scene, canvas, "WinPanel", text::kWinTitle, ui::kGold);
    ui.winpanel = win;
    // EndPanel has just created "Panel", so the lookup is used without a check; renaming it there
    // would break this line. The text goes inside the panel, while the buttons below are anchored
    // to the whole screen.
    Entity& level =
        ui::Box(scene, *win.Find("Panel"), "Level", {0.5f, 0.46f}, {0.0f, 0.0f}, {600.0f, 100.0f});
    ui.level_nbr_win_panel = ui::AddLabel(level, "", 64.0f, ui::kWhite);
    Entity& winCoins =
        ui::Box(scene, *win.Find("Panel"), "Coins", {0.5f, 0.24f}, {0.0f, 0.0f}, {700.0f, 90.0f});
    ui.win_coins_txt = ui::AddLabel(winCoins, "", 58.0f, ui::kGold);
    ui::MakeButton(scene, win, "NextButton", text::kNext, {0.5f, 0.26f}, {0.0f, 0.0f}, {560.0f, 170.0f},
                   ui::kGreen, [uiPtr] { uiPtr->btn_next(); });
    ui::MakeButton(scene, win, "RetryButton", text::kRetry, {0.5f, 0.15f}, {0.0f, 0.0f}, {380.0f, 120.0f},
                   ui::kBlue, [uiPtr] { uiPtr->btn_retry(); });
    Entity& lose = EndPanel(scene, canvas, "LosePanel", text::kLoseTitle, ui::kRed);
    ui.losepanel = lose;
    Entity& reason =
        ui::Box(scene, *lose.Find("Panel"), "Reason", {0.5f, 0.46f}, {0.0f, 0.0f}, {800.0f, 90.0f});
    ui.lose_reason_txt = ui::AddLabel(reason, "", 60.0f, ui::kWhite);
    Entity& loseCoins =
        ui::Box(scene, *lose.Find("Panel"), "Coins", {0.5f, 0.24f}, {0.0f, 0.0f}, {700.0f, 90.0f});
    ui.lose_coins_txt = ui::AddLabel(loseCoins, "", 58.0f, ui::kGold);
    ui::MakeButton(scene, lose, "RetryButton", text::kRetry, {0.5f, 0.26f}, {0.0f, 0.0f}, {560.0f, 170.0f},
                   ui::kGreen, [uiPtr] { uiPtr->btn_retry(); });

    BuildShop(scene, canvas, ui);
}

// Seconds of running over which a new player's first track holds only gentle modules.
constexpr float kGentleSeconds = 15.0f;

// Hands the generator names of templates and facts about them, not built pieces.
// RegisterRunnerTemplates must have registered the same track, since the names are made from the
// positions in track.modules.
void BuildGenerator(Scene& scene, const RunnerTrackData& track, const Player& player) {
    Entity& e = scene.CreateEntity("GameController_w");
    auto& generator = e.AddComponent<GameController_w>();
    generator.start_module = {kRunnerStartTemplate};
    generator.devil = {kRunnerDevilTemplate};
    // The three lists run in parallel: entry i of each describes module i. A module whose
    // gentle_rows equals its row_counts is gentle from end to end, so a push left out here would
    // pair modules with the wrong numbers.
    for (size_t i = 0; i < track.modules.size(); ++i) {
        generator.modules.push_back({RunnerModuleTemplate(i)});
        generator.gentle_rows.push_back(GentleRows(track.modules[i]));
        generator.row_counts.push_back(static_cast<int>(track.modules[i].rows.size()));
    }
    generator.distance = 40;
    generator.increase = 26;
    // The runner starts at z 0 and keeps its speed.
    generator.gentle_until = static_cast<int>(player.speed_player * kGentleSeconds);
    generator.mat = {{{0.55f, 0.78f, 0.98f, 1.0f}, {0.93f, 0.96f, 1.0f, 1.0f}},
                     {{0.98f, 0.7f, 0.55f, 1.0f}, {1.0f, 0.93f, 0.85f, 1.0f}},
                     {{0.62f, 0.55f, 0.95f, 1.0f}, {0.92f, 0.9f, 1.0f, 1.0f}},
                     {{0.45f, 0.85f, 0.8f, 1.0f}, {0.9f, 1.0f, 0.96f, 1.0f}}};
}

}  // namespace

// Puts the scene together in an order the parts rely on: data and templates first, then layers,
// managers, runner and finish, and last the screen and the generator, which both need the runner.
void BuildRunnerScene(Scene& scene) {
    // A malformed piece throws a RunnerDataError here, before any entity of the scene has been
    // made. The track is local to this function; the templates keep their own copies.
    RunnerTrackData track = LoadRunnerTrack();
    Engine& engine = scene.GetEngine();
    RegisterRunnerTemplates(engine, track, kCoinIcon);
    SetRunnerLayers();

    Entity& sky = scene.CreateEntity("Sky");
    sky.AddComponent<Sky>();
    Entity& light = scene.CreateEntity("Directional Light");
    light.SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
    light.AddComponent<DirectionalLight>();

    // The progress keeper and the sound table come first: everything else reads them.
    Entity& manager = scene.CreateEntity("GameManager");
    manager.AddComponent<GameManager>();
    BuildSoundTable(scene);

    BuildRoad(scene);
    BuildBullets(scene);
    Player& player = BuildRunner(scene);
    player.car_final = BuildFinish(scene);

    Entity& camera = scene.CreateEntity("Main Camera");
    camera.SetTag("MainCamera");
    // High behind the runner, which sits in the lower third: most of the screen shows what comes.
    camera.SetLocalPosition({0.0f, 24.0f, -28.0f});
    // Looking down by 30 degrees from a height of 24, the middle of the view meets the road about
    // 41.6 ahead of the camera, near z 14 at the start.
    camera.SetLocalEulerAngles({30.0f, 0.0f, 0.0f});
    camera.AddComponent<Camera>().fieldOfView = 68.0f;
    auto& follow = camera.AddComponent<CamFollow>();
    follow.target = player.GetEntity();
    follow.speed = 6.0f;

    BuildRunnerScreen(scene);
    BuildGenerator(scene, track, player);
    // Added after the generator, so its first frame places the finish behind the built track.
    scene.Find("Finish")->AddComponent<TrackEnd>();

    // A game scene: the Back key leads to the menu.
    Entity& routing = scene.CreateEntity("SceneRouting");
    routing.AddComponent<GameScene>();
    BackToMenu& leave = BuildLeaveRouting(scene, routing);
    // So does the 菜单 button, under the count at the top left, over every panel but the shop,
    // which has its own way back.
    if (UiManager* screen = scene.FindComponent<UiManager>(true)) {
        BuildMenuButton(scene, screen->GetEntity(), leave, text::kMenu, kMenuDrop);
        // The menu button has just become the canvas's last child and would draw over the shop.
        // Moving the shop behind it in the list puts the shop on top again.
        if (Entity* shop = screen->select_weapons.Get()) shop->SetAsLastSibling();
    }
}

}  // namespace salvo
