// The renderer's cost: 2,000 boxes of five colours and 200 world labels, drawn at 540 × 960 in
// a real (or offscreen) window, each frame finished on the GPU (Mesa's software renderer on a
// desktop without one). Prints draw calls and milliseconds per frame.
//
//   xvfb-run -a -s "-screen 0 720x1280x24" build/release/bench/render_bench
//   SDL_VIDEODRIVER=offscreen build/release/bench/render_bench
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/gl/renderer.h"
#include "platform/loop.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/sdl/window.h"
#include "platform/ui.h"

namespace {

using namespace salvo;

struct Bench {
    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
    GlRenderer* renderer = nullptr;
    std::vector<Label*> labels;

    explicit Bench(int samples) {
        WindowOptions options;
        options.vsync = false;
        options.samples = samples;
        options.title = "salvo render bench";
        window = std::make_unique<Window>(options);
        engine = std::make_unique<Engine>();
        auto owned = std::make_unique<GlRenderer>(*window);
        renderer = owned.get();
        engine->AddSubsystem(std::move(owned));

        Engine::BuildScope scope(*engine);
        Scene& scene = engine->ActiveScene();
        Entity& camera = scene.CreateEntity("Main Camera");
        camera.SetTag("MainCamera");
        camera.SetPosition({0, 9, -12});
        camera.SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0, -9, 22)), glm::vec3(0, 1, 0)));
        camera.AddComponent<Camera>();
        Entity& sun = scene.CreateEntity("Sun");
        sun.SetRotation(glm::quatLookAtLH(glm::normalize(glm::vec3(0.4f, -1.0f, 0.6f)), glm::vec3(0, 1, 0)));
        sun.AddComponent<DirectionalLight>();
        scene.CreateEntity("Sky").AddComponent<Sky>();

        const glm::vec4 colours[5] = {{0.9f, 0.2f, 0.15f, 1},
                                      {0.2f, 0.7f, 0.3f, 1},
                                      {0.2f, 0.45f, 0.95f, 1},
                                      {0.98f, 0.8f, 0.2f, 1},
                                      {0.6f, 0.35f, 0.8f, 1}};
        for (int i = 0; i < 2000; ++i) {
            Entity& e = scene.CreateEntity("Box");
            e.SetPosition(
                {static_cast<float>(i % 40) * 0.4f - 8.0f, 0.0f, static_cast<float>(i / 40) * 0.8f});
            e.SetLocalScale(glm::vec3(0.3f));
            e.SetLocalEulerAngles({0.0f, static_cast<float>(i * 7 % 90), 0.0f});
            auto& r = e.AddComponent<MeshRenderer>();
            r.material.color = colours[i % 5];
        }
        for (int i = 0; i < 200; ++i) {
            Entity& e = scene.CreateEntity("Tag");
            e.SetPosition(
                {static_cast<float>(i % 10) * 1.6f - 7.2f, 1.2f, static_cast<float>(i / 10) * 2.0f});
            auto& label = e.AddComponent<Label>();
            label.fontSize = 64;
            label.worldUnitsPerPixel = 0.006f;
            label.SetText("+" + std::to_string(i));
            labels.push_back(&label);
        }
    }
    ~Bench() {
        engine.reset();
        window.reset();
    }

    void Frame() {
        engine->Frame();
        glFinish();
        window->Present();
    }
};

// Wall-clock milliseconds per frame: the software renderer's own threads do much of the work,
// so this thread's CPU time alone would undercount it.
void Report(benchmark::State& state, const Bench& bench, std::chrono::steady_clock::time_point start) {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const RenderStats& stats = bench.renderer->Stats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["instances"] = stats.meshInstances;
    state.counters["glyphs"] = stats.glyphs;
    state.counters["ms_per_frame"] =
        ms / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}

// The scene standing still: what an ordinary frame of a busy level costs.
void BM_BoxesAndWorldLabels(benchmark::State& state) {
    Bench bench(static_cast<int>(state.range(0)));
    bench.Frame();  // glyphs rasterised and the atlas uploaded once, outside the timing
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) bench.Frame();
    Report(state, bench, start);
}
// The argument is the multisampling: 0 (off) and 4 (the window's default).
BENCHMARK(BM_BoxesAndWorldLabels)
    ->ArgName("samples")
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

// Every label's text changing every frame: each one is laid out again.
void BM_BoxesAndCountingLabels(benchmark::State& state) {
    Bench bench(static_cast<int>(state.range(0)));
    bench.Frame();
    int tick = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ++tick;
        for (size_t i = 0; i < bench.labels.size(); ++i)
            bench.labels[i]->SetText("+" + std::to_string((static_cast<int>(i) + tick) % 200));
        bench.Frame();
    }
    Report(state, bench, start);
}
BENCHMARK(BM_BoxesAndCountingLabels)
    ->ArgName("samples")
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
