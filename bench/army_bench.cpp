// The army half of a level in steady play, headless: level 2 as shipped (its track, pickups,
// boxes, enemy group, physics and camera), with the army grown to 20 rows of 10 rounds and its
// gates taken away so the formation stays that size, run by the autoplay bot. The head is sent
// back along the track before the finish, so every timed frame is a frame of play.
//
// Also the pool's gain: handing out a pooled row against spawning a fresh copy of the template.
#include <benchmark/benchmark.h>

#include "army/bullets_controller.h"
#include "army/bullets_row.h"
#include "army/gate_element.h"
#include "bench/game_bench.h"
#include "bot/autoplay_bot.h"
#include "core/main_controller.h"
#include "gun/bullet_pool.h"
#include "platform/loop.h"
#include "platform/path.h"
#include "platform/physics.h"
#include "scenes/army_templates.h"
#include "scenes/game_scenes.h"

namespace {

using namespace salvo;
using namespace salvo::bench;

void BM_SteadyArmyFrame(benchmark::State& state) {
    Engine engine;
    SetUpGame(engine);
    engine.AddSceneLoadedHook([](Scene& scene) { AddAutoplayBot(scene, false); });
    engine.LoadSceneNow(2);
    for (GateElement* gate : engine.FindComponents<GateElement>()) gate->GetEntity().SetActive(false);
    while (MainController::instance->GameState() != GameState::Gameplay) engine.Frame();
    BulletsController& army = *BulletsController::instance;
    army.UpdateLength(20 - army.l);
    while (army.w < 9) army.UpdateWidth(1);
    PathFollower& head = *engine.Find("Army/Head")->GetComponent<PathFollower>();
    const float restart = head.distance, turn = head.path->Length() - 50.0f;
    for (int i = 0; i < 120; ++i) engine.Frame();  // the new rows catch up

    int shown = 0;
    for (const Ref<Entity>& row : army._bulletRowsList)
        for (const Ref<Entity>& b : row->GetComponent<BulletsRow>()->childBullets)
            shown += b->ActiveInHierarchy();
    for (auto _ : state) {
        engine.Frame();
        if (head.distance > turn) head.distance = restart;
    }
    state.counters["rows"] = static_cast<double>(army._bulletRowsList.size());
    state.counters["rounds"] = shown;
    state.counters["entities"] = static_cast<double>(engine.EntityCount());
}
BENCHMARK(BM_SteadyArmyFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A row as the army takes one: from the pool (a free copy exists) or spawned afresh.
void RowSetup(Engine& engine, BulletPool*& pool) {
    RegisterArmyTemplates(engine, LevelRowTemplate{});
    Engine::BuildScope scope(engine);
    pool = &engine.ActiveScene().CreateEntity("BulletPool").AddComponent<BulletPool>();
    pool->bulletPrefabs = {kBulletRowTemplate};
}

void BM_RowFromPool(benchmark::State& state) {
    Engine engine;
    BulletPool* pool = nullptr;
    RowSetup(engine, pool);
    engine.Frame();
    for (auto _ : state) {
        Entity* row = pool->GetBullet(kBulletRowTemplate);
        row->SetActive(true);
        row->GetComponent<BulletsRow>()->IncreaseWidth();
        row->SetActive(false);  // back to the pool
    }
}
BENCHMARK(BM_RowFromPool)->Unit(benchmark::kMicrosecond);

void BM_RowFreshSpawn(benchmark::State& state) {
    Engine engine;
    BulletPool* pool = nullptr;
    RowSetup(engine, pool);
    engine.Frame();
    int n = 0;
    for (auto _ : state) {
        Entity* row = SpawnAsBuilt(engine, kBulletRowTemplate);
        row->GetComponent<BulletsRow>()->IncreaseWidth();
        engine.DestroyImmediate(*row);
        // A frame now and then, untimed, as play would run them: it clears the engine's queue of
        // first-frame calls, which would otherwise only grow here.
        if (++n % 32 == 0) {
            state.PauseTiming();
            engine.Frame();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RowFreshSpawn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
