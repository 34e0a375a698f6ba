// The headless run, --check-content and --timing's line.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <vector>

#include "app/session.h"
#include "app/state_compare.h"
#include "core/scene_indices.h"
#include "platform/json_reader.h"
#include "platform/text.h"
#include "scenes/level_data.h"
#include "scenes/level_openings.h"
#include "scenes/runner_modules.h"

namespace salvo {

int CheckContent() {
    const std::string content = ContentDir();
    std::error_code ec;
    if (!std::filesystem::is_directory(content + "/levels", ec)) {
        std::fprintf(stderr, "salvo: content folder %s has no levels folder\n", content.c_str());
        return 2;
    }
    // Each level scene is read as it would be played (its own file, or the default level, which
    // also lends its gun half): a fault in a file several scenes read is one line.
    std::set<std::string> faults;
    auto check = [&faults](const std::function<void()>& read) {
        try {
            read();
        } catch (const JsonError& e) {
            if (faults.insert(e.what()).second) std::fprintf(stderr, "salvo: %s\n", e.what());
        }
    };
    std::vector<NamedOpening> levels;
    for (int i = kFirstLevelScene; i <= kLastLevelScene; ++i)
        check([i, &levels] {
            LevelData level = LoadLevelForScene(i);
            levels.push_back({level.file, LevelOpening(level)});
        });
    // Across the set: no two levels open alike.
    for (const std::string& fault : SameOpenings(levels))
        if (faults.insert(fault).second) std::fprintf(stderr, "salvo: %s\n", fault.c_str());
    check([] { LoadRunnerTrack(); });
    return faults.empty() ? 0 : 2;
}

void PrintFirstFrameTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "salvo: first frame drawn at monotonic %lld ns\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

int RunHeadless(const Options& given) {
    // Nothing is drawn: text is measured, never rasterised.
    Font::SetDefaultGlyphImages(false);
    RunPlan plan = PlanRun(given, RunHost::Headless);
    // Another run's hashes are read before anything is opened, like every input.
    std::vector<uint32_t> theirs;
    if (!given.compareWith.empty()) theirs = ReadTickHashes(given.compareWith);
    Session session(std::move(plan));
    const Options& options = session.GetOptions();
    session.OpenFirstScene();
    // One tick of --dt at a time. The limit counts the run's own clock, its real ticks, which go
    // on while the game stands still on a question: a run paused for good still ends.
    while (!session.Over()) session.Frame(FrameStep::OneTick());

    session.WriteRecording();
    const bool waited = !options.untilState.empty();
    nlohmann::json compared;
    if (!options.compareWith.empty()) compared = CompareTicks(options.compareWith, theirs, session.Hashes());
    if (options.reportFile.empty()) {
        std::string line = session.Summary();
        if (!compared.is_null()) line += "; " + CompareSummary(compared);
        std::cout << line << "\n";
    } else {
        nlohmann::json report = session.Report();
        if (waited) report["untilReached"] = session.UntilReached();
        if (!compared.is_null()) report["compareWith"] = compared;
        session.WriteReport(report);
    }
    if (waited && !session.UntilReached()) {
        std::fprintf(stderr, "salvo: the level state never became %s within %.1f s\n",
                     options.untilState.c_str(), options.seconds.value_or(600.0));
        return session.Finish(3);
    }
    return session.Finish(0);
}

}  // namespace salvo
