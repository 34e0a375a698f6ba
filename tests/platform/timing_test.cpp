// The display never changes the game: the engine runs fixed ticks whatever the pace real time is
// handed to it at, so waits, chained tweens, repeating calls, real-time waits and physics steps
// end on the same tick at steady and ragged paces. Waits end on tick boundaries, one a tick at most,
// and physics steps once a tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/loop.h"
#include "platform/routine.h"
#include "platform/tween.h"

namespace salvo {
namespace {

using Done = std::function<void()>;

// Counts physics steps for the physics case.
class PhysicsProbe : public Component {
  public:
    SALVO_KIND(PhysicsProbe, Component);
    std::function<void()> onStep;
    void OnPhysicsStep() override {
        if (onStep) onStep();
    }
};
SALVO_DEFINE_KIND(PhysicsProbe);

Routine Waits(int count, double each, bool realTime, Done done) {
    for (int i = 0; i < count; ++i) {
        if (realTime)
            co_await RealSeconds(each);
        else
            co_await Seconds(each);
    }
    done();
}

// `left` tweens of 0.11 s, each started from the completion of the one before.
void Chain(Entity& e, int left, Done done) {
    Tweens().Value(e, 0.0f, 1.0f, 0.11f, nullptr).SetEase(Ease::Linear).OnComplete([&e, left, done] {
        if (left > 1)
            Chain(e, left - 1, done);
        else
            done();
    });
}

struct Behaviour {
    const char* what;
    int ticks;  // the tick `done` is called in, counted from the start
    float timeScale;
    std::function<void(PhysicsProbe& owner, Done done)> start;
};

struct Pace {
    const char* name;
    std::vector<double> frames;  // displayed frames' lengths, repeated in turn
};

TEST(Timing, EveryTimedThingEndsOnTheSameTickAtAnyDisplayPace) {
    const Behaviour behaviours[] = {
        // 0.05 s is three ticks: twenty of them are sixty.
        {"twenty 0.05 s waits", 60, 1.0f,
         [](PhysicsProbe& o, Done done) { o.StartRoutine(Waits(20, 0.05, false, done)); }},
        // Each wait ends on the first tick at or after its due time: 0.025 s takes two.
        {"twenty 0.025 s waits", 40, 1.0f,
         [](PhysicsProbe& o, Done done) { o.StartRoutine(Waits(20, 0.025, false, done)); }},
        // A wait shorter than a tick is one tick.
        {"ten 0.001 s waits", 10, 1.0f,
         [](PhysicsProbe& o, Done done) { o.StartRoutine(Waits(10, 0.001, false, done)); }},
        {"twenty 0.05 s real-time waits at half speed", 60, 0.5f,
         [](PhysicsProbe& o, Done done) { o.StartRoutine(Waits(20, 0.05, true, done)); }},
        // A tween lasts whole ticks, and one chained from another's end starts at the next tick:
        // 0.11 s is seven ticks, and ten of them end in the 70th.
        {"ten chained 0.11 s tweens", 70, 1.0f,
         [](PhysicsProbe& o, Done done) { Chain(o.GetEntity(), 10, done); }},
        {"the tenth call of a 0.1 s repeating call", 60, 1.0f,
         [](PhysicsProbe& o, Done done) {
             auto calls = std::make_shared<int>(0);
             o.InvokeRepeating(
                 [calls, done] {
                     if (++*calls == 10) done();
                 },
                 0.1f, 0.1f);
         }},
        // Physics steps on the tick: the sixtieth step comes in the sixtieth tick.
        {"the sixtieth physics step", 60, 1.0f,
         [](PhysicsProbe& o, Done done) {
             auto steps = std::make_shared<int>(0);
             o.onStep = [steps, done] {
                 if (++*steps == 60) done();
             };
         }},
    };
    const Pace paces[] = {
        {"30 Hz", {1.0 / 30}},   {"45 Hz", {1.0 / 45}},
        {"60 Hz", {1.0 / 60}},   {"120 Hz", {1.0 / 120}},
        {"144 Hz", {1.0 / 144}}, {"ragged", {1.0 / 30, 1.0 / 144, 0.021, 1.0 / 60, 0.05, 0.004, 1.0 / 45}},
    };
    for (const Behaviour& b : behaviours) {
        for (const Pace& pace : paces) {
            SCOPED_TRACE(std::string(b.what) + " at " + pace.name);
            Engine engine;
            engine.GetTime().timeScale = b.timeScale;
            auto& owner = engine.ActiveScene().CreateEntity("owner").AddComponent<PhysicsProbe>();
            int64_t doneIn = -1, doneInGame = -1;
            int calls = 0;
            b.start(owner, [&] {
                doneIn = engine.GetTime().realTicks;
                doneInGame = engine.GetTime().gameTicks;
                ++calls;
            });
            for (size_t i = 0; doneIn < 0 && i < 2000; ++i)
                engine.AdvanceRealTime(pace.frames[i % pace.frames.size()]);
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(doneIn, b.ticks);
            EXPECT_EQ(doneInGame, static_cast<int64_t>(b.ticks * b.timeScale));
        }
    }
}

// A volley of shots 0.05 s apart fires the same shots by a given time at any display rate.
TEST(Timing, AVolleyFiresTheSameShotsAtThirtyAsAtAHundredFortyFourHz) {
    auto shotsBy = [](double hz, double seconds) {
        Engine engine;
        auto& owner = engine.ActiveScene().CreateEntity("gun").AddComponent<PhysicsProbe>();
        auto shots = std::make_shared<std::vector<int64_t>>();
        owner.StartRoutine([](std::shared_ptr<std::vector<int64_t>> at) -> Routine {
            for (int i = 0; i < 100; ++i) {
                at->push_back(GetTime().gameTicks);
                co_await Seconds(0.05);
            }
        }(shots));
        while (engine.GetTime().time < seconds + 0.1) engine.AdvanceRealTime(1.0 / hz);
        const int64_t by = engine.TicksFor(seconds);
        return std::count_if(shots->begin(), shots->end(), [&](int64_t t) { return t <= by; });
    };
    EXPECT_EQ(shotsBy(30, 1.0), 21);  // at 0, 0.05, …, 1.0
    EXPECT_EQ(shotsBy(144, 1.0), 21);
    EXPECT_EQ(shotsBy(45, 2.0), 41);
}

// Real time handed over in bits adds up to whole ticks; a stall runs at most a few ticks and is
// said once, and the game goes on from where it was.
TEST(Timing, RealTimeAddsUpToTicksAndAStallIsCappedAndSaidOnce) {
    Engine engine;
    int ticks = 0;
    for (int i = 0; i < 144; ++i) ticks += engine.AdvanceRealTime(1.0 / 144);
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(engine.GetTime().realTicks, 60);
    EXPECT_EQ(engine.AdvanceRealTime(0.0), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(engine.AdvanceRealTime(3.0), Engine::kMaxTicksPerAdvance);
    EXPECT_EQ(engine.AdvanceRealTime(1.0 / 60), 1) << "the stall's rest was not dropped";
    EXPECT_EQ(engine.AdvanceRealTime(3.0), Engine::kMaxTicksPerAdvance);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "salvo: the game fell 2.800 s behind real time and goes on from where it was (said once)\n");
    EXPECT_TRUE(engine.GetLog().Lines().empty()) << "the game's log is the game's";
}

}  // namespace
}  // namespace salvo
