#include "bot/finale_bot.h"

#include <algorithm>
#include <cmath>

#include "finales/cam_rotation.h"
#include "finales/commando_player_shooting.h"
#include "finales/enemy_element.h"
#include "finales/fps_shooter.h"
#include "finales/mini_gun_heli_shooter.h"
#include "finales/scoped_shooter.h"
#include "finales/sight_lines.h"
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

Entity& Struck(const RaycastHit& hit) {
    return hit.rigidBody ? hit.rigidBody->GetEntity() : *hit.entity;
}

// The live target a shot along the centre of the view would hit, or null; `hit` says where.
Entity* CentreMeetsLive(glm::vec3 eye, glm::vec3 forward, uint32_t layers, RaycastHit& hit) {
    PhysicsWorld* world = FindPhysics();
    if (!world || !world->Raycast(eye, forward, hit, PhysicsWorld::kUnlimited, layers)) return nullptr;
    Entity& struck = Struck(hit);
    return IsLive(struck) ? &struck : nullptr;
}

// Whether something a shot passes through (a prop, a gate, ...) stands on the line from `eye` to
// `to`: a player would not see what lies behind it.
bool PropInTheWay(Engine& engine, glm::vec3 eye, glm::vec3 to) {
    const FinaleSight* sight = engine.FindComponent<FinaleSight>();
    return sight && sight->Blocking(eye, to) >= 0;
}

}  // namespace

glm::vec3 FinaleBot::SniperRigAngles(glm::vec3 d) {
    return {0.0f, Atan2(d.z, -d.x) * kRadToDeg, -Asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg};
}

glm::vec3 FinaleBot::MinigunRigAngles(glm::vec3 d) {
    return {-Asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg, Atan2(d.x, d.z) * kRadToDeg, 0.0f};
}

void FinaleBot::TakeSkill(const BotSkill& skill) {
    const FinaleBot best;
    readSeconds = best.readSeconds + skill.reactionSeconds;
    maxDragPixels = best.maxDragPixels / (1.0f + skill.reactionSeconds);
}

bool FinaleBot::StillLive(Entity* target) const {
    return target && IsLive(*target);
}

bool FinaleBot::InTheClear(Engine& engine, glm::vec3 eye, Entity& target, uint32_t layers) const {
    const glm::vec3 aim = AimPoint(target);
    const glm::vec3 to = aim - eye;
    const float distance = glm::length(to);
    if (distance < 1e-3f) return false;
    // What the shot hits first must be a live target (a building part or a corpse in front hides it).
    glm::vec3 end = aim;
    RaycastHit hit;
    if (PhysicsWorld* world = FindPhysics();
        world && world->Raycast(eye, to / distance, hit, distance + 0.5f, layers)) {
        if (!IsLive(Struck(hit))) return false;
        end = hit.point;
    }
    return !PropInTheWay(engine, eye, end);
}

bool FinaleBot::ReadLongEnough(int64_t now) {
    if (_readingSince < 0) _readingSince = now;
    return now - _readingSince >= Engine::Get().TicksFor(readSeconds);
}

Entity* FinaleBot::ChooseTarget(Engine& engine, glm::vec3 eye, glm::vec3 forward, uint32_t layers,
                                bool inView) const {
    Entity* best = nullptr;
    float bestAngle = 1e9f;
    const Camera* camera = Camera::Main();
    auto consider = [&](Entity& e) {
        if (!IsLive(e)) return;
        if (inView && (!camera || !InFinalePlayArea(camera->WorldToScreenPoint(AimPoint(e))))) return;
        if (!InTheClear(engine, eye, e, layers)) return;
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
    _readingSince = -1;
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
    const uint32_t layers = shooter.shotLayers;

    if (_hand == Hand::Up) {
        // The button is back once the zoom-out is over (a zoom-in that outlasted the shot may
        // have left the aim on: a new press goes as well).
        Entity* button = ShownScopeButton(shooter);
        if (!button) {
            _readingSince = -1;
            return;
        }
        Entity* target = ChooseTarget(engine, eye, forward, layers);
        if (!ReadLongEnough(engine.GetTime().gameTicks) || !target) return;
        _target = target;
        _readingSince = -1;
        _at = button->GetComponent<RectTransform>()->ScreenCenter();
        input.TouchDown(0, _at);
        _hand = Hand::Touching;
        return;
    }
    // The press is taken in the next frame: it hides the button.
    if (!Aiming(shooter)) return;
    RaycastHit hit;
    if (CentreMeetsLive(eye, forward, layers, hit) && !PropInTheWay(engine, eye, hit.point)) {
        input.TouchUp(0, _at);
        _hand = Hand::Up;
        return;
    }
    // A target gone, or gone behind something, gives way to another in the clear (the scope shows
    // only a part of the view, so it need not be on the screen); with none the aim waits.
    if (!StillLive(_target.Get()) || !InTheClear(engine, eye, *_target, layers))
        _target = ChooseTarget(engine, eye, forward, layers, false);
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
    const uint32_t layers = shooter.shotLayers;

    if (_hand == Hand::Up) {
        Entity* button = ShownScopeButton(shooter);
        if (!button) {
            _readingSince = -1;
            return;
        }
        if (!ChooseTarget(engine, eye, forward, layers) || !ReadLongEnough(engine.GetTime().gameTicks))
            return;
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
        _readingSince = -1;
        return;
    }
    if (!Aiming(shooter)) return;
    // The gun fires while the finger is down: it lifts rather than shoot a target through a prop.
    RaycastHit hit;
    if (CentreMeetsLive(eye, forward, layers, hit) && PropInTheWay(engine, eye, hit.point)) {
        input.PointerUp(_at);
        _hand = Hand::Up;
        return;
    }
    if (!StillLive(_target.Get()) || !InTheClear(engine, eye, *_target, layers))
        _target = ChooseTarget(engine, eye, forward, layers, false);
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
    const int64_t now = engine.GetTime().gameTicks;
    switch (_tapStep) {
        case 0: {
            if (!ReadLongEnough(now) || now - _lastTap < engine.TicksFor(commandoPause + readSeconds)) return;
            Camera* camera = Camera::Main();
            PhysicsWorld* world = FindPhysics();
            if (!camera || !world) return;
            for (EnemyElement* enemy : engine.FindComponents<EnemyElement>()) {
                Entity& e = enemy->GetEntity();
                // Enemies still running to their places are left until they stand.
                if (!IsLive(e) || !engine.Tweens().Of(e).empty()) continue;
                glm::vec3 p = camera->WorldToScreenPoint(AimPoint(e));
                if (!InFinalePlayArea(p)) continue;
                RaycastHit hit;
                if (!world->ScreenRaycast(glm::vec2(p), hit, PhysicsWorld::kUnlimited, commando.shotLayers) ||
                    hit.entity != &e || PropInTheWay(engine, camera->GetEntity().Position(), hit.point))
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
