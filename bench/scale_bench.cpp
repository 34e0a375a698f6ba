// How the engine's costs grow with the scene, headless:
//   - BM_RoutineStart, BM_OwnerTeardown, BM_TweenedUnload, BM_BodyRemoval at 2,000 and 8,000:
//     starting a routine on each of N components in one frame; deactivating N owners of a
//     routine and a delayed call each; loading a scene over N entities with a running tween
//     each; taking N resting bodies out of the physics world. Linear costs keep the 8,000
//     figure near 4 times the 2,000 one. Body removal is also timed with cold caches (`cold:1`):
//     2,000 resting pieces (about 13 MB) fit in this machine's 32 MB cache right after they
//     settle and 8,000 (about 53 MB) do not, so the warm pair compares cache hits with misses.
//   - BM_LevelFrameHeadless: a frame of level 2 played by the bot, as shipped and at 16 times its
//     content (about 13,000 entities): mean CPU per frame.
//   - BM_Fight: a frame of the army's fight with 320 enemies, which never runs out: the fallen are
//     replaced between frames, so 320 stand in every timed frame.
//   - BM_LevelTwoRun: one bot run of level 2 to the finish: the busiest frame, the mean, and the
//     inactive entities left in the scene at the finish, all of them and those outside the bullet
//     pool (`unpooled`); BM_LevelTwoToEnd: the same counts once the level is won.
//     SALVO_BENCH_LEFTOVERS=1 prints the unpooled ones grouped by path.
//
//   build/release/bench/scale_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "army/bullets_snake_shooter.h"
#include "army/enemies_group.h"
#include "bench/game_bench.h"
#include "bench/level_sizes.h"
#include "bot/autoplay_bot.h"
#include "core/main_controller.h"
#include "gun/bullet_pool.h"
#include "platform/loop.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/tween.h"
#include "scenes/game_scenes.h"
#include "scenes/level_data.h"
#include "scenes/volley_templates.h"

namespace {

using namespace salvo;
using namespace salvo::bench;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Routine WaitLong() {
    co_await Seconds(100.0);
}

// N entities under one root with one plain component each.
std::vector<Component*> Crowd(Engine& engine, int n) {
    Engine::BuildScope scope(engine);
    Entity& root = engine.ActiveScene().CreateEntity("root");
    std::vector<Component*> all;
    for (int i = 0; i < n; ++i)
        all.push_back(&engine.ActiveScene().CreateEntity("e", &root).AddComponent<Component>());
    return all;
}

void BM_RoutineStart(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Engine engine;
        std::vector<Component*> owners = Crowd(engine, n);
        engine.Frame();
        const auto start = Clock::now();
        for (Component* c : owners) c->StartRoutine(WaitLong());
        engine.Frame();
        state.SetIterationTime(Since(start));
    }
}
BENCHMARK(BM_RoutineStart)
    ->Arg(2000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_OwnerTeardown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Engine engine;
        std::vector<Component*> owners = Crowd(engine, n);
        engine.Frame();
        for (Component* c : owners) {
            c->StartRoutine(WaitLong());
            c->Invoke([] {}, 100.0f);
        }
        engine.Frame();
        const auto start = Clock::now();
        for (Component* c : owners) c->GetEntity().SetActive(false);
        engine.Frame();
        state.SetIterationTime(Since(start));
    }
}
BENCHMARK(BM_OwnerTeardown)
    ->Arg(2000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_TweenedUnload(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Engine engine;
        engine.Build().Add("tweened", [n](Scene& scene) {
            Entity& root = scene.CreateEntity("root");
            for (int i = 0; i < n; ++i) {
                Entity& e = scene.CreateEntity("e", &root);
                Tweens().MoveX(e, 10.0f, 100.0f);
            }
        });
        engine.Build().Add("empty", nullptr);
        engine.LoadSceneNow(0);
        engine.Frame();
        const auto start = Clock::now();
        engine.LoadSceneNow(1);
        engine.Frame();
        state.SetIterationTime(Since(start));
    }
}
BENCHMARK(BM_TweenedUnload)
    ->Arg(2000)
    ->Arg(8000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Writes through more memory than the processor's caches hold, so what follows starts cold.
void EvictCaches() {
    static std::vector<char> junk(64u << 20);
    for (size_t i = 0; i < junk.size(); i += 64) ++junk[i];
    benchmark::DoNotOptimize(junk.data());
}

void BM_BodyRemoval(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const bool cold = state.range(1) != 0;
    for (auto _ : state) {
        Engine engine;
        engine.AddSubsystem(std::make_unique<PhysicsWorld>());
        PhysicsWorld& world = *engine.FindSubsystem<PhysicsWorld>();
        std::vector<Entity*> bodies;
        {
            Engine::BuildScope scope(engine);
            Scene& scene = engine.ActiveScene();
            Entity& ground = scene.CreateEntity("Ground");
            ground.SetPosition({0.0f, -0.5f, 0.0f});
            ground.AddComponent<BoxCollider>().size = {1000.0f, 1.0f, 1000.0f};
            // Apart from each other, each resting on the ground, with a trigger beside it.
            const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
            for (int i = 0; i < n; ++i) {
                Entity& e = scene.CreateEntity("Piece");
                e.SetPosition(
                    {static_cast<float>(i % side) * 1.5f, 0.2f, static_cast<float>(i / side) * 1.5f});
                e.AddComponent<BoxCollider>().size = glm::vec3(0.4f);
                e.AddComponent<RigidBody>();
                Entity& t = scene.CreateEntity("Zone", &e);
                auto& zone = t.AddComponent<SphereCollider>();
                zone.isTrigger = true;
                zone.radius = 0.3f;
                bodies.push_back(&e);
            }
        }
        for (int i = 0; i < 60; ++i) world.PhysicsStep(0.02f);  // they settle and sleep
        if (cold) EvictCaches();
        const auto start = Clock::now();
        for (Entity* e : bodies) e->SetActive(false);
        world.PhysicsStep(0.02f);
        state.SetIterationTime(Since(start));
    }
}
BENCHMARK(BM_BodyRemoval)
    ->ArgNames({"bodies", "cold"})
    ->ArgsProduct({{2000, 8000}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

std::unique_ptr<Engine> LevelEngine() {
    auto engine = std::make_unique<Engine>();
    SetUpGame(*engine);
    engine->AddSceneLoadedHook([](Scene& scene) { AddAutoplayBot(scene, false); });
    engine->LoadSceneNow(kLevel);
    PlayUntilGameplay(*engine);
    return engine;
}

void BM_LevelFrameHeadless(benchmark::State& state) {
    UseLevelOfSize(static_cast<int>(state.range(0)));
    auto engine = LevelEngine();
    for (auto _ : state) engine->Frame();
    state.counters["entities"] = static_cast<double>(engine->EntityCount());
}
BENCHMARK(BM_LevelFrameHeadless)
    ->ArgName("size")
    ->Arg(1)
    ->Arg(16)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

// Level 2 with 320 enemies in two groups of 160 (16 abreast, 10 deep, a level file holds at most
// 200 a group) one behind the other shortly after the start, on the road itself (no tower to sink
// and end the group), and no boxes on the way: the timed frames are those from the volley at the
// first group on, while the groups march.
json FightLevel() {
    json level = OriginalLevel();
    json enemies = json::array();
    for (int i = 0; i < 160; ++i) enemies.push_back({-2.4 + 0.32 * (i % 16), 0.4 * (i / 16)});
    level["enemyGroups"] = json::array({{{"at", 60}, {"x", 0}, {"speed", 1.5}, {"enemies", enemies}},
                                        {{"at", 64}, {"x", 0}, {"speed", 1.5}, {"enemies", enemies}}});
    level["boxes"] = json::array();
    return level;
}

// A fight that never runs out: every enemy that falls is replaced where it stood by one taken from
// reserves standing far off the road, between the timed frames, so 320 stand at the start of every
// timed frame. `live` is the mean of the enemies standing after a frame (before the replacements),
// `shots` the shots fired and `replaced` the enemies that fell, over the timed frames.
void BM_Fight(benchmark::State& state) {
    UseLevelContent("fight320", FightLevel());
    auto engine = LevelEngine();
    std::vector<EnemiesGroup*> fighting = engine->FindComponents<EnemiesGroup>(true);
    // The reserves: two posts of 200 still enemies, far off the road.
    std::vector<Ref<Entity>> reserve;
    {
        Engine::BuildScope scope(*engine);
        LevelEnemyGroup still;
        for (int i = 0; i < 200; ++i)
            still.enemies.push_back({0.5f * static_cast<float>(i % 20), 0.5f * (i / 20)});
        for (float x : {500.0f, 520.0f}) {
            Entity& post = BuildEnemyPost(engine->ActiveScene(), still);
            post.SetPosition({x, 0.0f, 0.0f});
            for (const Ref<Entity>& e : post.GetComponentInChildren<EnemiesGroup>()->_enemiesList)
                reserve.push_back(e);
        }
    }
    EnemiesGroup* first = fighting.empty() ? nullptr : fighting.front();
    for (int i = 0; i < 3600 && first && !first->canMove; ++i) engine->Frame();
    // Where each fighting enemy stands in its group, to put a replacement there.
    struct Slot {
        EnemiesGroup* group;
        size_t index;
        Entity* stand;
        glm::vec3 at;
    };
    std::vector<Slot> slots;
    for (EnemiesGroup* g : fighting)
        for (size_t i = 0; i < g->_enemiesList.size(); ++i)
            if (Entity* e = g->_enemiesList[i].Get())
                slots.push_back({g, i, e->Parent(), e->LocalPosition()});
    auto standing = [&] {
        int n = 0;
        for (const Slot& s : slots)
            n += s.group->_enemiesList[s.index] && s.group->_enemiesList[s.index]->ActiveSelf();
        return n;
    };
    BulletsSnakeShooter* shooter = engine->FindComponent<BulletsSnakeShooter>();
    const int shotsBefore = shooter ? shooter->shotsFired : 0;
    double live = 0.0;
    int frames = 0, replaced = 0;
    size_t taken = 0;
    for (auto _ : state) {
        engine->Frame();
        state.PauseTiming();
        live += standing();
        ++frames;
        for (const Slot& s : slots) {
            if (s.group->_enemiesList[s.index] || taken >= reserve.size()) continue;
            Entity* e = reserve[taken++].Get();
            if (!e) continue;
            e->SetActive(false);
            e->SetParent(s.stand, false);
            e->SetLocalPosition(s.at);
            e->SetActive(true);
            s.group->_enemiesList[s.index] = *e;
            ++replaced;
        }
        state.ResumeTiming();
    }
    state.counters["live"] = frames ? live / frames : 0.0;
    state.counters["shots"] = shooter ? shooter->shotsFired - shotsBefore : 0;
    state.counters["replaced"] = replaced;
    state.counters["fighting"] = first && first->canMove ? 1 : 0;
}
BENCHMARK(BM_Fight)->Unit(benchmark::kMicrosecond)->Iterations(240);

// The inactive entities of a scene, counted once each: all of them, and those outside the bullet
// pool's copies (whose free ones wait inactive for their next shot). With `breakdown`, the latter
// are printed on standard error grouped by the path of the topmost inactive entity of each
// subtree, digits folded, so a run says what it leaves behind.
struct Leftovers {
    size_t inactive = 0;
    size_t unpooled = 0;
};

Leftovers CountLeftovers(Engine& engine, bool breakdown) {
    const BulletPool* pool = BulletPool::instance;
    Leftovers out;
    std::map<std::string, std::pair<size_t, size_t>> groups;  // path -> (subtrees, entities)
    struct Item {
        Entity* entity;
        bool inPool;
        std::string group;  // the topmost inactive entity's folded path, empty while active
    };
    std::vector<Item> stack;
    for (Entity* root : engine.ActiveScene().Roots()) stack.push_back({root, false, {}});
    while (!stack.empty()) {
        Item item = stack.back();
        stack.pop_back();
        Entity& e = *item.entity;
        const bool inPool = item.inPool || (pool && pool->Holds(e));
        if (!e.ActiveInHierarchy()) {
            ++out.inactive;
            if (!inPool) {
                ++out.unpooled;
                if (item.group.empty()) {
                    std::string path = e.Path();
                    for (char& c : path)
                        if (c >= '0' && c <= '9') c = '#';
                    item.group = path;
                    ++groups[path].first;
                }
                ++groups[item.group].second;
            }
        }
        for (Entity* c : e.Children()) stack.push_back({c, inPool, item.group});
    }
    if (breakdown)
        for (const auto& [path, counts] : groups)
            std::fprintf(stderr, "  %5zu in %3zu  %s\n", counts.second, counts.first, path.c_str());
    return out;
}

// SALVO_BENCH_LEFTOVERS=1 prints what the level runs leave inactive.
bool PrintLeftovers() {
    const char* flag = std::getenv("SALVO_BENCH_LEFTOVERS");
    return flag && std::string(flag) == "1";
}

void BM_LevelTwoRun(benchmark::State& state) {
    UseLevelOfSize(1);
    double busiest = 0.0, busiestAt = 0.0, total = 0.0;
    int frames = 0;
    size_t entities = 0;
    Leftovers left;
    for (auto _ : state) {
        total = 0.0;
        auto engine = LevelEngine();
        while (MainController::instance->GameState() == GameState::Gameplay &&
               engine->GetTime().time < 300.0) {
            auto start = Clock::now();
            engine->Frame();
            const double took = Since(start);
            total += took;
            ++frames;
            if (took > busiest) busiest = took, busiestAt = engine->GetTime().time;
        }
        entities = engine->EntityCount();
        if (PrintLeftovers()) std::fprintf(stderr, "level 2, inactive at the finish line:\n");
        left = CountLeftovers(*engine, PrintLeftovers());
    }
    state.SetIterationTime(total);
    state.counters["busiest_us"] = busiest * 1e6;
    state.counters["busiest_at_s"] = busiestAt;
    state.counters["mean_us"] = total * 1e6 / std::max(frames, 1);
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["inactive"] = static_cast<double>(left.inactive);
    state.counters["unpooled"] = static_cast<double>(left.unpooled);
}
BENCHMARK(BM_LevelTwoRun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same run played on through the gun run to the end of the level: what is left then.
void BM_LevelTwoToEnd(benchmark::State& state) {
    UseLevelOfSize(1);
    size_t entities = 0;
    Leftovers left;
    double at = 0.0;
    bool won = false;
    for (auto _ : state) {
        auto engine = LevelEngine();
        while (MainController::instance->GameState() != GameState::Levelwin &&
               MainController::instance->GameState() != GameState::Levelfail &&
               engine->GetTime().time < 300.0)
            engine->Frame();
        at = engine->GetTime().time;
        won = MainController::instance->GameState() == GameState::Levelwin;
        entities = engine->EntityCount();
        if (PrintLeftovers()) std::fprintf(stderr, "level 2, inactive at the level's end:\n");
        left = CountLeftovers(*engine, PrintLeftovers());
    }
    state.counters["end_at_s"] = at;
    state.counters["won"] = won ? 1 : 0;
    state.counters["entities"] = static_cast<double>(entities);
    state.counters["inactive"] = static_cast<double>(left.inactive);
    state.counters["unpooled"] = static_cast<double>(left.unpooled);
}
BENCHMARK(BM_LevelTwoToEnd)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
