/*
 * Turns pointer releases into shots and shots into kills until the finale ends. Each release
 * starts its own Shoot routine, and a hit enemy starts KillEnemy, which counts it, refreshes the
 * tally, and at set counts sends the second wave or ends the finale. These routines overlap and
 * share _killCounter, so a check made after a wait also sees the kills made during it.
 */
#include "finales/commando_player_shooting.h"

#include "army/bullets_controller.h"
#include "core/burst.h"
#include "core/main_controller.h"
#include "core/sounds_controller.h"
#include "core/texts.h"
#include "finales/enemy_element.h"
#include "finales/finale_view.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace salvo {

SALVO_DEFINE_KIND(CommandoPlayerShooting);

void CommandoPlayerShooting::OnFirstFrame() {
    _animator = GetComponent<Animator>();
    _camera = Camera::Main();
    // Taken once, before any shot moves the commando. A shot fired while another is under way
    // therefore still returns to the cover, not to some point between.
    origPosition = GetEntity().Position();
    ShowTally();
    OpenOnEnemies();
}

void CommandoPlayerShooting::OpenOnEnemies() {
    Entity* eye = viewCamera.Get();
    VirtualCamera* camera = eye ? eye->GetComponent<VirtualCamera>() : nullptr;
    if (!camera) return;
    const float fov = camera->fieldOfView;
    // The test covers the whole view, while the turn below aims for its inner 0.3: an enemy at 0.9
    // of the half-width leaves the camera as it was set.
    if (finale_view::AnyStandingInView(GetEngine(), *eye, fov)) return;
    // Nearest by angle from the view's centre, not by distance. The camera's entity is its own
    // holder, and the fraction of 1 makes the whole turn at once.
    if (Entity* target = finale_view::NearestStanding(GetEngine(), eye->Position(), eye->Forward()))
        finale_view::TurnToward(*eye, *eye, finale_view::AimPoint(*target), fov, finale_view::kViewShare,
                                1.0f);
}

void CommandoPlayerShooting::OnFrame() {
    MainController* main = MainController::instance;
    if (!main || main->GameState() != GameState::Shooting) return;
    // Every release fires, also while an earlier shot is still under way.
    if (GetEngine().GetInput().GetMouseButtonUp(0)) StartRoutine(Shoot());
}

// From the release, the ray goes out at 0.5 s, the way back starts at 0.75 s and ends at about
// 1.25 s. Without a physics world, a camera or a hit, the moves still play out.
Routine CommandoPlayerShooting::Shoot() {
    if (_animator) _animator->SetTrigger("Fire");
    TweenManager& tweens = GetEngine().Tweens();
    if (Entity* at = playerShootPos.Get()) tweens.Move(GetEntity(), at->Position(), 0.5f).SetOwner(*this);
    co_await Seconds(0.5);

    PhysicsWorld* world = FindPhysics();
    if (!_camera) _camera = Camera::Main();
    RaycastHit hit;
    // Read after the wait, so the shot goes where the pointer is now, not where it was released.
    glm::vec2 point = GetEngine().GetInput().MousePosition();
    if (world && _camera &&
        world->Raycast(_camera->ScreenPointToRay(point), hit, PhysicsWorld::kUnlimited, shotLayers)) {
        // Any name containing "Enemy" counts, case included; whatever else the ray meets gets the
        // dust puff.
        if (hit.entity->Name().find("Enemy") != std::string::npos) {
            LogLine("HEAD SHOT");
            if (EnemyElement* enemy = hit.entity->GetComponent<EnemyElement>())
                StartRoutine(KillEnemy(*enemy));
            else
                LogLine("commando: hit \"" + hit.entity->Name() + "\" has no EnemyElement; skipped");
        } else {
            // A miss is seen where it landed.
            Burst::Spawn(hit.point + hit.normal * 0.1f, DustPuff());
        }
    }
    co_await Seconds(0.25);
    tweens.Move(GetEntity(), origPosition, 0.5f).SetOwner(*this);
}

// Runs apart from Shoot, so its waits do not hold up the return to cover. The enemy is touched
// only before the first wait, as it is put away while this routine sleeps.
Routine CommandoPlayerShooting::KillEnemy(EnemyElement& enemyElement) {
    // A corpse (its collider stays on until it is put away) counts nothing.
    if (!enemyElement.Death()) co_return;
    ++_killCounter;
    ShowTally();
    if (Entity* help = shootHelp.Get(); help && help->ActiveSelf()) help->SetActive(false);
    // Equality sends the wave on one kill only. The division rounds down: a capacity of 5 sends it
    // on the second kill, and a capacity of 1 gives 0, which no kill matches, so no wave comes.
    if (_killCounter == shotCapacity / 2) {
        co_await Seconds(1.0);
        SendSecondWave();
    }
    if (SoundsController* sounds = SoundsController::instance) sounds->PlayClip(sounds->commandoShoot);
    co_await Seconds(1.5);
    // The count is read after the wait. With a capacity of 10, if the tenth enemy falls 1 s into
    // the ninth's wait, the ninth's routine already ends the finale, 0.5 s later.
    if (_killCounter >= shotCapacity) {
        MainController* main = MainController::instance;
        // Only while the finale runs: a late kill must not pull the level back.
        if (main && main->GameState() == GameState::Shooting) main->SetActionType(GameState::Gameplay);
        if (BulletsController* army = BulletsController::instance)
            SetActive(army->shootingEnvironment, false);
    }
}

void CommandoPlayerShooting::ShowTally() {
    if (targetTally) targetTally->SetText(texts::CommandoTally(_killCounter, shotCapacity));
}

void CommandoPlayerShooting::SendSecondWave() {
    Entity* spawn = enemySpawnPos.Get();
    if (!spawn || enemyPrefab.empty()) return;
    // Under the spawn point's parent (the finale's scene), so the wave goes away with it.
    Entity* parent = spawn->Parent();
    TweenManager& tweens = GetEngine().Tweens();
    for (const Ref<Entity>& place : enemyShootPos) {
        Entity* to = place.Get();
        // An empty place gets no enemy: three entries with one empty send two.
        if (!to) continue;
        Entity* enemy =
            GetEngine().Spawn(enemyPrefab, spawn->Position(), EulerToQuat({0.0f, 90.0f, 0.0f}), parent);
        // All start at the same spawn point and spread out to their own places in half a second.
        if (enemy) tweens.Move(*enemy, to->Position(), 0.5f);
    }
}

}  // namespace salvo
