// What a level costs as it grows: level 2 as shipped and made 4 and 16 times as long by this
// bench (its track, gates, pickups, boxes and enemies repeated end to end, written to a content
// folder of its own), played by the autoplay bot.
//   - BM_LevelFrame: a frame of play in a window (Xvfb or offscreen), finished on the GPU, with
//     draw calls per frame (mean and most). Arguments: the level's size, the multisampling.
//   - BM_SceneLoadHeadless: loading the level and running its first frame, without a window and
//     without the bot. first_ms is the first load of that size in the process (what a headless
//     run pays; the first size also pays the process's first load of anything).
//   - BM_BotFirstFrame: the bot's survey of the track (where each gate and pickup stands).
//   - BM_LevelTwoTriangles: level 2 played through in a window: triangles a frame, mean and most.
//
//   xvfb-run -a -s "-screen 0 720x1280x24" build/release/bench/level_bench
//   xvfb-run -a -s "-screen 0 720x1280x24" taskset -c 0,1 build/release/bench/level_bench
//       --benchmark_filter='BM_LevelFrame/size:1/' (on two cores)
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "bench/game_bench.h"
#include "bench/level_sizes.h"
#include "bot/autoplay_bot.h"
#include "core/main_controller.h"
#include "platform/gl/renderer.h"
#include "platform/loop.h"
#include "platform/path.h"
#include "platform/physics.h"
#include "platform/sdl/window.h"
#include "scenes/game_scenes.h"
#include "scenes/level_data.h"

namespace {

using namespace salvo;
using namespace salvo::bench;

std::unique_ptr<Engine> MakeEngine(bool bot = true) {
    auto engine = std::make_unique<Engine>();
    SetUpGame(*engine);
    if (bot) engine->AddSceneLoadedHook([](Scene& scene) { AddAutoplayBot(scene, false); });
    return engine;
}

// A window with the renderer drawing into it, and an engine with the level loaded.
struct DrawnLevel {
    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
    GlRenderer* renderer = nullptr;
};

DrawnLevel OpenDrawnLevel(int samples) {
    WindowOptions options;
    options.vsync = false;
    options.samples = samples;
    options.title = "salvo level bench";
    DrawnLevel level;
    level.window = std::make_unique<Window>(options);
    level.engine = MakeEngine();
    auto owned = std::make_unique<GlRenderer>(*level.window);
    level.renderer = owned.get();
    level.engine->AddSubsystem(std::move(owned));
    level.engine->LoadSceneNow(kLevel);
    return level;
}

void BM_LevelFrame(benchmark::State& state) {
    UseLevelOfSize(static_cast<int>(state.range(0)));
    DrawnLevel level = OpenDrawnLevel(static_cast<int>(state.range(1)));
    Window* window = level.window.get();
    Engine* engine = level.engine.get();
    GlRenderer* renderer = level.renderer;
    PlayUntilGameplay(*engine);

    long long calls = 0, frames = 0, triangles = 0;
    int most = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine->Frame();
        glFinish();
        window->Present();
        calls += renderer->DrawCalls();
        most = std::max(most, renderer->DrawCalls());
        triangles += renderer->Stats().triangles;
        ++frames;
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["draw_calls"] = static_cast<double>(calls) / static_cast<double>(std::max(frames, 1LL));
    state.counters["most_calls"] = most;
    state.counters["triangles"] = static_cast<double>(triangles) / static_cast<double>(std::max(frames, 1LL));
    state.counters["most_triangles"] = static_cast<double>(renderer->MostTriangles());
    state.counters["ms_per_frame"] = ms / static_cast<double>(std::max(frames, 1LL));
    level.engine.reset();
    level.window.reset();
}
BENCHMARK(BM_LevelFrame)
    ->ArgNames({"size", "samples"})
    ->Args({1, 0})
    ->Args({1, 4})
    ->Args({4, 4})
    ->Args({16, 4})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// Level 2 played by the bot from its start to the win screen (at most 90 s of game time), drawn
// every third frame: the triangles of a frame, on average and at the busiest moment.
void BM_LevelTwoTriangles(benchmark::State& state) {
    UseLevelOfSize(1);
    for (auto _ : state) {
        DrawnLevel level = OpenDrawnLevel(0);
        Window* window = level.window.get();
        Engine* engine = level.engine.get();
        GlRenderer* renderer = level.renderer;
        long long triangles = 0, drawn = 0;
        for (int frame = 0; frame < static_cast<int>(90.0 / kDt); ++frame) {
            renderer->drawing = frame % 3 == 0;
            engine->Frame();
            if (renderer->drawing) {
                window->Present();
                triangles += renderer->Stats().triangles;
                ++drawn;
            }
            if (MainController::instance && MainController::instance->GameState() == GameState::Levelwin)
                break;
        }
        state.counters["triangles"] =
            static_cast<double>(triangles) / static_cast<double>(std::max(drawn, 1LL));
        state.counters["most_triangles"] = static_cast<double>(renderer->MostTriangles());
        state.counters["frames_drawn"] = static_cast<double>(drawn);
        level.engine.reset();
        level.window.reset();
    }
}
BENCHMARK(BM_LevelTwoTriangles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_SceneLoadHeadless(benchmark::State& state) {
    UseLevelOfSize(static_cast<int>(state.range(0)));
    auto engine = MakeEngine(false);  // the bot's survey is measured below
    // Google Benchmark calls this more than once for each size: the first load of each size in the
    // process is kept, under its size.
    static std::map<int64_t, double> firstBySize;
    double& first = firstBySize.try_emplace(state.range(0), -1.0).first->second;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        engine->LoadSceneNow(kLevel);
        engine->Frame();
        if (first < 0.0)
            first =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["first_ms"] = first;
    state.counters["entities"] = static_cast<double>(engine->EntityCount());
}
BENCHMARK(BM_SceneLoadHeadless)->ArgName("size")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_BotFirstFrame(benchmark::State& state) {
    UseLevelOfSize(static_cast<int>(state.range(0)));
    auto engine = MakeEngine();
    engine->LoadSceneNow(kLevel);
    engine->Frame();
    AutoplayBot* played = engine->FindComponent<AutoplayBot>();
    if (!played) {
        state.SkipWithError("the level has no bot");
        return;
    }
    size_t gates = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Entity* e = nullptr;
        AutoplayBot* bot = nullptr;
        {
            Engine::BuildScope scope(*engine);
            e = &engine->ActiveScene().CreateEntity("Survey");
            bot = &e->AddComponent<AutoplayBot>();
            bot->head = played->head;
        }
        state.ResumeTiming();
        bot->OnFirstFrame();
        state.PauseTiming();
        gates = bot->Gates().size();
        engine->DestroyImmediate(*e);
        state.ResumeTiming();
    }
    state.counters["gates"] = static_cast<double>(gates);
}
BENCHMARK(BM_BotFirstFrame)->ArgName("size")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
