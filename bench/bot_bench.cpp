// What a headless bot run costs, scene by scene: each of the fifteen level scenes (build indices
// 2 to 16) played by the autoplay bot to its end (won or lost, at most 90 s of game time), and
// the pistol runner ("levels") played by its bot for 60 s of game time. The figure is the CPU
// time of this thread per frame, the median of three runs, and its ratio to level 2 (build
// index 2, the first level), the scene every other figure is measured against.
//
//   build/release/bench/bot_bench
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/game_bench.h"
#include "bot/autoplay_bot.h"
#include "bot/runner_bot.h"
#include "core/main_controller.h"
#include "core/scene_indices.h"

namespace {

using namespace salvo;
using namespace salvo::bench;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Run {
    double microsPerFrame = 0.0;
    int frames = 0;
};

Run PlayOnce(int buildIndex) {
    Engine engine;
    SetUpGame(engine);
    engine.AddSceneLoadedHook([](Scene& scene) {
        AddAutoplayBot(scene, false);
        AddRunnerBot(scene, false);
    });
    engine.LoadSceneNow(buildIndex);
    const bool runner = buildIndex == kRunnerScene;
    const int most = static_cast<int>((runner ? 60.0 : 90.0) / kDt);
    auto ended = [] {
        MainController* main = MainController::instance;
        GameState s = main ? main->GameState() : GameState::None;
        return s == GameState::Levelwin || s == GameState::Levelfail;
    };
    Run run;
    const double start = ThreadCpuSeconds();
    for (; run.frames < most && (runner || !ended()); ++run.frames) engine.Frame();
    run.microsPerFrame = (ThreadCpuSeconds() - start) * 1e6 / std::max(run.frames, 1);
    return run;
}

Run Median(int buildIndex) {
    std::vector<Run> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(PlayOnce(buildIndex));
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.microsPerFrame < b.microsPerFrame; });
    return runs[1];
}

}  // namespace

int main() {
    std::vector<int> scenes;
    for (int i = kFirstLevelScene; i <= kLastLevelScene; ++i) scenes.push_back(i);
    scenes.push_back(kRunnerScene);
    std::vector<Run> runs;
    for (int index : scenes) runs.push_back(Median(index));
    const double levelTwo = runs[0].microsPerFrame;
    double heaviest = 0.0;
    int heaviestIndex = kFirstLevelScene;
    std::printf("%-6s %7s %12s %9s\n", "scene", "frames", "us/frame", "/level 2");
    for (size_t i = 0; i < scenes.size(); ++i) {
        double ratio = runs[i].microsPerFrame / levelTwo;
        std::printf("%-6d %7d %12.1f %9.2f%s\n", scenes[i], runs[i].frames, runs[i].microsPerFrame, ratio,
                    scenes[i] == kRunnerScene ? "  (the pistol runner)" : "");
        if (scenes[i] != kRunnerScene && ratio > heaviest) heaviest = ratio, heaviestIndex = scenes[i];
    }
    std::printf("heaviest level: %d at %.2f of level 2; the runner at %.2f of level 2\n", heaviestIndex,
                heaviest, runs.back().microsPerFrame / levelTwo);
    return 0;
}
