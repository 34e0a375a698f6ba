#include <string>

#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "runner/barrell_obstacle.h"
#include "runner/hit_punch.h"
#include "runner/launch.h"
#include "runner/operation_type.h"
#include "runner/sound_manager.h"
#include "runner/wall_obstacle.h"

namespace salvo {

SALVO_DEFINE_KIND(BarrellObstacle);
SALVO_DEFINE_KIND(WallObstacle);

namespace {

// One bullet on a numbered obstacle: counts down, and is true for the hit that bursts it. A burst
// obstacle takes no more hits.
bool BurstingHit(int& number, bool& burst, const Ref<Label>& text) {
    if (burst) return false;
    if (number != 1) {
        show_hit(text, --number);
        return false;
    }
    burst = true;
    return true;
}

// Throws the pieces of a burst obstacle, each with its own impulse, and removes them later.
template <class Impulse>
void ThrowPieces(const std::vector<Ref<Entity>>& parts, Impulse impulse, float seconds) {
    for (const Ref<Entity>& part : parts) {
        Entity* piece = part.Get();
        if (!piece) continue;
        if (auto* body = piece->GetComponent<RigidBody>()) launch_body(*body, impulse());
        Destroy(*piece, seconds);
    }
}

void Hide(const Ref<Entity>& e) {
    if (Entity* entity = e.Get()) entity->SetActive(false);
}

}  // namespace

void BarrellObstacle::generate_barrell() {
    if (!mats.empty()) {
        glm::vec4 colour = mats[static_cast<size_t>(RandomRange(0, static_cast<int>(mats.size())))];
        // The barrel's body (its first mesh) and the staves it bursts into share the colour.
        if (Entity* body = obstacle.Get())
            if (auto* mesh = body->GetComponent<MeshRenderer>()) mesh->SetColor(colour);
        for (const Ref<Entity>& part : barrell_parts)
            if (Entity* piece = part.Get())
                if (auto* mesh = piece->GetComponent<MeshRenderer>()) mesh->SetColor(colour);
    }
    number = draw_between(10, 99);
    show_number(text, number);
}

void BarrellObstacle::decrease_barrell() {
    if (!BurstingHit(number, _burst, text)) return;
    Hide(obstacle);
    hide_number(text);
    SoundManager::PlayIfLoaded("barrell");
    // Braces: their draws are made left to right (a call's arguments go in the compiler's order).
    ThrowPieces(
        barrell_parts,
        [] {
            return glm::vec3{10.0f * draw_between(-1, 0), 10.0f, 10.0f * draw_between(-1, 0)};
        },
        2.0f);
}

void WallObstacle::generate_wall() {
    number = draw_between(10, 99);
    show_number(text, number);
}

void WallObstacle::decrease_wall() {
    if (!BurstingHit(number, _burst, text)) return;
    hide_number(text);
    Hide(obstacle);
    SoundManager::PlayIfLoaded("wall");
    ThrowPieces(
        wall_parts,
        [] {
            return glm::vec3{10.0f * draw_between(-2, 1), 10.0f, 10.0f * draw_between(1, 4)};
        },
        1.5f);
}

}  // namespace salvo
