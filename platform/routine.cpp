/*
 * Runs coroutines and delayed calls against an engine's game and real tick counts. Start runs a
 * routine's first step at once and Schedule queues a call; Step then resumes the routines that are
 * due, each parked on its next wait by ArmWait, fires the due calls and compacts. Stopping only
 * marks an entry, so pointers to it in the indices and in a running Step stay good until Compact
 * frees it.
 */
#include "platform/routine.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/ticks.h"

namespace salvo {

// The exception is rethrown only to reach its message, since current_exception gives an opaque
// pointer. The process then aborts, so an error in a routine never passes to the code that resumed
// it.
void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "salvo: a staged routine threw: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "salvo: a staged routine threw\n");
    }
    std::abort();
}

Scheduler::~Scheduler() {
    for (auto& r : _routines)
        if (r->handle) r->handle.destroy();
}

void Scheduler::End(RoutineEntry& entry) {
    entry.stopped = true;
    _tombstones = true;
    if (!entry.running && entry.handle) {
        entry.handle.destroy();
        // A cleared handle tells Compact and the destructor that the frame is gone, so it is not
        // destroyed twice.
        entry.handle = {};
    }
}

int Scheduler::Start(Component* owner, Routine routine) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = _nextId++;
    entry->owner = owner;
    if (owner) entry->ownerEntity = Ref<Entity>(owner->GetEntity());
    entry->handle = routine.Release();
    entry->wait = WaitKind::None;
    RoutineEntry& e = *entry;
    // The entry is listed and indexed before its first step runs, because that step may stop its
    // own owner or start more work. The reference e stays good when the list grows, as it points
    // into the box.
    _routines.push_back(std::move(entry));
    _routineById[e.id] = &e;
    if (owner) _byOwner[owner].routines.push_back(&e);
    const int id = e.id;
    if (Resume(e)) End(e);
    return id;
}

int Scheduler::Schedule(Component* owner, std::function<void()> call, double delay, double interval,
                        bool realTime) {
    auto entry = std::make_unique<CallEntry>();
    entry->id = _nextId++;
    entry->owner = owner;
    if (owner) entry->ownerEntity = Ref<Entity>(owner->GetEntity());
    entry->call = std::move(call);
    entry->due = (realTime ? _clock.realTicks : _clock.gameTicks) + TicksFor(delay, _clock.tickSeconds);
    // Any negative interval becomes -1, the mark for a single firing, while zero stays a repeat on
    // each tick.
    entry->interval = interval < 0.0 ? -1 : TicksFor(interval, _clock.tickSeconds);
    entry->realTime = realTime;
    CallEntry& c = *entry;
    _calls.push_back(std::move(entry));
    _callById[c.id] = &c;
    if (owner) _byOwner[owner].calls.push_back(&c);
    return c.id;
}

void Scheduler::Stop(int id) {
    if (auto r = _routineById.find(id); r != _routineById.end()) End(*r->second);
    if (auto c = _callById.find(id); c != _callById.end()) c->second->stopped = _tombstones = true;
}

void Scheduler::StopOwner(const Component* owner) {
    auto it = _byOwner.find(owner);
    if (it == _byOwner.end()) return;
    // Taken out of the index first: a routine's frame freed here may end other work of its owner.
    Owned owned = std::move(it->second);
    _byOwner.erase(it);
    for (RoutineEntry* r : owned.routines) End(*r);
    for (CallEntry* c : owned.calls) c->stopped = _tombstones = true;
}

bool Scheduler::Resume(RoutineEntry& entry) {
    entry.running = true;
    // Cleared so that a suspension that sets no wait is read as None, which ArmWait turns into a
    // wait for the next tick.
    entry.handle.promise().wait = WaitKind::None;
    entry.handle.resume();
    entry.running = false;
    if (entry.handle.done()) return true;
    ArmWait(entry);
    return false;
}

void Scheduler::ArmWait(RoutineEntry& entry) {
    const auto& promise = entry.handle.promise();
    // Never in the tick the wait began in: one wait a tick at most.
    entry.resumeFrame = _clock.realTicks + 1;
    const bool timed = promise.wait == WaitKind::Seconds || promise.wait == WaitKind::RealSeconds;
    entry.wait = timed ? promise.wait : WaitKind::NextFrame;
    if (!timed) return;
    const int64_t now = promise.wait == WaitKind::Seconds ? _clock.gameTicks : _clock.realTicks;
    // Begun at game tick 100, a 0.05 s wait at 60 ticks a second is three ticks, so resumeAt is
    // 103.
    entry.resumeAt = now + TicksFor(promise.amount, _clock.tickSeconds);
}

bool Scheduler::IsDue(const RoutineEntry& r) const {
    // This gate alone holds back a zero wait, whose resumeAt is already reached when it is armed.
    if (_clock.realTicks < r.resumeFrame) return false;
    switch (r.wait) {
        case WaitKind::Seconds:
            return _clock.gameTicks >= r.resumeAt;
        case WaitKind::RealSeconds:
            return _clock.realTicks >= r.resumeAt;
        case WaitKind::NextFrame:
        case WaitKind::None:
            return true;
    }
    return false;
}

void Scheduler::Step() {
    // Only entries that exist now take part; what they start waits for the next step.
    size_t routineCount = _routines.size();
    for (size_t i = 0; i < routineCount; ++i) {
        RoutineEntry& r = *_routines[i];
        if (r.stopped) continue;
        // The raw owner pointer may outlive its component, so it is only compared with null here;
        // the Ref tells whether the entity is still there.
        if (r.owner && !r.ownerEntity) {
            End(r);
            continue;
        }
        // One step at most: the next wait counts from now and ends in a later tick.
        if (IsDue(r) && (Resume(r) || (r.owner && !r.ownerEntity))) End(r);
    }
    size_t callCount = _calls.size();
    for (size_t i = 0; i < callCount; ++i) {
        CallEntry& c = *_calls[i];
        if (c.stopped) continue;
        if (c.owner && !c.ownerEntity) {
            c.stopped = _tombstones = true;
            continue;
        }
        const int64_t now = c.realTime ? _clock.realTicks : _clock.gameTicks;
        // A repeating call fires once for every interval that has come due, each counted from
        // the last due tick; an interval of no ticks fires once a tick.
        while (!c.stopped && now >= c.due) {
            // With interval 3, due 10 and now 16, the loop fires for 10, 13 and 16 and leaves due
            // at 19. The due tick moves on before the call runs.
            if (c.interval < 0)
                c.stopped = _tombstones = true;
            else if (c.interval > 0)
                c.due += c.interval;
            else
                c.due = now + 1;
            // Copied: the call may stop itself or schedule others.
            auto call = c.call;
            call();
            if (c.owner && !c.ownerEntity) c.stopped = _tombstones = true;
        }
    }
    Compact();
}

void Scheduler::Compact() {
    if (!_tombstones) return;
    // Cleared before the sweep, so that work ended by the destructors of a frame freed below sets
    // it again for the next compaction.
    _tombstones = false;
    auto dropFromOwner = [this](const Component* owner, auto member, const auto* entry) {
        if (!owner) return;
        auto it = _byOwner.find(owner);
        // StopOwner has already taken out its owner's record, so finding none is normal.
        if (it == _byOwner.end()) return;
        std::erase(it->second.*member, entry);
        if (it->second.routines.empty() && it->second.calls.empty()) _byOwner.erase(it);
    };
    std::erase_if(_routines, [&](const auto& r) {
        if (!r->stopped) return false;
        if (r->handle) r->handle.destroy();  // ended while it ran
        _routineById.erase(r->id);
        dropFromOwner(r->owner, &Owned::routines, r.get());
        return true;
    });
    std::erase_if(_calls, [&](const auto& c) {
        if (!c->stopped) return false;
        _callById.erase(c->id);
        dropFromOwner(c->owner, &Owned::calls, c.get());
        return true;
    });
}

size_t Scheduler::RoutineCount() const {
    size_t stopped = 0;
    for (const auto& r : _routines) stopped += r->stopped;
    return _routines.size() - stopped;
}

size_t Scheduler::DelayedCallCount() const {
    size_t stopped = 0;
    for (const auto& c : _calls) stopped += c->stopped;
    return _calls.size() - stopped;
}

bool Scheduler::IsRunning(int id) const {
    // An ended entry stays in the index until Compact, so being found is not enough.
    if (auto r = _routineById.find(id); r != _routineById.end()) return !r->second->stopped;
    if (auto c = _callById.find(id); c != _callById.end()) return !c->second->stopped;
    return false;
}

}  // namespace salvo
