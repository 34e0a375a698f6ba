// Staged routines (C++20 coroutines) and delayed calls.
//
//   Routine Fade() { co_await Seconds(0.5f); ...; co_await NextFrame(); ... }
//   StartRoutine(Fade());
//
// A routine's first step runs inside StartRoutine. It belongs to the component that started it
// and ends, without running further, when that component's entity is deactivated or destroyed or
// its scene unloads. A member routine of a component runs only on that component's own list:
// `other.StartRoutine(Fade())` from another component is refused. Delayed calls follow the same
// ownership. Both resume in the frame's routine step (see loop.h); Seconds waits in scaled game
// time, RealSeconds in real time.
//
// Waits end on tick boundaries (loop.h), and their seconds become ticks as they begin (TicksFor,
// ticks.h): a wait ends at the first routine step at or after its due tick, counted from the tick
// it began in, and never in the tick it began in. So a routine moves on at most one wait a tick,
// and a wait of zero, of less than a tick (0.01 s, 0.001 s) or NextFrame lasts exactly one tick:
// "one row a step" is one row a tick. A 0.05 s wait lasts three 1/60 s ticks, a 0.025 s one two.
// Seconds waits count game ticks, RealSeconds real ticks. A delayed call fires in the first step at
// or after its due tick (in the same tick for no delay); a repeating call's interval is a whole
// number of ticks too, and it fires once for every interval that has come due, each counted from
// the last due tick (an interval of no ticks fires once a tick).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/coroutine.h"
#include "platform/entity.h"

namespace salvo {

enum class WaitKind { None, NextFrame, Seconds, RealSeconds };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double amount = 0.0;
        // The component whose member routine this is (or the component a free routine takes as
        // its first parameter); null for other routines.
        const Component* creator = nullptr;

        promise_type() = default;
        // The object of a member routine comes first. Asked as a conversion, not a type trait:
        // a lambda's closure type is still incomplete here.
        template <class Self, class... Args>
        requires requires(Self& self) { static_cast<const Component&>(self); }
        explicit promise_type(Self& self, Args&...) : creator(&static_cast<const Component&>(self)) {}
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : _handle(other._handle) { other._handle = {}; }
    Routine& operator=(Routine&&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }
    const Component* Creator() const { return _handle ? _handle.promise().creator : nullptr; }
    Handle Release() {
        Handle h = _handle;
        _handle = {};
        return h;
    }

  private:
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double amount;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait = kind;
        h.promise().amount = amount;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

inline detail::WaitAwaiter Seconds(double seconds) {
    return {WaitKind::Seconds, seconds};
}
inline detail::WaitAwaiter RealSeconds(double seconds) {
    return {WaitKind::RealSeconds, seconds};
}
inline detail::WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame, 0.0};
}

// Runs the routines and delayed calls of one engine. Owned by the engine; components reach it
// through their own StartRoutine / Invoke.
class Scheduler {
  public:
    // The engine's tick counts, and the tick's length that seconds are counted in.
    struct Clock {
        int64_t gameTicks = 0;
        int64_t realTicks = 0;
        double tickSeconds = 1.0 / 60.0;
    };

    explicit Scheduler(const Clock& clock) : _clock(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // `owner` may be null for engine-level work that no component owns.
    int Start(Component* owner, Routine routine);
    int Schedule(Component* owner, std::function<void()> call, double delay, double interval, bool realTime);
    void Stop(int id);
    void StopOwner(const Component* owner);
    // Resumes every routine whose wait is over and fires every delayed call that is due.
    void Step();
    size_t RoutineCount() const;
    size_t DelayedCallCount() const;
    bool IsRunning(int id) const;

  private:
    struct RoutineEntry {
        int id;
        Component* owner;
        Ref<Entity> ownerEntity;
        Routine::Handle handle;
        WaitKind wait;
        int64_t resumeAt = 0;     // timed waits: the due tick on their clock
        int64_t resumeFrame = 0;  // every wait: the first real tick it may end in
        bool stopped = false;
        bool running = false;
    };
    struct CallEntry {
        int id;
        Component* owner;
        Ref<Entity> ownerEntity;
        std::function<void()> call;
        int64_t due;       // the tick on its clock
        int64_t interval;  // ticks; < 0: once
        bool realTime;
        bool stopped = false;
    };
    // Advances one routine by one step; true when it has ended.
    bool Resume(RoutineEntry& entry);
    bool IsDue(const RoutineEntry& entry) const;
    void ArmWait(RoutineEntry& entry);
    // Marks a routine ended and frees its frame at once, unless it is the one running now (its
    // frame is then freed by the next compaction).
    void End(RoutineEntry& entry);
    // Drops ended entries from the lists and the indices: once a frame, at the end of a step.
    void Compact();

    const Clock& _clock;
    int _nextId = 1;
    // Entries are boxed: a step may start new routines or calls while an entry is running. Ended
    // entries stay in the lists as tombstones until the next compaction.
    std::vector<std::unique_ptr<RoutineEntry>> _routines;
    std::vector<std::unique_ptr<CallEntry>> _calls;
    // Live entries by owner and by id, so stopping costs what it stops.
    struct Owned {
        std::vector<RoutineEntry*> routines;
        std::vector<CallEntry*> calls;
    };
    std::unordered_map<const Component*, Owned> _byOwner;
    std::unordered_map<int, RoutineEntry*> _routineById;
    std::unordered_map<int, CallEntry*> _callById;
    bool _tombstones = false;
};

}  // namespace salvo
