// Staged routines and delayed calls: stepping, waits in game and real time, ownership.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "tests/platform/engine_fixture.h"

namespace salvo {
namespace {

using testing::EngineTest;
using testing::Journal;
using testing::Lines;
using testing::Recorder;

// Sets a flag when the routine's frame is freed, however the routine ends.
struct EndFlag {
    bool* ended;
    ~EndFlag() {
        // A null pointer is accepted and means nobody is watching for the end.
        if (ended) *ended = true;
    }
};

// The name is taken by value because a coroutine copies its parameters into its frame; a reference
// could dangle once the caller's temporary string is gone. The journal is only pointed to, so it
// must outlive the routine. With name "a" and count 2 this logs a0, then a1 and a2 after one wait
// each.
Routine Steps(Journal* journal, std::string name, int count) {
    journal->Add(name + "0");
    for (int i = 1; i <= count; ++i) {
        co_await NextFrame();
        journal->Add(name + std::to_string(i));
    }
}

// The loop has no exit, so the flag gets set only when the suspended frame is freed from outside.
// The beat follows the wait, so the first step counts nothing and beats equals the number of later
// steps.
Routine Forever(int* beats, bool* ended) {
    EndFlag flag{ended};
    while (true) {
        co_await NextFrame();
        ++*beats;
    }
}

TEST_F(EngineTest, RoutineTakesItsFirstStepInsideStartAndOneStepAFrame) {
    Recorder& r = Make("r", nullptr, false);
    // Drops whatever creating the recorder logged, so the next Take holds the routine's lines
    // alone.
    journal.Take();
    int id = r.StartRoutine(Steps(&journal, "a", 2));
    EXPECT_EQ(journal.Take(), (Lines{"a0"}));
    EXPECT_TRUE(engine.GetScheduler().IsRunning(id));
    Frames(1);
    // The component's own first-frame entry comes ahead of a1: in a frame, components run before
    // routines take their step.
    EXPECT_EQ(journal.Take(), (Lines{"r.firstframe", "a1"}));
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"a2"}));
    // Nothing follows a2 in the body, so the routine ends within that step and is gone without
    // needing another frame.
    EXPECT_FALSE(engine.GetScheduler().IsRunning(id));
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 0u);

    // Started from a frame tick, the second step comes the next frame, not in this frame's step.
    r.on["frame"] = [&] {
        // The tick comes before this frame's routine step, so b is already waiting when that step
        // runs. Stepping it there would log b0 and b1 in a single frame.
        r.StartRoutine(Steps(&journal, "b", 1));
        r.on.erase("frame");
    };
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"b0"}));
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"b1"}));
}

Routine WaitGame(double seconds, bool* done) {
    co_await Seconds(seconds);
    *done = true;
}
Routine WaitReal(double seconds, bool* done) {
    co_await RealSeconds(seconds);
    *done = true;
}

TEST(RoutineTime, WaitsEndOnTheFrameTheirClockReaches) {
    using Start = std::function<void(Component&, bool*)>;
    struct Case {
        const char* what;
        Start start;
        float timeScale;
        double dt;
        // Counted from 1, the first frame run after the start.
        int frame;  // the frame that sees the end; 0: never within 80 frames
    };
    const Start seconds1 = [](Component& c, bool* done) { c.StartRoutine(WaitGame(1.0, done)); };
    const Start real1 = [](Component& c, bool* done) { c.StartRoutine(WaitReal(1.0, done)); };
    const Start invoke1 = [](Component& c, bool* done) { c.Invoke([done] { *done = true; }, 1.0f); };
    const Start realtime1 = [](Component& c, bool* done) {
        c.InvokeRealtime([done] { *done = true; }, 1.0f);
    };
    // A frame adds dt times timeScale to game time and dt to real time: one second at 0.125 takes
    // 8 frames, or 16 at half speed. 0.125 is exact in binary, so those rows carry no rounding. In
    // the last two rows it matters: 0.3f is about 0.30000001, just above three ticks of 0.1, and
    // ten ticks at 0.7f sum to about 0.69999999, just below 0.7. A strict comparison would end
    // them on frames 4 and 11.
    const Case cases[] = {
        {"Seconds at full speed", seconds1, 1.0f, 0.125, 8},
        {"Seconds at half speed", seconds1, 0.5f, 0.125, 16},
        {"Seconds while paused", seconds1, 0.0f, 0.125, 0},
        {"RealSeconds at half speed", real1, 0.5f, 0.125, 8},
        {"RealSeconds while paused", real1, 0.0f, 0.125, 8},
        {"Invoke at half speed", invoke1, 0.5f, 0.125, 16},
        {"Invoke while paused", invoke1, 0.0f, 0.125, 0},
        {"InvokeRealtime while paused", realtime1, 0.0f, 0.125, 8},
        // Seconds and time scales written as floats are a rounding off the value meant: the end
        // does not slip by a tick.
        {"Seconds at 50 fps", seconds1, 1.0f, 0.02, 50},
        {"Seconds at 60 fps", seconds1, 1.0f, 1.0 / 60, 60},
        {"Invoke(0.3f) at 10 fps", [](Component& c, bool* done) { c.Invoke([done] { *done = true; }, 0.3f); },
         1.0f, 0.1, 3},
        {"Seconds(0.7) at 0.7 speed", [](Component& c, bool* done) { c.StartRoutine(WaitGame(0.7, done)); },
         0.7f, 0.1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh engine for each case starts both clocks at zero and keeps one case's tick length
        // and time scale out of the next.
        Engine engine;
        engine.SetTickLength(c.dt);
        engine.GetTime().timeScale = c.timeScale;
        auto& owner = engine.ActiveScene().CreateEntity("owner").AddComponent<Component>();
        bool done = false;
        c.start(owner, &done);
        int endedAt = 0;
        // The loop leaves at the first frame that sees the end, so endedAt stays 0 only if all 80
        // frames pass. The largest expected frame is 60, and 80 frames of 0.125 give a paused wait
        // ten real seconds in which to end wrongly.
        for (int frame = 1; frame <= 80 && !endedAt; ++frame) {
            engine.Frame();
            if (done) endedAt = frame;
        }
        EXPECT_EQ(endedAt, c.frame);
    }
}

TEST_F(EngineTest, DelayedCallsFireOnceOrRepeatUntilCancelled) {
    Recorder& r = Make("r", nullptr, false);
    std::vector<int> once, repeating;
    // Read when a callback runs, so each list records the frame of the call rather than that of
    // its scheduling.
    auto frame = [this] { return static_cast<int>(engine.GetTime().realTicks); };
    r.Invoke([&] { once.push_back(frame()); }, 0.25f);
    int id = r.InvokeRepeating([&] { repeating.push_back(frame()); }, 0.5f, 0.25f);
    Frames(120);
    EXPECT_EQ(once, (std::vector<int>{15}));
    // The first delay and the period are separate: 0.5 s is 30 frames, then 0.25 s adds 15 each
    // time, which makes seven calls up to frame 120.
    EXPECT_EQ(repeating, (std::vector<int>{30, 45, 60, 75, 90, 105, 120}));
    r.CancelInvoke(id);
    EXPECT_FALSE(engine.GetScheduler().IsRunning(id));
    // Long enough for two more calls, at 135 and 150, had the cancel not held.
    Frames(30);
    EXPECT_EQ(repeating.size(), 7u);
    EXPECT_EQ(engine.GetScheduler().DelayedCallCount(), 0u);
}

// ---- ownership ----

class Owned : public Component {
  public:
    SALVO_KIND(Owned, Component);
    int beats = 0;
    int calls = 0;
    bool routineEnded = false;
    // Both pieces of work point into this component: the routine through the two addresses, the
    // call through this. They must therefore be dropped no later than the component itself. A
    // delay and period of one tick make calls keep pace with beats, one of each per frame.
    void OnCreate() override {
        StartRoutine(Forever(&beats, &routineEnded));
        InvokeRepeating([this] { ++calls; }, static_cast<float>(Engine::kTick),
                        static_cast<float>(Engine::kTick));
    }
};
SALVO_DEFINE_KIND(Owned);

TEST(RoutineOwnership, RoutinesAndCallsEndWithTheirOwner) {
    struct Case {
        const char* how;
        std::function<void(Engine&, Entity&)> end;
        std::function<void(Engine&, Entity&)> undo;  // what would bring the owner back, if anything
    };
    const Case cases[] = {
        {"entity deactivated", [](Engine&, Entity& e) { e.SetActive(false); },
         [](Engine&, Entity& e) { e.SetActive(true); }},
        {"parent deactivated", [](Engine&, Entity& e) { e.Parent()->SetActive(false); },
         [](Engine&, Entity& e) { e.Parent()->SetActive(true); }},
        {"component disabled", [](Engine&, Entity& e) { e.GetComponent<Owned>()->SetEnabled(false); },
         [](Engine&, Entity& e) { e.GetComponent<Owned>()->SetEnabled(true); }},
        {"entity destroyed", [](Engine& engine, Entity& e) { engine.Destroy(e); }, nullptr},
        {"scene unloaded", [](Engine& engine, Entity&) { engine.LoadScene(1); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Engine engine;
        engine.Build().Add("one", [](Scene& scene) {
            Entity& parent = scene.CreateEntity("parent");
            scene.CreateEntity("owner", &parent).AddComponent<Owned>();
        });
        // Gives the unload case a scene at index 1 to load; it needs no content.
        engine.Build().Add("two", nullptr);
        engine.LoadSceneNow(0);
        Entity& e = *engine.Find("parent/owner");
        // Held as a Ref because the component may be gone after the end step, and the test below
        // has to be able to ask.
        Ref<Owned> owned = *e.GetComponent<Owned>();
        engine.Frame();
        engine.Frame();
        ASSERT_EQ(owned->beats, 2);
        ASSERT_EQ(owned->calls, 2);

        c.end(engine, e);
        engine.Frame();  // a destruction or a load completes in this frame
        // Where the owner itself was destroyed there are no counters left to read, and the
        // scheduler's counts below are the whole check.
        if (owned) {
            EXPECT_TRUE(owned->routineEnded) << "the routine's frame was not freed";
            // Taken after the end and before the undo. Work that had merely been paused would
            // raise both counts over the two frames that follow; a second OnCreate on reactivation
            // would show up here too.
            int beats = owned->beats, calls = owned->calls;
            if (c.undo) c.undo(engine, e);
            engine.Frame();
            engine.Frame();
            EXPECT_EQ(owned->beats, beats) << "resumed on reactivation";
            EXPECT_EQ(owned->calls, calls);
        }
        EXPECT_EQ(engine.GetScheduler().RoutineCount(), 0u);
        EXPECT_EQ(engine.GetScheduler().DelayedCallCount(), 0u);
    }
}

// Its routines end their own owner, or another's, from inside a step. The journal must be set
// before a routine that logs is started.
class SelfStopper : public Component {
  public:
    SALVO_KIND(SelfStopper, Component);
    Journal* journal = nullptr;
    Ref<Entity> other;  // deactivated too, when set

    // With firstStep true the deactivation happens inside StartRoutine, before that call has
    // returned; with false it happens while the scheduler is stepping the routine.
    Routine HideSelf(bool firstStep) {
        if (!firstStep) co_await NextFrame();
        GetEntity().SetActive(false);
        // The routine is still executing here, so its frame may be freed only once it reaches the
        // next wait.
        journal->Add("rest of the step");
        co_await NextFrame();
        journal->Add("next step");
    }
    Routine DestroySelf() {
        co_await NextFrame();
        GetEntity().GetEngine().Destroy(GetEntity());
        // Reads the journal through this after Destroy, so the component has to stay alive until
        // the step is over.
        journal->Add("rest of the step");
        co_await NextFrame();
        journal->Add("next step");
    }
    Routine HideOther() {
        co_await NextFrame();
        other->SetActive(false);
    }
};
SALVO_DEFINE_KIND(SelfStopper);

TEST_F(EngineTest, RoutineThatEndsItsOwnOwnerFinishesOnlyItsStep) {
    struct Case {
        const char* what;
        std::function<Routine(SelfStopper&)> routine;
    };
    const Case cases[] = {
        {"deactivates itself in its first step", [](SelfStopper& s) { return s.HideSelf(true); }},
        {"deactivates itself in a later step", [](SelfStopper& s) { return s.HideSelf(false); }},
        {"destroys its entity", [](SelfStopper& s) { return s.DestroySelf(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& stopper = SceneNow().CreateEntity("stopper").AddComponent<SelfStopper>();
        // Set before the start, since the first case logs from within StartRoutine.
        stopper.journal = &journal;
        stopper.StartRoutine(c.routine(stopper));
        Frames(3);
        // The destroyed entity is not found and skips this. A hidden one is reactivated, which
        // would bring out "next step" if its routine had been paused instead of ended, and is then
        // removed so the next case finds only its own stopper.
        if (Entity* left = engine.Find("stopper")) {
            left->SetActive(true);
            Frames(2);
            engine.DestroyImmediate(*left);
        }
        EXPECT_EQ(journal.Take(), (Lines{"rest of the step"}));
        EXPECT_EQ(engine.GetScheduler().RoutineCount(), 0u);
    }
}

TEST_F(EngineTest, RoutineThatDeactivatesAnotherStopsItsWorkDueInTheSameStep) {
    auto& stopper = SceneNow().CreateEntity("stopper").AddComponent<SelfStopper>();
    auto& other = SceneNow().CreateEntity("other").AddComponent<Component>();
    stopper.other = other.GetEntity();
    // Started first so that it steps first in the frame. If Forever went ahead of it, beats would
    // reach 1 before the deactivation.
    stopper.StartRoutine(stopper.HideOther());
    int beats = 0;
    bool ended = false, called = false;
    other.StartRoutine(Forever(&beats, &ended));
    // A zero delay does not call from within Invoke; the call waits for the coming frame, where
    // the deactivation must reach it first.
    other.Invoke([&] { called = true; }, 0.0f);
    Frames(2);
    EXPECT_EQ(beats, 0);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(called);
}

class Nesting : public Component {
  public:
    SALVO_KIND(Nesting, Component);
    Journal* journal = nullptr;
    Routine Outer() {
        journal->Add("outer0");
        co_await NextFrame();
        journal->Add("outer1 before");
        // The inner routine's first step runs inside this call, so inner0 falls between the two
        // outer1 lines. Its next step waits for the following frame, after outer2, although the
        // scheduler is still in the middle of this one.
        StartRoutine(Steps(journal, "inner", 2));
        journal->Add("outer1 after");
        co_await NextFrame();
        journal->Add("outer2");
    }
};
SALVO_DEFINE_KIND(Nesting);

TEST_F(EngineTest, RoutinesStartRoutinesThatRunAtOnceAndThenFromTheNextFrame) {
    auto& n = SceneNow().CreateEntity("n").AddComponent<Nesting>();
    n.journal = &journal;
    n.StartRoutine(n.Outer());
    Frames(4);
    EXPECT_EQ(journal.Take(),
              (Lines{"outer0", "outer1 before", "inner0", "outer1 after", "outer2", "inner1", "inner2"}));
    n.GetEntity().SetActive(false);
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 0u);
}

TEST_F(EngineTest, StoppingRoutinesByIdOrAll) {
    Recorder& r = Make("r", nullptr, false);
    int a = 0, b = 0;
    bool aEnded = false, bEnded = false;
    int idA = r.StartRoutine(Forever(&a, &aEnded));
    r.StartRoutine(Forever(&b, &bEnded));
    Frames(1);
    r.StopRoutine(idA);
    // Checked before any further frame: stopping by id frees the routine's frame at once.
    EXPECT_TRUE(aEnded);
    Frames(2);
    EXPECT_EQ(a, 1);
    // One beat from the frame before the stop and two after it, so stopping a left b alone.
    EXPECT_EQ(b, 3);
    r.StopAllRoutines();
    Frames(1);
    EXPECT_EQ(b, 3);
    EXPECT_TRUE(bEnded);
    EXPECT_TRUE(r.IsActiveAndEnabled()) << "stopping routines is not deactivation";
}

TEST_F(EngineTest, InactiveOwnerStartsNothing) {
    Recorder& r = Make("r", nullptr, false);
    r.GetEntity().SetActive(false);
    journal.Take();
    // The routine object is made before StartRoutine can turn it down, yet not even s0 may appear.
    // The body must therefore not begin until it has been accepted.
    int routine = r.StartRoutine(Steps(&journal, "s", 3));
    bool called = false;
    int call = r.Invoke([&] { called = true; }, 0.0f);
    Frames(3);
    EXPECT_TRUE(journal.Take().empty()) << "a routine ran for an inactive owner";
    EXPECT_FALSE(called);
    EXPECT_FALSE(engine.GetScheduler().IsRunning(routine));
    EXPECT_FALSE(engine.GetScheduler().IsRunning(call));
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 0u);
    EXPECT_EQ(engine.GetScheduler().DelayedCallCount(), 0u);
    // Asserted, not expected, because back() on an empty list is undefined.
    ASSERT_FALSE(engine.GetLog().Lines().empty());
    EXPECT_NE(engine.GetLog().Lines().back().find("r is inactive"), std::string::npos)
        << engine.GetLog().Lines().back();
}

// A component with a routine of its own, which another component may start only on its list.
class Blinker : public Component {
  public:
    SALVO_KIND(Blinker, Component);
    int blinks = 0;
    // Counts before it waits, so the start alone makes one blink; two frames then bring it to 3.
    Routine Blink() {
        while (true) {
            ++blinks;
            co_await NextFrame();
        }
    }
};
SALVO_DEFINE_KIND(Blinker);

TEST_F(EngineTest, AComponentsRoutineRunsOnlyOnItsOwnList) {
    Recorder& other = Make("other", nullptr, false);
    Blinker& blinker = SceneNow().CreateEntity("blinker").AddComponent<Blinker>();
    // On another component's list it would outlive the blinker's deactivation: refused.
    EXPECT_EQ(other.StartRoutine(blinker.Blink()), 0);
    EXPECT_EQ(blinker.blinks, 0) << "a refused routine took a step";
    ASSERT_FALSE(engine.GetLog().Lines().empty());
    EXPECT_NE(engine.GetLog().Lines().back().find("blinker"), std::string::npos)
        << engine.GetLog().Lines().back();
    // Started on its own list from anywhere, it runs and ends with its owner.
    EXPECT_NE(blinker.StartRoutine(blinker.Blink()), 0);
    Frames(2);
    EXPECT_EQ(blinker.blinks, 3);
    blinker.GetEntity().SetActive(false);
    Frames(2);
    EXPECT_EQ(blinker.blinks, 3);
    // A free routine belongs to whoever starts it.
    journal.Take();
    EXPECT_NE(other.StartRoutine(Steps(&journal, "free", 1)), 0);
    Frames(1);
    EXPECT_EQ(journal.Take(), (Lines{"free0", "free1"}));
}

}  // namespace
}  // namespace salvo
