// Time kept exactly at any frame rate: waits, chained tweens, repeating calls, real-time waits
// and physics steps each end within one frame of their ideal time, at steady and ragged paces.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/loop.h"
#include "platform/routine.h"
#include "platform/tween.h"

namespace salvo {
namespace {

using Done = std::function<void()>;

// Counts physics steps for the physics case.
class PhysicsProbe : public Component {
  public:
    std::function<void()> onStep;
    void OnPhysicsStep() override {
        if (onStep) onStep();
    }
};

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
    double ideal;  // when `done` should be called, in seconds of its clock
    bool realClock;
    float timeScale;
    std::function<void(PhysicsProbe& owner, Done done)> start;
};

struct Pace {
    const char* name;
    std::vector<double> frames;  // frame times, repeated in turn
    double Longest() const { return *std::max_element(frames.begin(), frames.end()); }
};

TEST(Timing, EveryTimedThingEndsWithinOneFrameOfItsIdealAtAnyPace) {
    const Behaviour behaviours[] = {
        {"twenty 0.05 s waits", 1.0, false, 1.0f,
         [](PhysicsProbe& o, Done done) { o.StartRoutine(Waits(20, 0.05, false, done)); }},
        {"twenty 0.05 s real-time waits at half speed", 1.0, true, 0.5f,
         [](PhysicsProbe& o, Done done) { o.StartRoutine(Waits(20, 0.05, true, done)); }},
        {"ten chained 0.11 s tweens", 1.1, false, 1.0f,
         [](PhysicsProbe& o, Done done) { Chain(o.GetEntity(), 10, done); }},
        {"the tenth call of a 0.1 s repeating call", 1.0, false, 1.0f,
         [](PhysicsProbe& o, Done done) {
             auto calls = std::make_shared<int>(0);
             o.InvokeRepeating(
                 [calls, done] {
                     if (++*calls == 10) done();
                 },
                 0.1f, 0.1f);
         }},
        {"the fiftieth physics step", 1.0, false, 1.0f,
         [](PhysicsProbe& o, Done done) {
             auto steps = std::make_shared<int>(0);
             o.onStep = [steps, done] {
                 if (++*steps == 50) done();
             };
         }},
    };
    const Pace paces[] = {
        {"30 fps", {1.0 / 30}},   {"45 fps", {1.0 / 45}},
        {"50 fps", {1.0 / 50}},   {"60 fps", {1.0 / 60}},
        {"144 fps", {1.0 / 144}}, {"ragged", {1.0 / 30, 1.0 / 144, 0.021, 1.0 / 60, 0.05, 0.004, 1.0 / 45}},
    };
    for (const Behaviour& b : behaviours) {
        for (const Pace& pace : paces) {
            SCOPED_TRACE(std::string(b.what) + " at " + pace.name);
            Engine engine;
            engine.GetTime().timeScale = b.timeScale;
            auto& owner = engine.ActiveScene().CreateEntity("owner").AddComponent<PhysicsProbe>();
            double doneAt = -1.0;
            int calls = 0;
            b.start(owner, [&] {
                doneAt = b.realClock ? engine.GetTime().realTime : engine.GetTime().time;
                ++calls;
            });
            for (size_t i = 0; doneAt < 0.0 && i < 2000; ++i)
                engine.Frame(pace.frames[i % pace.frames.size()]);
            EXPECT_EQ(calls, 1);
            EXPECT_GE(doneAt, b.ideal - 1e-6) << "ended before its time";
            // The first frame at or after the ideal time: less than one (game-time) frame late.
            const double frame = pace.Longest() * (b.realClock ? 1.0 : b.timeScale);
            EXPECT_LT(doneAt, b.ideal + frame + 1e-6) << "ended " << doneAt - b.ideal << " s late";
        }
    }
}

// A volley of shots 0.05 s apart fires as many shots by a given time at any frame rate.
TEST(Timing, AVolleyFiresTheSameShotsAtThirtyAsAtAHundredFortyFourFps) {
    auto shotsBy = [](double fps, double seconds) {
        Engine engine;
        auto& owner = engine.ActiveScene().CreateEntity("gun").AddComponent<PhysicsProbe>();
        auto shots = std::make_shared<int>(0);
        owner.StartRoutine([](std::shared_ptr<int> count) -> Routine {
            for (int i = 0; i < 100; ++i) {
                ++*count;
                co_await Seconds(0.05);
            }
        }(shots));
        while (engine.GetTime().time < seconds - 1e-9) engine.Frame(1.0 / fps);
        return *shots;
    };
    EXPECT_EQ(shotsBy(30, 1.0), 21);  // at 0, 0.05, …, 1.0
    EXPECT_EQ(shotsBy(144, 1.0), 21);
    EXPECT_EQ(shotsBy(45, 2.0), 41);
}

}  // namespace
}  // namespace salvo
