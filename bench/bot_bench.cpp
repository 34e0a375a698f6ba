// What a headless bot run costs, scene by scene: each of the fifteen level scenes (build indices
// 2 to 16) played by the autoplay bot to its end (won or lost), finales and gun run included, and
// the pistol runner ("levels") played by its bot to the end of its run (won or lost). A run that
// has not ended after 15 minutes of game time stops there and is marked. The figure is the CPU
// time of this thread per frame in microseconds, the median of three runs, and its ratio to level
// 2 (build index 2, the first level), the scene every other figure is measured against.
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
#include "runner/player.h"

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
    bool ended = false;
};

// Long enough for any level or run the bots play; a run still going then is marked.
constexpr double kMostSeconds = 900.0;

Run PlayOnce(int buildIndex) {
    Engine engine;
    SetUpGame(engine);
    engine.AddSceneLoadedHook([](Scene& scene) {
        AddAutoplayBot(scene, false);
        AddRunnerBot(scene, false);
    });
    engine.LoadSceneNow(buildIndex);
    const bool runner = buildIndex == kRunnerScene;
    const int most = static_cast<int>(kMostSeconds / kDt);
    // A level ends won or lost; the runner's run ends when it has begun and stopped.
    bool ran = false;
    auto ended = [&] {
        if (runner) {
            Player* player = engine.FindComponent<Player>();
            ran = ran || (player && player->gamerun);
            return ran && player && !player->gamerun;
        }
        MainController* main = MainController::instance;
        GameState s = main ? main->GameState() : GameState::None;
        return s == GameState::Levelwin || s == GameState::Levelfail;
    };
    Run run;
    const double start = ThreadCpuSeconds();
    for (; run.frames < most && !(run.ended = ended()); ++run.frames) engine.Frame();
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
        std::printf("%-6d %7d %12.2f %9.2f%s%s\n", scenes[i], runs[i].frames, runs[i].microsPerFrame, ratio,
                    scenes[i] == kRunnerScene ? "  (the pistol runner)" : "",
                    runs[i].ended ? "" : "  (not ended: stopped at the cap)");
        if (scenes[i] != kRunnerScene && ratio > heaviest) heaviest = ratio, heaviestIndex = scenes[i];
    }
    std::printf("heaviest level: %d at %.2f of level 2; the runner at %.2f of level 2\n", heaviestIndex,
                heaviest, runs.back().microsPerFrame / levelTwo);
    return 0;
}
