#include "bot/finale_bot.h"

#include <algorithm>
#include <cmath>

#include "finales/cam_rotation.h"
#include "finales/commando_player_shooting.h"
#include "finales/enemy_element.h"
#include "finales/fps_shooter.h"
#include "finales/mini_gun_heli_shooter.h"
#include "finales/scoped_shooter.h"
#include "finales/tank_element.h"
#include "platform/camera.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/loop.h"
#include "platform/maths.h"
#include "platform/physics.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace salvo {

namespace {

constexpr float kRadToDeg = 57.29578f;
constexpr float kEdge = 8.0f;

float Wrap(float degrees) {
    return std::remainder(degrees, 360.0f);
}

Collider* LiveCollider(Entity& e) {
    Collider* c = e.GetComponent<Collider>();
    return c && c->IsActiveAndEnabled() ? c : nullptr;
}

// A target a shot would still count: a standing enemy or a tank not yet blown up.
bool IsLive(Entity& e) {
    if (!e.ActiveInHierarchy() || !LiveCollider(e)) return false;
    if (EnemyElement* enemy = e.GetComponent<EnemyElement>()) return !enemy->IsDead();
    if (TankElement* tank = e.GetComponent<TankElement>()) return !tank->Blasted();
    return false;
}

glm::vec3 AimPoint(Entity& e) {
    Collider* c = e.GetComponent<Collider>();
    return e.TransformPoint(c ? c->center : glm::vec3(0.0f));
}

bool OnScreen(glm::vec2 p) {
    return p.x > kEdge && p.x < kScreenWidth - kEdge && p.y > kEdge && p.y < kScreenHeight - kEdge;
}

// The direction from `eye` to `to` in the frame of the rig's parent.
glm::vec3 InRigFrame(const Entity& rig, glm::vec3 eye, glm::vec3 to) {
    glm::quat parent = rig.Parent() ? rig.Parent()->Rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::inverse(parent) * glm::normalize(to - eye);
}

// Where a scoped shooter's camera stands and looks, and the rig that turns it.
struct Sight {
    Entity* rig = nullptr;
    glm::vec3 eye{0.0f}, forward{0.0f};
};

// The shooter's sight; no rig while the finale's camera or its rig is missing.
Sight SightOf(const ScopedShooter& shooter) {
    Entity* rig = shooter._shootCamParent.Get();
    if (!rig || !shooter.shooterCam) return {};
    const Entity& camera = shooter.shooterCam->GetEntity();
    return {rig, camera.Position(), camera.Forward()};
}

// The scope button while it is shown, else null.
Entity* ShownScopeButton(const ScopedShooter& shooter) {
    Entity* button = shooter.scopeButton.Get();
    return button && button->ActiveInHierarchy() ? button : nullptr;
}

// The press took: the shooter aims, and the button is hidden.
bool Aiming(const ScopedShooter& shooter) {
    return shooter._isScoped && !ShownScopeButton(shooter);
}

bool CentreMeetsLive(glm::vec3 eye, glm::vec3 forward, uint32_t layers) {
    PhysicsWorld* world = FindPhysics();
    RaycastHit hit;
    if (!world || !world->Raycast(eye, forward, hit, PhysicsWorld::kUnlimited, layers)) return false;
    Entity& struck = hit.rigidBody ? hit.rigidBody->GetEntity() : *hit.entity;
    return IsLive(struck);
}

}  // namespace

glm::vec3 FinaleBot::SniperRigAngles(glm::vec3 d) {
    return {0.0f, Atan2(d.z, -d.x) * kRadToDeg, -Asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg};
}

glm::vec3 FinaleBot::MinigunRigAngles(glm::vec3 d) {
    return {-Asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg, Atan2(d.x, d.z) * kRadToDeg, 0.0f};
}

bool FinaleBot::StillLive(Entity* target) const {
    return target && IsLive(*target);
}

Entity* FinaleBot::ChooseTarget(Engine& engine, glm::vec3 eye, glm::vec3 forward) const {
    Entity* best = nullptr;
    float bestAngle = 1e9f;
    auto consider = [&](Entity& e) {
        if (!IsLive(e)) return;
        glm::vec3 to = AimPoint(e) - eye;
        if (glm::length(to) < 1e-3f) return;
        float angle = Acos(std::clamp(glm::dot(glm::normalize(to), glm::normalize(forward)), -1.0f, 1.0f));
        if (angle < bestAngle) bestAngle = angle, best = &e;
    };
    for (EnemyElement* enemy : engine.FindComponents<EnemyElement>()) consider(enemy->GetEntity());
    for (TankElement* tank : engine.FindComponents<TankElement>()) consider(tank->GetEntity());
    return best;
}

void FinaleBot::Play(Engine& engine) {
    // The shooter is looked for until one shows, then kept for the rest of the finale.
    if (!_surveyed) {
        if (FpsShooter* sniper = engine.FindComponent<FpsShooter>())
            _sniper = sniper;
        else if (MiniGunHeliShooter* minigun = engine.FindComponent<MiniGunHeliShooter>())
            _minigun = minigun;
        else if (CommandoPlayerShooting* commando = engine.FindComponent<CommandoPlayerShooting>())
            _commando = commando;
        _surveyed = _sniper || _minigun || _commando;
    }
    auto active = [](const auto& ref) { return ref && ref->GetEntity().ActiveInHierarchy(); };
    const char* kind = nullptr;
    if (active(_sniper)) {
        kind = "sniper";
        PlaySniper(engine, *_sniper);
    } else if (active(_minigun)) {
        kind = "minigun";
        PlayMinigun(engine, *_minigun);
    } else if (active(_commando)) {
        kind = "commando";
        PlayCommando(engine, *_commando);
    } else {
        _surveyed = false;  // gone or hidden: look again next frame
    }
    if (kind && !_announced) {
        _announced = true;
        LogLine(std::string("autoplay: shooting finale: ") + kind);
    }
}

void FinaleBot::Release(Engine& engine) {
    if (_announced) LogLine("autoplay: the shooting finale is over");
    _announced = false;
    Input& input = engine.GetInput();
    if (_hand == Hand::Touching) input.TouchUp(0, _at);
    if (_hand == Hand::Pointing) input.PointerUp(_at);
    _hand = Hand::Up;
    _tapStep = 0;
    _target = nullptr;
    _sniper = nullptr;
    _minigun = nullptr;
    _commando = nullptr;
    _surveyed = false;
}

void FinaleBot::PlaySniper(Engine& engine, FpsShooter& shooter) {
    Input& input = engine.GetInput();
    const auto [rig, eye, forward] = SightOf(shooter);
    if (!rig) return;

    if (_hand == Hand::Up) {
        // The button is back once the zoom-out is over (a zoom-in that outlasted the shot may
        // have left the aim on: a new press goes as well).
        Entity* button = ShownScopeButton(shooter);
        if (!button) return;
        Entity* target = ChooseTarget(engine, eye, forward);
        if (!target) return;
        _target = target;
        _at = button->GetComponent<RectTransform>()->ScreenCenter();
        input.TouchDown(0, _at);
        _hand = Hand::Touching;
        return;
    }
    // The press is taken in the next frame: it hides the button.
    if (!Aiming(shooter)) return;
    if (CentreMeetsLive(eye, forward, shooter.shotLayers)) {
        input.TouchUp(0, _at);
        _hand = Hand::Up;
        return;
    }
    if (!StillLive(_target.Get())) _target = ChooseTarget(engine, eye, forward);
    if (!_target) return;
    glm::vec3 want = SniperRigAngles(InRigFrame(*rig, eye, AimPoint(*_target)));
    glm::vec3 now = rig->LocalEulerAngles();
    float dt = engine.GetTime().deltaTime > 0.0f ? engine.GetTime().deltaTime : 1.0f / 60.0f;
    float k = FpsShooter::DragDegreesPerPixel(dt, shooter.rotationSpeed);
    if (k <= 0.0f) return;
    DragBy(input, {Wrap(want.y - now.y) / k, -Wrap(want.z - now.z) / k});
}

void FinaleBot::PlayMinigun(Engine& engine, MiniGunHeliShooter& shooter) {
    Input& input = engine.GetInput();
    const auto [rig, eye, forward] = SightOf(shooter);
    if (!rig) return;

    if (_hand == Hand::Up) {
        Entity* button = ShownScopeButton(shooter);
        if (!button) return;
        if (!ChooseTarget(engine, eye, forward)) return;
        glm::vec2 centre = button->GetComponent<RectTransform>()->ScreenCenter();
        // The finger arrives first, so the press itself turns nothing.
        if (_tapStep == 0 || glm::length(_at - centre) > 0.5f) {
            _at = centre;
            input.PointerMove(_at);
            _tapStep = 1;
            return;
        }
        input.PointerDown(_at);
        _hand = Hand::Pointing;
        _tapStep = 0;
        return;
    }
    if (!Aiming(shooter)) return;
    if (!StillLive(_target.Get())) _target = ChooseTarget(engine, eye, forward);
    CamRotation* turn = rig->GetComponent<CamRotation>();
    if (!_target || !turn || turn->rotationSpeed <= 0.0f) return;
    glm::vec3 want = MinigunRigAngles(InRigFrame(*rig, eye, AimPoint(*_target)));
    glm::vec3 now = rig->LocalEulerAngles();
    float pixelsPerDegree = kPixelsPerAxisUnit / turn->rotationSpeed;
    DragBy(input, {Wrap(want.y - now.y) * pixelsPerDegree, -Wrap(want.x - now.x) * pixelsPerDegree});
}

void FinaleBot::DragBy(Input& input, glm::vec2 step) {
    const bool touching = _hand == Hand::Touching;
    glm::vec2 next = _at + glm::clamp(step, glm::vec2(-maxDragPixels), glm::vec2(maxDragPixels));
    if (!OnScreen(next)) {
        // Out of room: lift (a sniper's shot misses) and come back with a fresh press.
        if (touching)
            input.TouchUp(0, _at);
        else
            input.PointerUp(_at);
        _hand = Hand::Up;
        return;
    }
    _at = next;
    if (touching)
        input.TouchMove(0, _at);
    else
        input.PointerMove(_at);
}

void FinaleBot::PlayCommando(Engine& engine, CommandoPlayerShooting& commando) {
    Input& input = engine.GetInput();
    double now = engine.GetTime().time;
    switch (_tapStep) {
        case 0: {
            if (now - _lastTap < commandoPause) return;
            Camera* camera = Camera::Main();
            PhysicsWorld* world = FindPhysics();
            if (!camera || !world) return;
            for (EnemyElement* enemy : engine.FindComponents<EnemyElement>()) {
                Entity& e = enemy->GetEntity();
                // Enemies still running to their places are left until they stand.
                if (!IsLive(e) || !engine.Tweens().Of(e).empty()) continue;
                glm::vec3 p = camera->WorldToScreenPoint(AimPoint(e));
                if (p.z <= 0.0f || !OnScreen(glm::vec2(p))) continue;
                RaycastHit hit;
                if (!world->ScreenRaycast(glm::vec2(p), hit, PhysicsWorld::kUnlimited, commando.shotLayers) ||
                    hit.entity != &e)
                    continue;
                _at = glm::vec2(p);
                input.PointerMove(_at);
                _tapStep = 1;
                return;
            }
            return;
        }
        case 1:
            input.PointerDown(_at);
            _hand = Hand::Pointing;
            _tapStep = 2;
            return;
        default:
            // Lifted where the enemy stands; the pointer stays there while the shot is on its way.
            input.PointerUp(_at);
            _hand = Hand::Up;
            _lastTap = now;
            _tapStep = 0;
            return;
    }
}

}  // namespace salvo
