#include "platform/routine.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace salvo {

namespace {
// Waits end this much early: delays come in as floats and frame times are sums of floats, so a
// wait of exactly N frames must not slip to N + 1 on rounding. Far below any frame's length.
constexpr double kTimeTolerance = 1e-5;
}  // namespace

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

int Scheduler::Start(Component* owner, Routine routine) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = _nextId++;
    entry->owner = owner;
    if (owner) entry->ownerEntity = Ref<Entity>(owner->GetEntity());
    entry->handle = routine.Release();
    if (owner) ++_ownedBy[owner];
    entry->wait = WaitKind::None;
    RoutineEntry& e = *entry;
    _routines.push_back(std::move(entry));
    int id = e.id;
    ++_stepDepth;
    if (Resume(e)) e.stopped = true;
    --_stepDepth;
    if (_stepDepth == 0) Compact();
    return id;
}

int Scheduler::Schedule(Component* owner, std::function<void()> call, double delay, double interval,
                        bool realTime) {
    auto entry = std::make_unique<CallEntry>();
    entry->id = _nextId++;
    entry->owner = owner;
    if (owner) entry->ownerEntity = Ref<Entity>(owner->GetEntity());
    entry->call = std::move(call);
    if (owner) ++_ownedBy[owner];
    entry->due = (realTime ? _clock.realTime : _clock.gameTime) + std::max(delay, 0.0);
    entry->interval = interval;
    entry->realTime = realTime;
    int id = entry->id;
    _calls.push_back(std::move(entry));
    return id;
}

void Scheduler::Stop(int id) {
    for (auto& r : _routines)
        if (r->id == id) r->stopped = true;
    for (auto& c : _calls)
        if (c->id == id) c->stopped = true;
    if (_stepDepth == 0) Compact();
}

void Scheduler::StopOwner(const Component* owner) {
    // Most components own nothing: they cost no scan when they are deactivated or destroyed.
    if (_ownedBy.find(owner) == _ownedBy.end()) return;
    for (auto& r : _routines)
        if (r->owner == owner) r->stopped = true;
    for (auto& c : _calls)
        if (c->owner == owner) c->stopped = true;
    if (_stepDepth == 0) Compact();
}

bool Scheduler::Resume(RoutineEntry& entry) {
    entry.running = true;
    entry.handle.promise().wait = WaitKind::None;
    entry.handle.resume();
    entry.running = false;
    if (entry.handle.done()) return true;
    ArmWait(entry);
    return false;
}

void Scheduler::ArmWait(RoutineEntry& entry) {
    const auto& promise = entry.handle.promise();
    entry.wait = promise.wait;
    const bool timed = promise.wait == WaitKind::Seconds || promise.wait == WaitKind::RealSeconds;
    if (!timed || promise.amount <= 0.0) {
        // The next frame; a timed wait after it counts from the time it resumes at.
        entry.wait = WaitKind::NextFrame;
        entry.resumeFrame = _clock.frame + 1;
        entry.lastTimed = WaitKind::None;
        return;
    }
    const double now = promise.wait == WaitKind::Seconds ? _clock.gameTime : _clock.realTime;
    // Counted from the last wait's due time while the routine keeps to one clock: the frame it
    // happened to resume in does not shift the waits after it.
    const double from = entry.lastTimed == promise.wait ? entry.lastDue : now;
    entry.resumeAt = from + promise.amount;
    entry.lastTimed = promise.wait;
    entry.lastDue = entry.resumeAt;
}

bool Scheduler::IsDue(const RoutineEntry& r) const {
    switch (r.wait) {
        case WaitKind::Seconds:
            return _clock.gameTime >= r.resumeAt - kTimeTolerance;
        case WaitKind::RealSeconds:
            return _clock.realTime >= r.resumeAt - kTimeTolerance;
        case WaitKind::NextFrame:
        case WaitKind::None:
            return _clock.frame >= r.resumeFrame;
    }
    return false;
}

void Scheduler::Step() {
    ++_stepDepth;
    // Only entries that exist now take part; what they start waits for the next step.
    size_t routineCount = _routines.size();
    for (size_t i = 0; i < routineCount; ++i) {
        RoutineEntry& r = *_routines[i];
        if (r.stopped) continue;
        if (r.owner && !r.ownerEntity) {
            r.stopped = true;
            continue;
        }
        // A wait already due when it begins goes on in this step; the owner may end meanwhile.
        while (!r.stopped && IsDue(r)) {
            if (Resume(r)) r.stopped = true;
            if (r.owner && !r.ownerEntity) r.stopped = true;
        }
    }
    size_t callCount = _calls.size();
    for (size_t i = 0; i < callCount; ++i) {
        CallEntry& c = *_calls[i];
        if (c.stopped) continue;
        if (c.owner && !c.ownerEntity) {
            c.stopped = true;
            continue;
        }
        const double now = c.realTime ? _clock.realTime : _clock.gameTime;
        // A repeating call fires once for every interval that has come due, each counted from
        // the last due time; zero intervals fire once a frame.
        while (!c.stopped && now >= c.due - kTimeTolerance) {
            if (c.interval < 0)
                c.stopped = true;
            else if (c.interval > 0)
                c.due += c.interval;
            else
                c.due = now + kTimeTolerance * 2;
            // Copied: the call may stop itself or schedule others.
            auto call = c.call;
            call();
            if (c.owner && !c.ownerEntity) c.stopped = true;
        }
    }
    --_stepDepth;
    if (_stepDepth == 0) Compact();
}

void Scheduler::Compact() {
    for (auto& r : _routines)
        if (r->stopped && !r->running && r->handle) {
            r->handle.destroy();
            r->handle = {};
        }
    auto release = [this](const Component* owner) {
        if (!owner) return;
        auto it = _ownedBy.find(owner);
        if (it != _ownedBy.end() && --it->second == 0) _ownedBy.erase(it);
    };
    std::erase_if(_routines, [&](const auto& r) {
        if (r->handle) return false;
        release(r->owner);
        return true;
    });
    std::erase_if(_calls, [&](const auto& c) {
        if (!c->stopped) return false;
        release(c->owner);
        return true;
    });
}

size_t Scheduler::RoutineCount() const {
    return static_cast<size_t>(
        std::count_if(_routines.begin(), _routines.end(), [](const auto& r) { return !r->stopped; }));
}

size_t Scheduler::DelayedCallCount() const {
    return static_cast<size_t>(
        std::count_if(_calls.begin(), _calls.end(), [](const auto& c) { return !c->stopped; }));
}

bool Scheduler::IsRunning(int id) const {
    for (const auto& r : _routines)
        if (r->id == id) return !r->stopped;
    for (const auto& c : _calls)
        if (c->id == id) return !c->stopped;
    return false;
}

}  // namespace salvo
