/*
 * Drives the runner through a run: physics steps keep it moving forward, frames steer it, and
 * trigger contacts decide what happens to it. `counter` is the central state: gates change it, the
 * visible pistols and the badge follow it, and the finale counts it down to a win. `gamerun`
 * guards the three callbacks, and Pistol reads it too, so clearing it in stop_run halts the whole
 * run. It is set from outside this class.
 */
#include "runner/player.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/floating_number.h"
#include "platform/animation.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "runner/bullets.h"
#include "runner/car.h"
#include "runner/devil_enemy.h"
#include "runner/game_manager.h"
#include "runner/operation_type.h"
#include "runner/pistol.h"
#include "runner/runner_count.h"
#include "runner/texts.h"
#include "runner/ui_manager.h"

namespace salvo {

SALVO_DEFINE_KIND(Player);

namespace {

// The runner's world x stays within this distance of 0 on both sides.
constexpr float kSteerLimit = 15.0f;

// Hides only the meshes under the first child and clears the gun's `active`. The Pistol component
// keeps running, so a hidden pistol goes on timing its intervals without firing.
void ShowPistol(Entity& pistol, bool shown) {
    if (pistol.ChildCount() > 0)
        for (MeshRenderer* mesh : pistol.Child(0)->GetComponentsInChildren<MeshRenderer>(true))
            mesh->SetEnabled(shown);
    if (auto* gun = pistol.GetComponent<Pistol>()) gun->active = shown;
}

void ShowCount(int count) {
    if (UiManager::instance) UiManager::instance->counter_ui(count);
}

}  // namespace

// The skin must be within both kSkinCount and the templates given, so a short `weapons` list also
// falls back to 0. instantiate_weapons checks for an empty list before calling this, as even index
// 0 needs one template.
int Player::SkinInUse() const {
    int skin = GameManager::instance ? GameManager::instance->getactivSkin() : 0;
    if (skin < 0 || skin >= kSkinCount || skin >= static_cast<int>(weapons.size())) {
        LogLine("activSkin " + std::to_string(skin) + " names no pistol; skin 0 is used");
        return 0;
    }
    return skin;
}

// The copies must be in their slots before manage_pistols hides them. It leaves slot 0 showing,
// which matches the starting count of 1.
void Player::OnFirstFrame() {
    instantiate_weapons();
    manage_pistols();
    counter = 1;
    rb = GetComponent<RigidBody>();
}

void Player::instantiate_weapons() {
    if (weapons.empty()) return;
    const std::string& weapon = weapons[static_cast<size_t>(SkinInUse())];
    Entity* parent = pistols_parent.Get();
    size_t slots = pistols.size();
    for (size_t i = 0; i < slots; ++i) {
        Entity* placeholder = pistols[i].Get();
        Entity* copy = GetEngine().Spawn(weapon, parent ? parent->Position() : GetEntity().Position(),
                                         parent ? parent->Rotation() : GetEntity().Rotation(), parent);
        // A failed spawn leaves the placeholder in its slot.
        if (!copy) continue;
        glm::vec3 own = copy->LocalPosition();
        glm::vec3 slot = placeholder ? placeholder->LocalPosition() : own;
        // The slot gives x and z, but the height stays the template's own.
        copy->SetLocalPosition({slot.x, own.y, slot.z});
        pistols[i] = *copy;
    }
}

void Player::manage_pistols() {
    for (size_t i = 1; i < pistols.size(); ++i) {
        Entity* pistol = pistols[i].Get();
        if (!pistol) continue;
        pistol->SetName("pistol" + std::to_string(i));
        ShowPistol(*pistol, false);
    }
}

// The index is compared as a signed number, so a negative count hides all the pistols instead of
// turning into a huge unsigned value.
void Player::pistols_visible() {
    // The first `counter` slots show their pistols (all of them once the count passes the slots).
    for (size_t i = 0; i < pistols.size(); ++i)
        if (Entity* pistol = pistols[i].Get()) ShowPistol(*pistol, static_cast<int64_t>(i) < counter);
}

// With a gain of 1.7, a drag of 100 pixels moves the runner about 2.83 units.
float Player::steer_per_pixel() const {
    // The gain is taken at a frame of 1/60 s whatever the frame rate: the same drag moves the
    // runner the same way on a slow phone and a fast one.
    return horizontal_speed / 60.0f;
}

void Player::stop_run() {
    gamerun = false;
    // OnPhysicsStep no longer writes the velocity once `gamerun` is false, so the body would keep
    // its last speed without this.
    if (RigidBody* body = rb.Get()) body->SetVelocity(glm::vec3(0.0f));
}

void Player::lose(const std::string& why, const char* told) {
    LogLine("run lost: " + why + " at x " + std::to_string(GetEntity().Position().x) + ", z " +
            std::to_string(GetEntity().Position().z));
    stop_run();
    if (UiManager::instance) UiManager::instance->show_lose(told);
}

void Player::OnPhysicsStep() {
    if (!gamerun) return;
    // Sideways velocity is kept, vertical velocity is held at 0, and forward speed is restored at
    // each step.
    if (RigidBody* body = rb.Get()) body->SetVelocity({body->Velocity().x, 0.0f, speed_player});
}

void Player::OnFrame() {
    if (!gamerun) return;
    if (is_final) {
        // The countdown falls by 100 a second, read from the game's ticks: it reaches 0 in the
        // first tick at or after counter / 100 seconds.
        const Engine& engine = GetEngine();
        const int64_t now = engine.GetTime().gameTicks;
        // Starting one tick back makes the finale's first frame count as one tick already passed.
        if (!_finalFrom) _finalFrom = now - 1;
        const int64_t ticks = now - *_finalFrom;
        // `counter` itself stays unchanged as the start value: a count of 250 lasts 2.5 seconds
        // and reads about 150 after the first.
        const bool over = ticks >= engine.TicksFor(counter / 100.0);
        final_counter =
            over ? 0.0f
                 : static_cast<float>(counter - 100.0 * static_cast<double>(ticks) * engine.TickLength());
        // The countdown reads down to 0, never below.
        ShowCount(std::max(0, static_cast<int>(final_counter)));
        if (over) {
            stop_run();
            is_final = false;
            if (UiManager::instance) UiManager::instance->show_win();
            for (Bullets* bullets : GetEngine().FindComponents<Bullets>()) bullets->clear_all();
        }
    }
    player_movements();
}

// Steering is relative to the last frame, not to where the finger went down. `presspos` advances
// even when x is clamped, so dragging back from the limit moves the runner at once.
void Player::player_movements() {
    const Input& input = GetEngine().GetInput();
    if (input.GetMouseButtonDown()) presspos = input.MousePosition();
    if (!input.GetMouseButton()) return;
    actualpos = input.MousePosition();
    Entity& e = GetEntity();
    glm::vec3 p = e.Position();
    float x = p.x + (actualpos.x - presspos.x) * steer_per_pixel();
    x = std::min(std::max(x, -kSteerLimit), kSteerLimit);
    e.SetPosition({x, p.y, p.z});
    presspos = actualpos;
}

void Player::OnTriggerContact(Collider& other) {
    // Once the run is over nothing more can happen to it.
    if (!gamerun) return;
    Entity& e = other.GetEntity();
    if (e.CompareTag("barrell") || e.CompareTag("wall")) {
        lose(e.Tag() + " " + e.Parent()->Path(),
             e.CompareTag("barrell") ? runner_text::kLostToBarrel : runner_text::kLostToWall);
    } else if (e.CompareTag("devil")) {
        DevilEnemy* devil = e.GetComponent<DevilEnemy>();
        // A devil that is no longer active does not end the run.
        if (!devil || !devil->active) return;
        if (Animator* animator = devil->anim.Get()) animator->Play("attack");
        lose("devil", runner_text::kLostToDevil);
    } else if (e.CompareTag("finish")) {
        is_final = true;
        final_counter = static_cast<float>(counter);
        // Clearing this lets OnFrame start the countdown afresh in its next frame. `final_counter`
        // shows the full count until then.
        _finalFrom.reset();
        if (Car* car = car_final.Get()) {
            if (Animator* animator = car->anim.Get()) animator->Play("escape");
            car->active = true;
        }
        // With the finish entity gone, it cannot restart the countdown.
        Destroy(e);
    } else if (e.CompareTag("opera")) {
        if (OperationType* gate = e.GetComponent<OperationType>(); gate && gate->active) apply_gate(*gate);
    }
}

void Player::show_change(type_operation type, int number) {
    const bool gain = type == type_operation::increase || type == type_operation::multi;
    std::string text = std::string(operation_symbol(type)) + std::to_string(number);
    // Over the runner and travelling with it, turned to the camera like the doors' own labels.
    Camera* camera = Camera::Main();
    // Without a main camera the text takes the identity rotation.
    glm::quat facing = camera ? camera->GetEntity().Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    Entity& self = GetEntity();
    FloatingNumber& shown =
        FloatingNumber::SpawnText(self.TransformPoint(kChangeAt), facing, text, gain, &self);
    shown.GetEntity().SetLocalScale(glm::vec3(kChangeScale));
}

// Works in 64 bits and then saturates: 2,000,000,000 × 4 stays at 2,147,483,647 instead of
// wrapping. Division cuts, so 7 ÷ 2 gives 3 and 1 ÷ 2 gives 0, which loses the run. Only decrease
// and div are checked for a loss. An unknown type leaves the count alone but still uses up the
// gate.
void Player::apply_gate(OperationType& gate) {
    const int64_t n = gate.number;
    bool check = false;
    bool known = true;
    switch (gate.type) {
        case type_operation::increase:
            counter = saturate_count(int64_t{counter} + n);
            break;
        case type_operation::decrease:
            counter = saturate_count(int64_t{counter} - n);
            check = true;
            break;
        case type_operation::multi:
            counter = saturate_count(int64_t{counter} * n);
            break;
        case type_operation::div:
            counter = n != 0 ? saturate_count(int64_t{counter} / n) : counter;
            check = true;
            break;
        default:
            known = false;
            break;
    }
    if (known) {
        show_change(gate.type, gate.number);
        // Must follow the change to `counter`, which it reads.
        pistols_visible();
        if (check && counter <= 0) lose("count " + std::to_string(counter), runner_text::kLostAllPistols);
        ShowCount(counter);
    }
    gate.active = false;
    // The pair counts once: touching the partner afterwards does nothing.
    if (OperationType* partner = gate.other_collider.Get()) partner->active = false;
}

}  // namespace salvo
