/*
 * Drives the car to its end point and counts down the hits it takes on the way. OnFrame moves it
 * while decrease_car handles bullets, both only while `active` is set. Escape and explosion each
 * clear that flag first, so whichever comes first shuts out the other.
 */
#include "runner/car.h"

#include <string>

#include "platform/animation.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "runner/hit_punch.h"
#include "runner/launch.h"
#include "runner/operation_type.h"
#include "runner/player.h"
#include "runner/sound_manager.h"
#include "runner/ui_manager.h"

namespace salvo {

SALVO_DEFINE_KIND(Car);

namespace {

void Win(Player& player) {
    player.stop_run();
    if (UiManager::instance) UiManager::instance->show_win();
}

}  // namespace

void Car::OnFirstFrame() {
    number = draw_between(140, 219);
    show_number(text, number);
}

// Null unless `gamerun` is set, so a car that gets away after the run has ended plays its
// animation without winning.
Player* Car::RunningPlayer() const {
    Player* player = GetEngine().FindComponent<Player>();
    return player && player->gamerun ? player : nullptr;
}

void Car::OnFrame() {
    if (!active) return;
    Entity& e = GetEntity();
    e.SetPosition(e.Position() + e.Forward() * (speed * GetEngine().GetTime().deltaTime));
    Entity* end = pos.Get();
    if (!end || e.Position().z < end->Position().z) return;
    active = false;
    if (Animator* animator = anim.Get()) animator->Play("lost");
    // The car got away: a win, unless the run had already ended some other way.
    if (Player* player = RunningPlayer()) Win(*player);
}

void Car::decrease_car() {
    if (!active) return;
    Player* player = RunningPlayer();
    if (!player) return;
    // Tested before this hit lowers the number: with 5 parts, the hits at 5, 4, 3, 2 and 1 tear
    // off indices 4 down to 0.
    if (number <= static_cast<int>(car_parts.size()) && number >= 1) {
        if (RigidBody* part = car_parts[static_cast<size_t>(number - 1)].Get()) {
            Entity& piece = part->GetEntity();
            piece.SetParent(nullptr, true);
            launch_body(*part, {40.0f * draw_between(-2, 1), 40.0f * draw_between(1, 2),
                                40.0f * draw_between(-5, 4)});
            Destroy(piece, 3.0f);
        }
    }
    // A car numbered 140 takes 140 hits: 139 bring it down to 1 and the next explodes it, so 0 is
    // never shown.
    if (number != 1) {
        show_hit(text, --number, 1.15f);
        return;
    }
    active = false;
    hide_number(text);
    if (Animator* animator = anim.Get()) animator->Play("explosion");
    SoundManager::PlayIfLoaded("car_explosion");
    player->stop_run();
    for (const Ref<RigidBody>& note : money) {
        RigidBody* body = note.Get();
        if (!body) continue;
        body->GetEntity().SetActive(true);
        body->GetEntity().SetParent(nullptr, true);
        launch_body(*body, {15.0f * draw_between(-2, 1), 15.0f, 15.0f * draw_between(-5, 4)});
    }
    if (UiManager::instance) UiManager::instance->show_win();
}

}  // namespace salvo
