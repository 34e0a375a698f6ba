#include "finales/finale_view.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "finales/enemy_element.h"
#include "finales/tank_element.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/physics.h"

namespace salvo::finale_view {

namespace {

constexpr float kDegToRad = 0.017453292f;
// The turn never lifts or lowers the view past this (radians, about 80 degrees): it stays clear
// of looking straight up or down, where sideways has no meaning.
constexpr float kMostElevation = 1.396f;

float Elevation(glm::vec3 d) {
    return Asin(std::clamp(d.y, -1.0f, 1.0f));
}

float Heading(glm::vec3 d) {
    return Atan2(d.x, d.z);
}

glm::vec3 FromAngles(float heading, float elevation) {
    return {Cos(elevation) * Sin(heading), Sin(elevation), Cos(elevation) * Cos(heading)};
}

// A point this little beyond the framed box (a share of its half size) counts as inside: the turn
// closes in by a share of what is left each frame, so it would never quite arrive.
constexpr float kCloseEnough = 0.15f;

// `excess` beyond `slack` either way, keeping its sign; 0 within (or close enough).
float Beyond(float excess, float slack) {
    const float edge = slack * (1.0f + kCloseEnough) + 1e-4f;
    if (excess > edge) return excess - slack;
    if (excess < -edge) return excess + slack;
    return 0.0f;
}

}  // namespace

bool IsStanding(Entity& target) {
    if (!target.ActiveInHierarchy()) return false;
    Collider* collider = target.GetComponent<Collider>();
    if (!collider || !collider->IsActiveAndEnabled()) return false;
    if (EnemyElement* enemy = target.GetComponent<EnemyElement>()) return !enemy->IsDead();
    if (TankElement* tank = target.GetComponent<TankElement>()) return !tank->Blasted();
    return false;
}

glm::vec3 AimPoint(Entity& target) {
    Collider* collider = target.GetComponent<Collider>();
    return target.TransformPoint(collider ? collider->center : glm::vec3(0.0f));
}

Entity* NearestStanding(Engine& engine, glm::vec3 eye, glm::vec3 forward) {
    Entity* best = nullptr;
    float bestCos = -2.0f;
    const glm::vec3 ahead = glm::normalize(forward);
    auto consider = [&](Entity& e) {
        if (!IsStanding(e)) return;
        glm::vec3 to = AimPoint(e) - eye;
        float length = glm::length(to);
        if (length < 1e-3f) return;
        float c = glm::dot(to / length, ahead);
        if (c > bestCos) bestCos = c, best = &e;
    };
    for (EnemyElement* enemy : engine.FindComponents<EnemyElement>()) consider(enemy->GetEntity());
    for (TankElement* tank : engine.FindComponents<TankElement>()) consider(tank->GetEntity());
    return best;
}

glm::vec2 OffCentre(const Entity& camera, float fov, glm::vec3 point) {
    glm::vec3 local = glm::inverse(camera.Rotation()) * (point - camera.Position());
    if (local.z <= 1e-4f) return {1e6f, 1e6f};
    float halfHeight = Tan(fov * 0.5f * kDegToRad);
    return {local.x / local.z / (halfHeight * kAspect), local.y / local.z / halfHeight};
}

bool InView(const Entity& camera, float fov, glm::vec3 point, float share) {
    glm::vec2 off = OffCentre(camera, fov, point);
    return std::abs(off.x) <= share && std::abs(off.y) <= share;
}

bool AnyStandingInView(Engine& engine, const Entity& camera, float fov, float share) {
    auto seen = [&](Entity& e) { return IsStanding(e) && InView(camera, fov, AimPoint(e), share); };
    for (EnemyElement* enemy : engine.FindComponents<EnemyElement>())
        if (seen(enemy->GetEntity())) return true;
    for (TankElement* tank : engine.FindComponents<TankElement>())
        if (seen(tank->GetEntity())) return true;
    return false;
}

bool TurnToward(Entity& holder, const Entity& camera, glm::vec3 point, float fov, float share,
                float fraction) {
    glm::vec3 to = point - camera.Position();
    if (glm::length(to) < 1e-3f) return true;
    const glm::vec3 forward = glm::normalize(camera.Forward());
    const glm::vec3 want = glm::normalize(to);
    const float tanHalf = Tan(fov * 0.5f * kDegToRad) * std::clamp(share, 0.0f, 1.0f);
    const float upSlack = Atan(tanHalf);
    const float turnUp = Beyond(Elevation(want) - Elevation(forward), upSlack);
    // Sideways, a turn about the vertical moves a point across the view by less the higher or
    // lower it stands, and by more the further the view looks above or below it.
    const float wantUp = Elevation(want), viewUp = Elevation(forward) + turnUp;
    const float sideSlack = Atan(tanHalf * kAspect * Cos(wantUp - viewUp) / std::max(Cos(wantUp), 0.3f));
    const float turnSide = Beyond(std::remainder(Heading(want) - Heading(forward), 6.2831853f), sideSlack);
    if (turnSide == 0.0f && turnUp == 0.0f) return true;

    const float k = std::clamp(fraction, 0.0f, 1.0f);
    const glm::quat side = AngleAxis(turnSide * k, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::vec3 turned = side * forward;
    const glm::vec3 aimed = FromAngles(
        Heading(turned), std::clamp(Elevation(forward) + turnUp * k, -kMostElevation, kMostElevation));
    glm::quat up(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 axis = glm::cross(turned, aimed);
    if (glm::length(axis) > 1e-6f) {
        float angle = Acos(std::clamp(glm::dot(turned, aimed), -1.0f, 1.0f));
        up = AngleAxis(angle, glm::normalize(axis));
    }
    holder.SetRotation(up * side * holder.Rotation());
    return false;
}

}  // namespace salvo::finale_view
