// Tweens: a value of an entity (position, rotation, scale, colour) driven to a target over time.
//
//   Tweens().Move(coin, target, 0.4f).SetEase(Ease::OutBack).OnComplete([&] { ... });
//
// A tween belongs to its target entity: it dies when the target is deactivated or destroyed.
// Given an owner component, it also dies when that component is deactivated (its entity
// deactivated, or the component disabled) or destroyed. A dead tween never moves its target again
// and never calls its completion callback. Tweens run in the frame's tween step, after routines.
// The start value is read when the tween starts (after its delay); From() swaps start and target
// at once. A tween counts ticks: its duration and delay become whole ticks as they are given
// (TicksFor, ticks.h), so one of d seconds made in a tick ends in the first tick at or after d
// seconds later, and one made in another's completion callback (a chain) starts counting at the
// next tick, as any other tween made during a tick: a chain of two lasts the ticks of both.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/entity.h"

namespace salvo {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};
// Maps progress t in [0, 1] to eased progress; pure.
float Evaluate(Ease ease, float t);

enum class LoopType { Restart, Yoyo };

class TweenManager;

// A component with a colour that a fade or colour tween can drive (images, labels, renderers).
class ColorTarget : public Component {
  public:
    SALVO_KIND(ColorTarget, Component);
    virtual glm::vec4 GetColor() const = 0;
    virtual void SetColor(glm::vec4 color) = 0;
};

class Tween {
  public:
    using Apply = std::function<void(float eased)>;
    using Capture = std::function<void()>;

    Tween& SetEase(Ease ease) {
        _ease = ease;
        return *this;
    }
    Tween& SetDelay(float seconds);
    // -1 loops forever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
        _loops = loops;
        _loopType = type;
        return *this;
    }
    Tween& SetRealTime(bool realTime = true) {
        _realTime = realTime;
        return *this;
    }
    Tween& SetOwner(Component& owner);
    Tween& OnComplete(std::function<void()> callback) {
        _onComplete = std::move(callback);
        return *this;
    }
    // Starts from the given target value and goes to the current one.
    Tween& From();

    void Pause() { _paused = true; }
    void Play() {
        _paused = false;
        _speed = 1.0;
        _windDown = 0.0;
    }
    // Slows the tween evenly to a stop over `seconds` of its own time, then pauses it (a spinning
    // part that winds down); Play() brings it back to full speed.
    void WindDown(float seconds);
    bool IsPaused() const { return _paused; }
    void Kill() { _killed = true; }
    bool IsAlive() const;
    bool IsComplete() const { return _complete; }
    Entity* Target() const { return _target.Get(); }
    int Id() const { return _id; }
    // The ticks the tween lasts, each loop.
    int64_t DurationTicks() const { return _duration; }

  private:
    friend class TweenManager;
    // One step of `ticks` ticks of the tween's clock (game or real). Returns true when the tween
    // has finished (completed or died).
    bool Step(double ticks);

    TweenManager* _manager = nullptr;
    int _id = 0;
    int64_t _bornTick = 0;  // the real tick it was made in
    Ref<Entity> _target;
    const Entity* _targetKey = nullptr;
    Ref<Entity> _owner;
    const Component* _ownerKey = nullptr;
    bool _hasOwner = false;
    // In ticks. The elapsed count and the delay left are whole but while the tween winds down or
    // the time scale is a fraction.
    int64_t _duration = 0;
    double _delay = 0.0;
    double _elapsed = 0.0;
    int _loops = 1;
    int _loopsDone = 0;
    LoopType _loopType = LoopType::Restart;
    Ease _ease = Ease::OutQuad;
    bool _realTime = false;
    bool _paused = false;
    double _speed = 1.0;     // the share of the tick the tween takes
    double _windDown = 0.0;  // ticks from full speed to a stop, while winding down
    bool _killed = false;
    bool _started = false;
    bool _complete = false;
    bool _from = false;
    // Reads the start value; for From(), also swaps start and end and applies the start.
    std::function<void(bool from)> _capture;
    Apply _apply;
    std::function<void()> _onComplete;
};

class TweenManager {
  public:
    Tween& Move(Entity& target, glm::vec3 to, float duration);
    Tween& LocalMove(Entity& target, glm::vec3 to, float duration);
    Tween& MoveX(Entity& target, float x, float duration);
    Tween& LocalMoveX(Entity& target, float x, float duration);
    Tween& MoveY(Entity& target, float y, float duration);
    Tween& LocalMoveY(Entity& target, float y, float duration);
    // Local Euler angles, in degrees.
    Tween& Rotate(Entity& target, glm::vec3 eulerDegrees, float duration);
    Tween& LocalRotate(Entity& target, glm::vec3 eulerDegrees, float duration);
    Tween& Scale(Entity& target, glm::vec3 to, float duration);
    Tween& Scale(Entity& target, float to, float duration) { return Scale(target, glm::vec3(to), duration); }
    // Moves to `to` along `jumps` arcs of height `power`.
    Tween& Jump(Entity& target, glm::vec3 to, float power, int jumps, float duration);
    // The alpha, or the whole colour, of the entity's first ColorTarget component.
    Tween& Fade(Entity& target, float alpha, float duration);
    Tween& Color(Entity& target, glm::vec4 to, float duration);
    // A float driven from `from` to `to`, written through `set`.
    Tween& Value(Entity& target, float from, float to, float duration, std::function<void(float)> set);

    // Steps every live tween: those on game time by the game ticks of this tick, those on real
    // time by one.
    void Step(int64_t gameTicks);
    // Kills the tweens that drive `target` (the engine calls it when the target is deactivated
    // or destroyed).
    void KillAll(const Entity& target);
    // Kills the tweens `owner` owns (the engine calls it when the owner is deactivated or
    // destroyed).
    void KillOwnedBy(const Component& owner);
    size_t Count() const { return _tweens.size(); }
    std::vector<Tween*> Of(const Entity& target);
    Tween* Find(int id) const;

  private:
    friend class Tween;
    Tween& Add(Entity& target, float duration);
    void SetOwner(Tween& tween, Component& owner);
    void Unindex(const Tween& tween);

    std::vector<std::unique_ptr<Tween>> _tweens;
    // Live tweens by target, by owner and by id, so teardown costs what it kills.
    std::unordered_map<const Entity*, std::vector<Tween*>> _byTarget;
    std::unordered_map<const Component*, std::vector<Tween*>> _byOwner;
    std::unordered_map<int, Tween*> _byId;
    int _nextId = 1;
};

// A tween configured on an entity: it plays when the entity is activated and can be paused.
class TweenAnimation : public Component {
  public:
    SALVO_KIND(TweenAnimation, Component);
    enum class Kind { LocalMove, Move, LocalMoveX, Rotate, Scale, Fade };
    Kind kind = Kind::LocalMove;
    glm::vec3 to{0.0f};
    float duration = 1.0f;
    float delay = 0.0f;
    Ease ease = Ease::Linear;
    int loops = -1;
    LoopType loopType = LoopType::Yoyo;
    bool autoPlay = true;
    bool realTime = false;

    void OnActivate() override;
    void OnDeactivate() override;
    void Play();
    void Pause();
    // Winds the animation down to a stop over `seconds` (see Tween::WindDown).
    void WindDown(float seconds);
    void Restart();
    bool IsPaused() const;
    Tween* Current() const;

  private:
    int _tweenId = 0;
    bool _hasStart = false;
    glm::vec3 _startLocal{0.0f};
};

// The running engine's tweens.
TweenManager& Tweens();

}  // namespace salvo
