// The pistol runner at full fire, headless: the scene "levels" as shipped (its generated track,
// physics and camera), the count above the slots so every pistol fires, and a barrel field
// standing 53 to 75 units ahead whose barrels never burst, so about 40 bullets are in flight in
// every timed frame. The runner stands still, so every timed frame is the same frame of play.
#include <benchmark/benchmark.h>

#include "bench/game_bench.h"
#include "platform/physics.h"
#include "runner/barrell_obstacle.h"
#include "runner/bullets.h"
#include "runner/operation_type.h"
#include "runner/player.h"
#include "scenes/runner_modules.h"
#include "scenes/runner_templates.h"

namespace {

using namespace salvo;
using namespace salvo::bench;

void BM_RunnerAtFullFire(benchmark::State& state) {
    Engine engine;
    SetUpGame(engine);
    engine.LoadSceneNow(engine.Build().IndexOf("levels"));
    engine.Frame();
    Player& player = *engine.FindComponent<Player>();

    // The barrel field, twice, ahead of the runner.
    RunnerTrackData track = LoadRunnerTrack();
    size_t field = 0;
    for (size_t i = 0; i < track.modules.size(); ++i)
        if (track.modules[i].name == "barrel field") field = i;
    for (float z : {53.0f, 63.0f})
        if (Entity* m = engine.Spawn(RunnerModuleTemplate(field), {0.0f, 0.0f, z}, glm::quat(1, 0, 0, 0)))
            for (int r = 0; r < m->ChildCount(); ++r) m->Child(r)->SetLocalPosition({0.0f, 0.0f, 4.0f * r});
    engine.Frame();
    for (BarrellObstacle* barrel : engine.FindComponents<BarrellObstacle>()) barrel->number = 1 << 30;

    // Every slot firing: a door that raises the count above the slots.
    Entity* door;
    {
        Engine::BuildScope scope(engine);
        door = &engine.ActiveScene().CreateEntity("Door");
        door->AddComponent<BoxCollider>().isTrigger = true;
        door->SetTag("opera");
        door->AddComponent<OperationType>();
    }
    engine.Frame();
    player.speed_player = 0.0f;
    player.gamerun = true;
    auto& op = *door->GetComponent<OperationType>();
    op.number = 100;
    player.OnTriggerContact(*door->GetComponent<Collider>());
    for (int i = 0; i < 120; ++i) engine.Frame();  // the stream of bullets fills

    // Bullets in flight are counted on one frame in 64, so the count costs the timing little.
    double bullets = 0.0;
    int64_t counted = 0, frame = 0;
    for (auto _ : state) {
        engine.Frame();
        if ((++frame & 63) == 0) {
            bullets += static_cast<double>(engine.FindComponent<Bullets>()->in_flight().size());
            ++counted;
        }
    }
    state.counters["pistols"] = static_cast<double>(player.pistols.size());
    state.counters["bullets"] = counted ? bullets / static_cast<double>(counted) : 0.0;
    state.counters["barrels"] = static_cast<double>(engine.FindComponents<BarrellObstacle>().size());
    state.counters["entities"] = static_cast<double>(engine.EntityCount());
}
BENCHMARK(BM_RunnerAtFullFire)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
