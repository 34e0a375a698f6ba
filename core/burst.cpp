/*
 * Throws a set of mesh bits out from one point and removes them when their time is up. Spawn
 * builds the entity, gives each bit a direction and places it once; from then on OnFrame turns the
 * ticks since birth into an age, and Place works out offset, size and alpha from that age alone.
 * No motion is summed from frame to frame, so a long frame lands on the same path as several short
 * ones.
 */
#include "core/burst.h"

#include <algorithm>
#include <cmath>

#include "platform/loop.h"
#include "platform/maths.h"

namespace salvo {

SALVO_DEFINE_KIND(Burst);

namespace {
// The golden angle, in radians: consecutive bits leave a half-turn and a bit apart, so any number
// of them spreads evenly round the point.
constexpr float kGoldenAngle = 2.3999632f;
}  // namespace

BurstLook DustPuff() {
    BurstLook look;
    look.color = {0.86f, 0.82f, 0.74f, 0.9f};
    look.pieces = 6;
    look.size = 0.35f;
    look.speed = 1.6f;
    look.rise = 1.4f;
    look.gravity = 2.0f;
    look.lifeSeconds = 0.5f;
    look.grow = 2.2f;
    return look;
}

BurstLook RowBurst() {
    BurstLook look;
    look.color = {1.0f, 0.72f, 0.25f, 1.0f};
    look.mesh = MeshKind::Box;
    look.pieces = 8;
    look.size = 0.22f;
    look.speed = 4.0f;
    look.rise = 3.0f;
    look.gravity = 12.0f;
    look.lifeSeconds = 0.55f;
    look.grow = 0.4f;
    return look;
}

Burst& Burst::Spawn(glm::vec3 at, const BurstLook& look) {
    Engine& engine = Engine::Get();
    Engine::BuildScope scope(engine);
    Entity& e = engine.ActiveScene().CreateEntity("Burst");
    e.SetPosition(at);
    auto& burst = e.AddComponent<Burst>();
    burst._look = look;
    burst._bornAt = engine.GetTime().gameTicks;
    const int pieces = std::max(1, look.pieces);
    for (int i = 0; i < pieces; ++i) {
        // Round the point and a little up or down, alternating, so the spray is a ball, not a ring.
        float a = kGoldenAngle * static_cast<float>(i);
        // Before normalising, of six bits 0, 2 and 4 get 0.45, 0.55 and 0.65, while 1, 3 and 5 get
        // -0.1, 0 and 0.1.
        float up = (i % 2 == 0 ? 0.45f : -0.15f) + 0.3f * static_cast<float>(i) / static_cast<float>(pieces);
        burst._directions.push_back(glm::normalize(glm::vec3(Cos(a), up, Sin(a))));
        auto& bit = e.AddComponent<MeshRenderer>();
        bit.mesh = look.mesh;
        bit.material.color = look.color;
        bit.material.unlit = look.unlit;
        burst._bits.push_back(&bit);
    }
    burst.Place();
    return burst;
}

void Burst::OnFrame() {
    const Engine& engine = GetEngine();
    const int64_t ticks = engine.GetTime().gameTicks - _bornAt;
    _age = static_cast<float>(static_cast<double>(ticks) * engine.TickLength());
    if (ticks >= engine.TicksFor(_look.lifeSeconds)) {
        Destroy(GetEntity());
        return;
    }
    Place();
}

void Burst::Place() {
    // The floor keeps a look with a zero lifetime from dividing by zero below.
    const float life = std::max(_look.lifeSeconds, 1e-3f);
    const float share = std::clamp(_age / life, 0.0f, 1.0f);
    // Runs from 1 to `grow` times the size: halfway, a RowBurst bit is 0.22 * 0.7 = 0.154.
    const float size = _look.size * (1.0f + (_look.grow - 1.0f) * share);
    for (size_t i = 0; i < _bits.size(); ++i) {
        glm::vec3 out = _directions[i] * (_look.speed * _age);
        out.y += _look.rise * _age - 0.5f * _look.gravity * _age * _age;
        _bits[i]->offset = out;
        _bits[i]->size = glm::vec3(size);
        // Squaring the share holds the fade back: at half life three quarters of the alpha is
        // left.
        _bits[i]->material.color.a = _look.color.a * (1.0f - share * share);
    }
}

}  // namespace salvo
