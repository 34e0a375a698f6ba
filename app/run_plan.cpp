#include "app/run_plan.h"

#include <cstdlib>
#include <filesystem>

#include "app/output_paths.h"
#include "app/session_error.h"
#include "core/scene_indices.h"
#include "platform/json_reader.h"
#include "scenes/game_names.h"
#include "scenes/game_scenes.h"
#include "scenes/level_data.h"
#include "scenes/runner_modules.h"

namespace salvo {

namespace {

std::string SceneChoices(const BuildList& build) {
    std::string names;
    for (int i = 0; i < build.Count(); ++i) names += (i ? ", " : "") + build.At(i).name;
    return "0-" + std::to_string(build.Count() - 1) + " or a name: " + names;
}

// The content folder and its levels folder are there before anything runs.
void CheckContentFolder() {
    const std::string content = ContentDir();
    std::error_code ec;
    if (!std::filesystem::is_directory(content, ec)) {
        const char* chosen = std::getenv("SALVO_CONTENT_DIR");
        throw SessionError("content folder " + content +
                           (chosen && *chosen
                                ? " (SALVO_CONTENT_DIR) does not exist"
                                : " does not exist; set SALVO_CONTENT_DIR to the game's content folder"));
    }
    if (!std::filesystem::is_directory(content + "/levels", ec))
        throw SessionError("content folder " + content + " has no levels folder");
}

InputScript ReadInputScript(const Options& options) {
    if (options.inputFile.empty()) return {};
    try {
        return InputScript::Load(options.inputFile, options.inputName);
    } catch (const InputScriptError& e) {
        throw SessionError(e.what());
    }
}

}  // namespace

SceneContentCheck::SceneContentCheck(int sceneCount, CheckedLevel& keep)
    : _checked(static_cast<size_t>(sceneCount), false), _keep(&keep) {}

void SceneContentCheck::Check(int buildIndex) {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= _checked.size() ||
        _checked[static_cast<size_t>(buildIndex)])
        return;
    try {
        if (buildIndex >= kFirstLevelScene && buildIndex <= kLastLevelScene)
            _keep->Keep(buildIndex, LoadLevelForScene(buildIndex));  // its own file, or the default level
        else if (buildIndex == kRunnerScene)
            LoadRunnerTrack();
    } catch (const JsonError& e) {
        throw SessionError(e.what());
    }
    _checked[static_cast<size_t>(buildIndex)] = true;
}

RunPlan::RunPlan() = default;
RunPlan::RunPlan(RunPlan&&) noexcept = default;
RunPlan& RunPlan::operator=(RunPlan&&) noexcept = default;
RunPlan::~RunPlan() = default;

std::string RunPlan::AdsName() const {
    return windowAds ? "window" : ScriptedAdAnswer(options);
}

Options ReplayOptions(const Options& options, const InputScript& script) {
    const auto& run = script.RecordedRun();
    if (!run) return options;
    Options o = options;
    o.scene = run->scene;
    o.seed = run->seed;
    o.dt = run->dt;
    o.autoplay = run->autoplay;
    o.botSkill = run->botSkill;
    o.ads = run->ads == "reward" ? "reward" : "close";
    o.prefs.assign(run->prefs.begin(), run->prefs.end());
    o.prefs.insert(o.prefs.end(), options.prefs.begin(), options.prefs.end());
    if (o.prefsPath.empty()) o.prefsPath = ":memory:";
    return o;
}

AdPacing ReadPacingSettings(const BuildList& scenes) {
    const std::string path = ContentDir() + "/ad_service.json";
    // Only nothing at all at that path is the service's own defaults: a link (even to nothing, or
    // to itself) or a file that cannot be read is a fault to say.
    std::error_code ec;
    const std::filesystem::file_status entry = std::filesystem::symlink_status(path, ec);
    if (entry.type() == std::filesystem::file_type::not_found) return AdPacing();
    try {
        const AdPacing pacing = ReadAdPacing(path, path);
        for (size_t i = 0; i < pacing.treasureBoxScenes.size(); ++i)
            if (scenes.IndexOf(pacing.treasureBoxScenes[i]) < 0)
                throw JsonError(path, JsonReader::Index("treasureBoxScenes", i),
                                "no scene \"" + pacing.treasureBoxScenes[i] + "\" in the build (" +
                                    SceneChoices(scenes) + ")");
        if (!pacing.gracePreference.empty() && !IsGameKey(pacing.gracePreference))
            throw JsonError(path, "grace.preference",
                            "the game stores no \"" + pacing.gracePreference + "\"");
        for (const auto& [field, placement] : pacing.Placements())
            if (!IsGamePlacement(placement))
                throw JsonError(path, field,
                                "the game asks for no interstitial at \"" + placement + "\" (it asks at " +
                                    GamePlacementList() + ")");
        return pacing;
    } catch (const JsonError& e) {
        throw SessionError(e.what());
    }
}

RunPlan PlanRun(const Options& given, RunHost host) {
    RunPlan plan;
    plan.host = host;
    // The files the run will write are checked before anything else (the page writes none).
    if (host != RunHost::Page) CheckOutputPaths(given);
    plan.script = ReadInputScript(given);
    // A recording replays with the options it was made with.
    plan.options = ReplayOptions(given, plan.script);
    const Options& options = plan.options;
    try {
        plan.script.CountTicks(options.dt);
    } catch (const InputScriptError& e) {
        throw SessionError(e.what());
    }
    CheckContentFolder();
    plan.scenes = GameScenes();
    plan.firstScene = plan.scenes.Resolve(options.scene);
    if (plan.firstScene < 0) {
        // A recording's scene is the recording's fault, not the command line's.
        const std::string where = plan.script.RecordedRun()
                                      ? (options.inputName.empty() ? options.inputFile : options.inputName) +
                                            ": \"run\": \"scene\": "
                                      : "";
        throw SessionError(where + "no scene \"" + options.scene + "\" in the build (" +
                           SceneChoices(plan.scenes) + ")");
    }
    if (!options.untilState.empty()) {
        plan.until = ParseGameState(options.untilState);
        if (!plan.until)
            throw SessionError("--until-state: no level state \"" + options.untilState +
                               "\" (None, Create, Gameplay, BulletCollection, Shooting, FinishReached, "
                               "Levelwin, Levelfail)");
    }
    // Only what the first scene reads is checked before the run: every other scene's content is
    // checked when it is first loaded (a fault there ends the run with its line, the store saved),
    // and all of it by --check-content and the tests.
    plan.checkedLevel = std::make_unique<CheckedLevel>();
    plan.content = std::make_unique<SceneContentCheck>(plan.scenes.Count(), *plan.checkedLevel);
    plan.content->Check(plan.firstScene);
    plan.pacing = ReadPacingSettings(plan.scenes);
    // A recording replays with the service it was made with (the window's ads are entities that
    // the recorded clicks close); otherwise the window shows its ads, the page too unless its
    // address scripts them, and a headless run scripts them.
    if (const auto& run = plan.script.RecordedRun())
        plan.windowAds = run->ads == "window";
    else
        plan.windowAds = host == RunHost::Window || (host == RunHost::Page && given.ads.empty());
    return plan;
}

}  // namespace salvo
