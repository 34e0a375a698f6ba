#include "platform/tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/loop.h"
#include "platform/maths.h"

namespace salvo {

SALVO_DEFINE_KIND(ColorTarget);
SALVO_DEFINE_KIND(TweenAnimation);

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - Cos(t * pi / 2.0f);
        case Ease::OutSine:
            return Sin(t * pi / 2.0f);
        case Ease::InOutSine:
            return -(Cos(pi * t) - 1.0f) / 2.0f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - Pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - Pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - Pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InBack:
            return c3 * t * t * t - c1 * t * t;
        case Ease::OutBack:
            return 1.0f + c3 * Pow(t - 1.0f, 3.0f) + c1 * Pow(t - 1.0f, 2.0f);
        case Ease::InOutBack:
            return t < 0.5f
                       ? (Pow(2.0f * t, 2.0f) * ((c2 + 1.0f) * 2.0f * t - c2)) / 2.0f
                       : (Pow(2.0f * t - 2.0f, 2.0f) * ((c2 + 1.0f) * (t * 2.0f - 2.0f) + c2) + 2.0f) / 2.0f;
        case Ease::OutBounce: {
            constexpr float n1 = 7.5625f, d1 = 2.75f;
            if (t < 1.0f / d1) return n1 * t * t;
            if (t < 2.0f / d1) {
                t -= 1.5f / d1;
                return n1 * t * t + 0.75f;
            }
            if (t < 2.5f / d1) {
                t -= 2.25f / d1;
                return n1 * t * t + 0.9375f;
            }
            t -= 2.625f / d1;
            return n1 * t * t + 0.984375f;
        }
        case Ease::OutElastic: {
            if (t <= 0.0f || t >= 1.0f) return t;
            constexpr float c4 = (2.0f * pi) / 3.0f;
            return Pow(2.0f, -10.0f * t) * Sin((t * 10.0f - 0.75f) * c4) + 1.0f;
        }
    }
    return t;
}

// ---- Tween ----

Tween& Tween::From() {
    _from = true;
    // Applied at once, as a "from" tween shows its start value before it starts moving.
    if (_capture) {
        _capture(true);
        _started = true;
        _apply(0.0f);
    }
    return *this;
}

Tween& Tween::SetOwner(Component& owner) {
    _manager->SetOwner(*this, owner);
    return *this;
}

// A paused or still delayed tween counts as alive. _hasOwner separates a tween that never had an
// owner from one whose owner's entity is gone, as _owner is empty in both cases.
bool Tween::IsAlive() const {
    return !_killed && !_complete && _target && (!_hasOwner || _owner);
}

Tween& Tween::SetDelay(float seconds) {
    _delay = static_cast<double>(Engine::Get().TicksFor(seconds));
    return *this;
}

bool Tween::Step(double ticks) {
    if (_killed || !_target || (_hasOwner && !_owner)) return true;
    if (_paused) return false;
    if (_windDown > 0.0) {
        // The speed falls evenly over the tick: the tick moves the tween by its mean speed.
        double next = std::max(0.0, _speed - ticks / _windDown);
        ticks *= (_speed + next) * 0.5;
        _speed = next;
        if (_speed <= 0.0) _paused = true;
    }
    if (_delay > 0.0) {
        const double waited = std::min(_delay, ticks);
        _delay -= waited;
        ticks -= waited;
        if (_delay > 0.0) return false;
    }
    if (!_started) {
        _started = true;
        _capture(false);
    }
    _elapsed += ticks;
    const double duration = static_cast<double>(_duration);
    while (true) {
        float t = _elapsed < duration ? static_cast<float>(_elapsed / duration) : 1.0f;
        bool backwards = _loopType == LoopType::Yoyo && (_loopsDone % 2 == 1);
        float progress = backwards ? 1.0f - t : t;
        _apply(Evaluate(_ease, progress));
        if (t < 1.0f) return false;
        ++_loopsDone;
        if (_loops >= 0 && _loopsDone >= _loops) break;
        // The next loop starts with what this one left over.
        _elapsed -= duration;
        if (_duration <= 0) return false;  // an endless loop of no length holds its end value
        if (_elapsed < duration) {
            float t2 = static_cast<float>(std::max(_elapsed, 0.0) / duration);
            bool back2 = _loopType == LoopType::Yoyo && (_loopsDone % 2 == 1);
            _apply(Evaluate(_ease, back2 ? 1.0f - t2 : t2));
            return false;
        }
    }
    _complete = true;
    if (_onComplete) {
        auto callback = std::move(_onComplete);
        _onComplete = nullptr;
        callback();
    }
    return true;
}

// ---- TweenManager ----

Tween& TweenManager::Add(Entity& target, float duration) {
    auto tween = std::make_unique<Tween>();
    tween->_manager = this;
    tween->_id = _nextId++;
    Engine& engine = Engine::Get();
    tween->_bornTick = engine.GetTime().realTicks;
    tween->_target = target.Handle();
    tween->_targetKey = &target;
    tween->_duration = engine.TicksFor(duration);
    Tween& t = *tween;
    _tweens.push_back(std::move(tween));
    _byTarget[&target].push_back(&t);
    _byId[t._id] = &t;
    return t;
}

// Moves the tween from its former owner's list to the new one's. Ownership is indexed by the
// component's address, but liveness is watched through the component's entity; a component that
// goes away before its entity needs KillOwnedBy to stop its tweens.
void TweenManager::SetOwner(Tween& tween, Component& owner) {
    if (tween._ownerKey == &owner) return;
    if (tween._ownerKey) {
        auto it = _byOwner.find(tween._ownerKey);
        if (it != _byOwner.end()) std::erase(it->second, &tween);
    }
    tween._owner = Ref<Entity>(owner.GetEntity());
    tween._ownerKey = &owner;
    tween._hasOwner = true;
    _byOwner[&owner].push_back(&tween);
    // An owner that is not running would never stop it: the tween ends at once.
    if (!owner.IsActiveAndEnabled()) tween._killed = true;
}

// Must run before the tween is destroyed, or the indexes would keep a dangling pointer. The target
// and owner keys are only compared as addresses, so they may belong to objects already gone.
void TweenManager::Unindex(const Tween& tween) {
    auto drop = [&tween](auto& index, auto key) {
        auto it = index.find(key);
        if (it == index.end()) return;
        std::erase(it->second, &tween);
        if (it->second.empty()) index.erase(it);
    };
    drop(_byTarget, tween._targetKey);
    if (tween._ownerKey) drop(_byOwner, tween._ownerKey);
    auto id = _byId.find(tween._id);
    if (id != _byId.end() && id->second == &tween) _byId.erase(id);
}

namespace {
using Vec3Get = glm::vec3 (*)(const Entity&);
using Vec3Set = void (*)(Entity&, glm::vec3);

// Drives a vec3 of the entity, read by `get` when the tween starts and written by `set`.
Tween& DriveVec3(Tween& t, std::function<void(bool)>& capture, Tween::Apply& apply, Entity& target,
                 glm::vec3 to, Vec3Get get, Vec3Set set) {
    // Holds start and end, shared by both closures; the zero start is a placeholder until capture
    // runs. With `from` set the two are swapped, so `to` becomes the start and the entity's
    // current value the end.
    auto state = std::make_shared<std::pair<glm::vec3, glm::vec3>>(glm::vec3(0.0f), to);
    Entity* e = &target;
    capture = [state, e, get](bool from) {
        state->first = get(*e);
        if (from) std::swap(state->first, state->second);
    };
    apply = [state, e, set](float k) { set(*e, glm::mix(state->first, state->second, k)); };
    return t;
}
}  // namespace

Tween& TweenManager::Move(Entity& target, glm::vec3 to, float duration) {
    Tween& t = Add(target, duration);
    return DriveVec3(
        t, t._capture, t._apply, target, to, [](const Entity& e) { return e.Position(); },
        [](Entity& e, glm::vec3 v) { e.SetPosition(v); });
}
Tween& TweenManager::LocalMove(Entity& target, glm::vec3 to, float duration) {
    Tween& t = Add(target, duration);
    return DriveVec3(
        t, t._capture, t._apply, target, to, [](const Entity& e) { return e.LocalPosition(); },
        [](Entity& e, glm::vec3 v) { e.SetLocalPosition(v); });
}
Tween& TweenManager::Scale(Entity& target, glm::vec3 to, float duration) {
    Tween& t = Add(target, duration);
    return DriveVec3(
        t, t._capture, t._apply, target, to, [](const Entity& e) { return e.LocalScale(); },
        [](Entity& e, glm::vec3 v) { e.SetLocalScale(v); });
}
Tween& TweenManager::LocalRotate(Entity& target, glm::vec3 to, float duration) {
    Tween& t = Add(target, duration);
    return DriveVec3(
        t, t._capture, t._apply, target, to, [](const Entity& e) { return e.LocalEulerAngles(); },
        [](Entity& e, glm::vec3 v) { e.SetLocalEulerAngles(v); });
}
Tween& TweenManager::Rotate(Entity& target, glm::vec3 to, float duration) {
    Tween& t = Add(target, duration);
    return DriveVec3(
        t, t._capture, t._apply, target, to, [](const Entity& e) { return e.EulerAngles(); },
        [](Entity& e, glm::vec3 v) { e.SetEulerAngles(v); });
}

// Tweens a plain number handed to `set`; the target only bounds the tween's life. Both ends are
// given, so capture reads nothing and just swaps them for From. From 2 to 10, k = 0.25 passes 4.
Tween& TweenManager::Value(Entity& target, float from, float to, float duration,
                           std::function<void(float)> set) {
    Tween& t = Add(target, duration);
    auto state = std::make_shared<std::pair<float, float>>(from, to);
    t._capture = [state](bool swap) {
        if (swap) std::swap(state->first, state->second);
    };
    t._apply = [state, set](float k) {
        if (set) set(state->first + (state->second - state->first) * k);
    };
    return t;
}

namespace {
// One axis of the position, read and written through `local`.
Tween& AxisTween(TweenManager& tweens, Tween& t, Entity& target, int axis, bool local, float to,
                 std::function<void(bool)>& capture, Tween::Apply& apply) {
    auto state = std::make_shared<std::pair<float, float>>(0.0f, to);
    Entity* e = &target;
    capture = [state, e, axis, local](bool from) {
        state->first = (local ? e->LocalPosition() : e->Position())[axis];
        if (from) std::swap(state->first, state->second);
    };
    apply = [state, e, axis, local](float k) {
        // The position is read afresh on each step and one axis replaced, so tweens on other axes,
        // or other code moving them, can run at the same time.
        glm::vec3 p = local ? e->LocalPosition() : e->Position();
        p[axis] = state->first + (state->second - state->first) * k;
        if (local)
            e->SetLocalPosition(p);
        else
            e->SetPosition(p);
    };
    (void)tweens;
    return t;
}
}  // namespace

Tween& TweenManager::MoveX(Entity& target, float x, float duration) {
    Tween& t = Add(target, duration);
    return AxisTween(*this, t, target, 0, false, x, t._capture, t._apply);
}
Tween& TweenManager::LocalMoveX(Entity& target, float x, float duration) {
    Tween& t = Add(target, duration);
    return AxisTween(*this, t, target, 0, true, x, t._capture, t._apply);
}
Tween& TweenManager::MoveY(Entity& target, float y, float duration) {
    Tween& t = Add(target, duration);
    return AxisTween(*this, t, target, 1, false, y, t._capture, t._apply);
}
Tween& TweenManager::LocalMoveY(Entity& target, float y, float duration) {
    Tween& t = Add(target, duration);
    return AxisTween(*this, t, target, 1, true, y, t._capture, t._apply);
}

// Moves in a straight line and adds `jumps` arcs of height `power` on y. Linear easing gives the
// arcs equal length in time; fewer than one jump counts as one.
Tween& TweenManager::Jump(Entity& target, glm::vec3 to, float power, int jumps, float duration) {
    Tween& t = Add(target, duration);
    t.SetEase(Ease::Linear);
    auto state = std::make_shared<std::pair<glm::vec3, glm::vec3>>(glm::vec3(0.0f), to);
    Entity* e = &target;
    int count = std::max(1, jumps);
    t._capture = [state, e](bool from) {
        state->first = e->Position();
        if (from) std::swap(state->first, state->second);
    };
    t._apply = [state, e, power, count](float k) {
        glm::vec3 p = glm::mix(state->first, state->second, k);
        // The phase runs 0 to 1 within each arc, and 4 * phase * (1 - phase) peaks at 1 halfway.
        // With 2 jumps, k = 0.25 gives phase 0.5 and the full height. From k = 1 on the phase is
        // held at 0, so an overshooting ease does not begin another arc.
        float phase = std::fmod(k * static_cast<float>(count), 1.0f);
        if (k >= 1.0f) phase = 0.0f;
        p.y += power * 4.0f * phase * (1.0f - phase);
        e->SetPosition(p);
    };
    return t;
}

Tween& TweenManager::Color(Entity& target, glm::vec4 to, float duration) {
    Tween& t = Add(target, duration);
    auto state = std::make_shared<std::pair<glm::vec4, glm::vec4>>(glm::vec4(1.0f), to);
    Entity* e = &target;
    t._capture = [state, e](bool from) {
        if (ColorTarget* c = e->GetComponent<ColorTarget>()) state->first = c->GetColor();
        if (from) std::swap(state->first, state->second);
    };
    t._apply = [state, e](float k) {
        if (ColorTarget* c = e->GetComponent<ColorTarget>())
            c->SetColor(glm::mix(state->first, state->second, k));
    };
    return t;
}

Tween& TweenManager::Fade(Entity& target, float alpha, float duration) {
    Tween& t = Add(target, duration);
    auto state = std::make_shared<std::pair<float, float>>(1.0f, alpha);
    Entity* e = &target;
    t._capture = [state, e](bool from) {
        if (ColorTarget* c = e->GetComponent<ColorTarget>()) state->first = c->GetColor().a;
        if (from) std::swap(state->first, state->second);
    };
    t._apply = [state, e](float k) {
        if (ColorTarget* c = e->GetComponent<ColorTarget>()) {
            glm::vec4 color = c->GetColor();
            color.a = state->first + (state->second - state->first) * k;
            c->SetColor(color);
        }
    };
    return t;
}

void TweenManager::Step(int64_t gameTicks) {
    // A tween made during this tick takes its first step in the next, so one of d ticks ends d
    // ticks after the one it was made in, like a routine's wait. Tweens made during the step (in
    // a completion callback) are visited too, as the loop reads the size afresh, and wait so.
    const int64_t tick = Engine::Get().GetTime().realTicks;
    for (size_t i = 0; i < _tweens.size(); ++i) {
        Tween& t = *_tweens[i];
        if (t._complete || t._killed || t._bornTick == tick) continue;
        if (t.Step(t._realTime ? 1.0 : static_cast<double>(gameTicks)) && !t._complete) t._killed = true;
    }
    std::erase_if(_tweens, [this](const auto& t) {
        if (!t->_complete && !t->_killed) return false;
        Unindex(*t);
        return true;
    });
}

// Only flags the tweens, so it can be called from a callback during the manager's step without
// disturbing the list. Their completion callbacks do not run.
void TweenManager::KillAll(const Entity& target) {
    auto it = _byTarget.find(&target);
    if (it == _byTarget.end()) return;
    for (Tween* t : it->second) t->_killed = true;
}

void TweenManager::KillOwnedBy(const Component& owner) {
    auto it = _byOwner.find(&owner);
    if (it == _byOwner.end()) return;
    for (Tween* t : it->second) t->_killed = true;
}

// The index is keyed by address, which a new entity may reuse, so the handle is compared as well
// to leave out tweens of an earlier entity there.
std::vector<Tween*> TweenManager::Of(const Entity& target) {
    std::vector<Tween*> found;
    auto it = _byTarget.find(&target);
    if (it == _byTarget.end()) return found;
    for (Tween* t : it->second)
        if (t->_target.Get() == &target && t->IsAlive()) found.push_back(t);
    return found;
}

// Flagged tweens stay indexed until the step ends, so liveness is checked too and a finished or
// killed one gives null.
Tween* TweenManager::Find(int id) const {
    auto it = _byId.find(id);
    return it != _byId.end() && it->second->IsAlive() ? it->second : nullptr;
}

TweenManager& Tweens() {
    return Engine::Get().Tweens();
}

// ---- TweenAnimation ----

void TweenAnimation::OnActivate() {
    if (autoPlay) Restart();
}

void TweenAnimation::OnDeactivate() {
    if (Tween* t = Current()) t->Kill();
    _tweenId = 0;
}

// Replaces any running tween with a new one. The start is recorded on the first play only and
// restored on later ones, so a play cut short does not shift the next.
void TweenAnimation::Restart() {
    if (Tween* t = Current()) t->Kill();
    Entity& e = GetEntity();
    if (!_hasStart) {
        _startLocal = kind == Kind::Scale    ? e.LocalScale()
                      : kind == Kind::Rotate ? e.LocalEulerAngles()
                                             : e.LocalPosition();
        _hasStart = true;
    }
    // Each play starts from the configured start, so a loop never drifts.
    switch (kind) {
        case Kind::LocalMove:
        case Kind::LocalMoveX:
            e.SetLocalPosition(_startLocal);
            break;
        // The start is kept in local space although Move heads for a world position; the tween
        // reads the resulting world position when it begins.
        case Kind::Move:
            e.SetLocalPosition(_startLocal);
            break;
        case Kind::Rotate:
            e.SetLocalEulerAngles(_startLocal);
            break;
        case Kind::Scale:
            e.SetLocalScale(_startLocal);
            break;
        case Kind::Fade:
            break;
    }
    TweenManager& tweens = Tweens();
    Tween* t = nullptr;
    switch (kind) {
        case Kind::LocalMove:
            t = &tweens.LocalMove(e, to, duration);
            break;
        case Kind::Move:
            t = &tweens.Move(e, to, duration);
            break;
        case Kind::LocalMoveX:
            t = &tweens.LocalMoveX(e, to.x, duration);
            break;
        case Kind::Rotate:
            t = &tweens.LocalRotate(e, to, duration);
            break;
        case Kind::Scale:
            t = &tweens.Scale(e, to, duration);
            break;
        case Kind::Fade:
            t = &tweens.Fade(e, to.x, duration);
            break;
    }
    t->SetEase(ease).SetDelay(delay).SetLoops(loops, loopType).SetRealTime(realTime);
    // The id is kept, not the pointer, because the manager destroys the tween once it ends;
    // Current then finds null.
    _tweenId = t->Id();
}

// Resumes a tween that is still alive; after it has completed or been killed, plays again from the
// start.
void TweenAnimation::Play() {
    if (Tween* t = Current())
        t->Play();
    else
        Restart();
}

void TweenAnimation::Pause() {
    if (Tween* t = Current()) t->Pause();
}

void TweenAnimation::WindDown(float seconds) {
    if (Tween* t = Current()) t->WindDown(seconds);
}

void Tween::WindDown(float seconds) {
    if (_paused) return;
    const int64_t ticks = Engine::Get().TicksFor(seconds);
    if (ticks <= 0) {
        Pause();
        return;
    }
    _windDown = static_cast<double>(ticks);
}

// Having no live tween counts as paused, so a finished animation reports true.
bool TweenAnimation::IsPaused() const {
    Tween* t = Current();
    return !t || t->IsPaused();
}

Tween* TweenAnimation::Current() const {
    return _tweenId ? Tweens().Find(_tweenId) : nullptr;
}

}  // namespace salvo
