// The frame loop's own cost: 2,000 entities with a ticking component each and 1,000 live staged
// routines, stepped headless at 60 frames a second.
#include <benchmark/benchmark.h>

#include "platform/loop.h"
#include "platform/routine.h"

namespace {

using namespace salvo;

class Spinner : public Component {
  public:
    SALVO_KIND(Spinner, Component);
    float angle = 0.0f;
    void OnFrame() override {
        angle += 90.0f * GetTime().deltaTime;
        GetEntity().SetLocalEulerAngles({0.0f, angle, 0.0f});
    }
};
SALVO_DEFINE_KIND(Spinner);

class Pulser : public Component {
  public:
    SALVO_KIND(Pulser, Component);
    int beats = 0;
    void OnFirstFrame() override { StartRoutine(Beat()); }
    Routine Beat() {
        while (true) {
            co_await Seconds(0.05);
            ++beats;
            co_await NextFrame();
        }
    }
};
SALVO_DEFINE_KIND(Pulser);

// 2,000 entities under one root, each with a ticking component, every other one with a routine.
void BuildCrowd(Scene& scene) {
    Entity& root = scene.CreateEntity("root");
    for (int i = 0; i < 2000; ++i) {
        // Built by append: g++ 12 at -O3 warns falsely (-Wrestrict) on "literal" + std::string.
        std::string name = "e";
        name += std::to_string(i);
        Entity& e = scene.CreateEntity(std::move(name), &root);
        e.AddComponent<Spinner>();
        if (i % 2 == 0) e.AddComponent<Pulser>();
    }
}

void BM_Frame(benchmark::State& state) {
    Engine engine;
    BuildCrowd(engine.ActiveScene());
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.counters["routines"] = static_cast<double>(engine.GetScheduler().RoutineCount());
    state.counters["ns_per_frame"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// Loading a scene over that crowd: every component is deactivated and destroyed, and its
// routines end.
void BM_LoadOverCrowd(benchmark::State& state) {
    Engine engine;
    engine.Build().Add("crowd", [](Scene& scene) { BuildCrowd(scene); });
    engine.Build().Add("empty", nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        engine.LoadSceneNow(0);
        engine.Frame();
        state.ResumeTiming();
        engine.LoadSceneNow(1);
    }
}
BENCHMARK(BM_LoadOverCrowd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
