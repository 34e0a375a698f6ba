// The frame of every level scene: the controllers of the level flow, the camera, light and sky,
// and the canvases the HUD switches between.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "core/game_controller.h"
#include "core/main_controller.h"
#include "core/sound_clips.h"
#include "core/sounds_controller.h"
#include "core/texts.h"
#include "core/ui_controller.h"
#include "frontend/back_to_menu.h"
#include "frontend/game_scene.h"
#include "gun/bullet_pool.h"
#include "gun/effects_controller.h"
#include "gun/evolution_controller.h"
#include "gun/gun_movement.h"
#include "gun/gun_run_hint.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/maths.h"
#include "platform/path.h"
#include "platform/render.h"
#include "scenes/army_templates.h"
#include "scenes/evolution_screen.h"
#include "scenes/finale_builders.h"
#include "scenes/finale_sight.h"
#include "scenes/front_scenes.h"
#include "scenes/game_scenes.h"
#include "scenes/gun_templates.h"
#include "scenes/level_data.h"
#include "scenes/reward_offers.h"
#include "scenes/scenery_props.h"
#include "scenes/ui_builders.h"
#include "scenes/volley_templates.h"

namespace salvo {

SoundsController& BuildSounds(Scene& scene) {
    Entity& e = scene.CreateEntity("Sounds");
    e.AddComponent<SoundPlayer>();
    auto& sounds = e.AddComponent<SoundsController>();
    sounds.gateEnterPositive = SoundClip("gateEnterPositive");
    sounds.gateEnterNegative = SoundClip("gateEnterNegative");
    sounds.money = SoundClip("money");
    sounds.click = SoundClip("click");
    sounds.sniperShoot = SoundClip("sniperShoot");
    sounds.commandoShoot = SoundClip("commandoShoot");
    sounds.collision = SoundClip("collision");
    sounds.bulletCollection = SoundClip("bulletCollection");
    return sounds;
}

namespace {

void BuildWorldFrame(Scene& scene) {
    Entity& sky = scene.CreateEntity("Sky");
    sky.AddComponent<Sky>();
    Entity& light = scene.CreateEntity("Directional Light");
    light.SetLocalEulerAngles({50.0f, -30.0f, 0.0f});
    light.AddComponent<DirectionalLight>();
    Entity& camera = scene.CreateEntity("Main Camera");
    camera.SetTag("MainCamera");
    camera.SetLocalPosition({0.0f, 9.0f, -10.0f});
    camera.SetLocalEulerAngles({35.0f, 0.0f, 0.0f});
    camera.AddComponent<Camera>().fieldOfView = 60.0f;
}

// A full-screen end screen: a dimmed backdrop, a panel with a title and one button.
Entity& BuildEndScreen(Scene& scene, Entity& canvas, const std::string& name, const std::string& title,
                       glm::vec4 titleColor, const std::string& buttonText, std::function<void()> onClick) {
    Entity& screen = ui::Fill(scene, canvas, name);
    ui::AddImage(screen, ui::kDim, Image::Shape::Rect);
    Entity& panel = ui::Box(scene, screen, "Panel", {0.5f, 0.55f}, {0, 0}, {880, 700});
    ui::AddImage(panel, ui::kPanel, Image::Shape::Rounded, 56);
    Entity& heading = ui::Box(scene, panel, "Title", {0.5f, 0.78f}, {0, 0}, {800, 160});
    ui::AddLabel(heading, title, 110, titleColor);
    ui::MakeButton(scene, screen, "Button", buttonText, {0.5f, 0.22f}, {0, 0}, {560, 170}, ui::kGreen,
                   std::move(onClick));
    screen.SetActive(false);
    return screen;
}

// The army camera's downward look. The horizon then sits just under the HUD's strip, so only sky
// is behind the top pills and everything on the road shows below them, curves included.
constexpr float kArmyCameraPitch = 27.0f;

// The camera rides behind the army's head, turning with the track: it follows the head's position
// and heading, both smoothed, and looks down on the army from above and behind.
void AddArmyCamera(Scene& scene, Entity& head) {
    Entity& rig = scene.CreateEntity("Army Camera");
    auto& vc = rig.AddComponent<VirtualCamera>();
    vc.follow = head;
    // Low enough, and looking far enough ahead, that the next pair of gates shows below the HUD
    // while the whole army stays in the lower half.
    vc.followOffset = {0.0f, 9.0f, -12.5f};
    vc.followDamping = 0.35f;
    vc.fieldOfView = 60.0f;
    struct Smoothed {
        bool primed = false;
        float yaw = 0.0f;
        glm::vec3 position{0.0f};
    };
    auto smooth = std::make_shared<Smoothed>();
    vc.finalStage = [smooth](VirtualCamera& cam, CameraState& state, float dt) {
        Entity* target = cam.follow.Get();
        if (!target) return;
        glm::vec3 forward = target->Forward();
        float yaw = Atan2(forward.x, forward.z);
        if (!smooth->primed) {
            smooth->yaw = yaw;
        } else {
            float turn = std::remainder(yaw - smooth->yaw, 6.2831853f);
            smooth->yaw += turn * (1.0f - Exp(-dt * 3.0f / 0.8f));
        }
        glm::quat heading = AngleAxis(smooth->yaw, glm::vec3(0, 1, 0));
        glm::vec3 wanted = target->Position() + heading * cam.followOffset;
        if (!smooth->primed || cam.followDamping <= 0.0f) {
            smooth->position = wanted;
        } else {
            float k = 1.0f - Exp(-dt * 3.0f / cam.followDamping);
            smooth->position = glm::mix(smooth->position, wanted, k);
        }
        smooth->primed = true;
        state.position = smooth->position;
        state.rotation = heading * EulerToQuat({kArmyCameraPitch, 0.0f, 0.0f});
    };
}

// Once the camera follows the gun (lower and closer than the army), it looks ahead along the road
// rather than down on it: the pitch eases from the army's to the gun's.
void FollowGunLower(VirtualCamera& camera, Entity& head) {
    auto armyStage = camera.finalStage;
    Ref<Entity> armyHead = head.Handle();
    auto pitch = std::make_shared<float>(kArmyCameraPitch);
    camera.finalStage = [armyStage, armyHead, pitch](VirtualCamera& cam, CameraState& state, float dt) {
        if (armyStage) armyStage(cam, state, dt);
        Entity* target = cam.follow.Get();
        if (!target || target == armyHead.Get()) return;
        *pitch += (13.0f - *pitch) * (1.0f - Exp(-dt * 4.0f));
        state.rotation = EulerToQuat({*pitch, QuatToEuler(state.rotation).y, 0.0f});
    };
}

// The first-time hint of the gun run, low on the HUD canvas, clear of the road ahead.
void AddGunRunHint(Scene& scene) {
    UIController* hud = scene.FindComponent<UIController>(true);
    auto* gun = scene.FindComponent<GunMovement>(true);
    if (!hud || !hud->canvas || !gun) return;
    Entity& hint = ui::Box(scene, *hud->canvas, "GunRunHint", {0.5f, 0.2f}, {0, 0}, {960, 130});
    ui::AddImage(hint, {0.1f, 0.12f, 0.18f, 0.7f}, Image::Shape::Rounded, 65).raycastTarget = false;
    ui::AddLabel(ui::Fill(scene, hint, "Text"), texts::kGunRunHint, 58, ui::kWhite);
    // Kept on an entity of its own: the hint itself is hidden until its moment.
    auto& component = scene.CreateEntity("GunRunHintKeeper").AddComponent<GunRunHint>();
    component.hint = hint;
    component.gun = *gun;
}

// What hides the view in the finale, for whoever aims there: what stands near it for good, and the
// props of the rows kept near it. Building parts are left to the physics, since they fall.
void AddFinaleSight(Scene& scene, const LevelData& level, std::vector<SightBox> keptProps) {
    auto& sight = scene.CreateEntity("Finale Sight").AddComponent<FinaleSight>();
    for (NamedSightBox& b : FixedSightBoxes(level, level.sniper->sightReach)) sight.blockers.push_back(b.box);
    sight.blockers.insert(sight.blockers.end(), keptProps.begin(), keptProps.end());
}

// The army half of a level with a file: the track and what stands along it, the army, the pool,
// the collection effects and the camera.
void BuildArmyLevel(Scene& scene) {
    int index = scene.BuildIndex();
    Engine& engine = scene.GetEngine();
    LevelData level = LevelForBuild(engine, index);
    if (level.isDefault)
        LogLine("level scene " + std::to_string(index) + " has no level file: playing the default level (" +
                DefaultLevelFilePath() + ")");
    if (Sky* sky = scene.FindComponent<Sky>()) {
        if (level.skyTop) sky->top = *level.skyTop;
        if (level.skyBottom) sky->bottom = *level.skyBottom;
    }
    RegisterArmyTemplates(engine, level.army.row);
    std::shared_ptr<const SplinePath> path = level.track.road;
    // The army's road ends at the finish line, where the gun's road begins.
    BuildTrack(scene, *path, level.track.width, std::min(path->Length(), level.finishAt + 1.0f), level.scenery);
    BuildTrackContent(scene, level, *path);
    // Rows of props leave the finale's view clear; the ones kept near it are known to its sight.
    PropsNearFinale finaleProps(level);
    BuildSceneryProps(scene, level.scenery, *path, &finaleProps);

    Entity& pool = scene.CreateEntity("BulletPool");
    auto& bulletPool = pool.AddComponent<BulletPool>();
    bulletPool.bulletPrefabs = {kBulletRowTemplate, kGunBulletTemplate, kSplitBulletTemplate};
    Entity& effects = scene.CreateEntity("EffectsController");
    effects.AddComponent<EffectsController>().moneyUiBundlePrefab = kMoneyUiBundleTemplate;

    // The head starts far enough along for its rows to stand behind it on the track.
    const LevelRowTemplate& row = level.army.row;
    float gap = std::max(level.army.moveSpeed / std::max(row.followSpeed, 0.1f), row.stoppingDist);
    float startAt = std::min(gap * static_cast<float>(level.army.l + 1) + 1.0f, level.finishAt * 0.5f);
    Entity& army = BuildArmy(scene, level.army, path, startAt);
    Entity* head = army.Find("Head");
    PlaceVolleyTargets(scene, level, *path, head);
    if (level.sniper) BuildSniperFinale(scene, level, *path);
    if (head) AddArmyCamera(scene, *head);

    // The gun's half, from the finish line on, and the evolution screen between the two.
    auto* camera = scene.FindComponent<VirtualCamera>();
    if (camera && head) FollowGunLower(*camera, *head);
    BuildGunHalf(scene, *level.gun, PoseAt(*path, {level.finishAt, 0.0f}).position, camera, level.scenery,
                 level.track.width * 0.5f, &finaleProps);
    if (level.sniper) AddFinaleSight(scene, level, std::move(finaleProps.kept));
    AddGunRunHint(scene);
    UIController* hud = scene.FindComponent<UIController>(true);
    auto* evolution = scene.FindComponent<EvolutionController>();
    if (hud && hud->gunEvolutionCanvas && evolution)
        BuildEvolutionScreen(scene, *hud->gunEvolutionCanvas, *evolution,
                             effects.GetComponent<EffectsController>());
}

}  // namespace

void BuildLevelScene(Scene& scene) {
    BuildWorldFrame(scene);

    Entity& manager = scene.CreateEntity("GameManager");
    manager.AddComponent<MainController>();
    auto& game = manager.AddComponent<GameController>();
    manager.AddComponent<GameScene>();
    BackToMenu& leave = BuildLeaveRouting(scene, manager);
    BuildSounds(scene);

    Entity& canvas = ui::MakeCanvas(scene, "Canvas");
    auto& hud = canvas.AddComponent<UIController>();
    hud.canvas = canvas;

    // The in-play HUD: mission number at the top, money at the top right.
    Entity& hudRoot = ui::Fill(scene, canvas, "HUD");
    hud.HUD = hudRoot;
    Entity& mission = ui::Box(scene, hudRoot, "MissionText", {0.5f, 1.0f}, {0, -76}, {300, 84});
    ui::AddImage(mission, {0.1f, 0.12f, 0.18f, 0.55f}, Image::Shape::Rounded, 42).raycastTarget = false;
    hud.missionText = &ui::AddLabel(mission, "", 56, ui::kWhite);
    Entity& moneyPanel = ui::Box(scene, hudRoot, "Money", {1.0f, 1.0f}, {-165, -76}, {270, 84});
    ui::AddImage(moneyPanel, {0.1f, 0.12f, 0.18f, 0.55f}, Image::Shape::Rounded, 42).raycastTarget = false;
    Entity& moneyIcon = ui::Box(scene, moneyPanel, "MoneyIcon", {0.0f, 0.5f}, {46, 0}, {62, 62});
    ui::AddImage(moneyIcon, ui::kGold, Image::Shape::Circle).raycastTarget = false;
    hud.moneyIcon = moneyIcon;
    hud.moneyCountIcon = moneyIcon;
    Entity& moneyText = ui::Box(scene, moneyPanel, "MoneyCountText", {0.5f, 0.5f}, {30, 0}, {200, 80});
    hud.moneyCountText = &ui::AddLabel(moneyText, "0", 50, ui::kWhite);

    // The start tutorial, until play begins.
    Entity& tutorial = ui::Box(scene, canvas, "GameStartTutorial", {0.5f, 0.28f}, {0, 0}, {900, 260});
    ui::AddLabel(tutorial, texts::kHoldAndDrag, 70, ui::kInk);
    hud.gameStartTutorial = tutorial;

    // Canvases of the later states; their content comes with the parts of the level that use them.
    Entity& evolution = ui::Fill(scene, canvas, "GunEvolutionCanvas");
    evolution.SetActive(false);
    hud.gunEvolutionCanvas = evolution;
    Entity& powerUp = ui::Fill(scene, canvas, "PowerUpCanvas");
    powerUp.SetActive(false);
    hud.powerUpCanvas = powerUp;

    GameController* flow = &game;
    hud.winCanvas = BuildEndScreen(scene, canvas, "WinCanvas", texts::kWin, ui::kGold, texts::kNextLevel,
                                   [flow] { flow->On_NextButtonClicked(); });
    hud.failCanvas = BuildEndScreen(scene, canvas, "FailCanvas", texts::kFail, ui::kRed, texts::kRetry,
                                    [flow] { flow->On_RetryButtonClicked(); });
    Entity& reason =
        ui::Box(scene, *hud.failCanvas->Find("Panel"), "Reason", {0.5f, 0.45f}, {0, 0}, {800, 200});
    hud.failReasonText = &ui::AddLabel(reason, "", 58, ui::kWhite);
    // The double-bullets offer on the reward canvas and the coin multiplier on the win screen.
    BuildRewardOffers(scene, hud, game);

    // The coin burst of a claimed reward: coins around the centre that fly to the money icon.
    Entity& fx = ui::Fill(scene, canvas, "MoneyFx");
    fx.SetActive(false);
    hud.moneyFxParent = fx;
    Entity& center = ui::Box(scene, fx, "Center", {0.5f, 0.5f}, {0, 0}, {10, 10});
    hud.centerParticleRect = center;
    for (int i = 0; i < 10; ++i) {
        float angle = static_cast<float>(i) / 10.0f * 6.2831853f;
        Entity& coin = ui::Box(scene, fx, "Coin" + std::to_string(i), {0.5f, 0.5f},
                               {Cos(angle) * 220.0f, Sin(angle) * 220.0f}, {70, 70});
        ui::AddImage(coin, ui::kGold, Image::Shape::Circle).raycastTarget = false;
        coin.SetActive(false);
        hud.moneyParticlesRect.push_back(coin);
    }

    BuildArmyLevel(scene);

    // Back to the menu, at the top left, through the whole level: over the finales, the
    // evolution screen and the end screens (the HUD around it comes and goes), under the
    // double-bullets offer, which is answered first.
    BuildMenuButton(scene, canvas, leave, texts::kBackToMenu);
    powerUp.SetAsLastSibling();
}

}  // namespace salvo
