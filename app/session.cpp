#include "app/session.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/input_feed.h"
#include "app/input_script.h"
#include "app/output_paths.h"
#include "app/save_notice.h"
#include "bot/autoplay_bot.h"
#include "bot/runner_bot.h"
#include "core/game_state.h"
#include "core/main_controller.h"
#include "core/scene_indices.h"
#include "frontend/game_settings.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/ui.h"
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

nlohmann::json EntityJson(const Entity& e) {
    nlohmann::json j;
    j["path"] = e.Path();
    j["active"] = e.ActiveInHierarchy();
    if (auto* label = e.GetComponent<Label>()) j["text"] = label->Text();
    return j;
}

void CollectEntities(const Entity& e, nlohmann::json& out) {
    out.push_back(EntityJson(e));
    for (const Entity* child : e.Children()) CollectEntities(*child, out);
}

}  // namespace

Session::Session(const Options& options, std::unique_ptr<AdService> ads, std::unique_ptr<AudioBackend> audio)
    : _options(options) {
    EngineServices services;
    try {
        // The default place is made on first run; a path the player named must exist already.
        if (options.prefsPath.empty())
            services.prefs =
                std::make_unique<PrefStore>(PrefStore::DefaultPath(), PrefStore::MissingFolder::Make);
        else
            services.prefs = std::make_unique<PrefStore>(options.prefsPath, PrefStore::MissingFolder::Refuse);
    } catch (const PrefsError& e) {
        throw SessionError(e.what());
    }
    // A bot that watches the offers' videos watches them to the end.
    bool reward = options.ads == "reward" || options.autoplay == "watch";
    if (!ads)
        ads = std::make_unique<ScriptedAdService>(reward ? ScriptedAdService::Answer::Reward
                                                         : ScriptedAdService::Answer::Close);
    services.ads = std::move(ads);
    services.audio = audio ? std::move(audio) : std::make_unique<NullAudio>();
    services.seed = options.seed;
    _engine = std::make_unique<Engine>(std::move(services));
    _engine->AddSubsystem(std::make_unique<SaveNotice>(*_engine));
    _engine->AddSubsystem(std::make_unique<CameraRig>());
    if (!_engine->FindSubsystem<PhysicsWorld>()) _engine->AddSubsystem(std::make_unique<PhysicsWorld>());
    RegisterGame(*_engine);
    if (!options.autoplay.empty()) {
        bool watch = options.autoplay == "watch";
        bool replay = options.autoplay == "replay";
        BotSkill skill = *BotSkill::Named(options.botSkill);
        uint64_t seed = options.seed;
        _engine->AddSceneLoadedHook([watch, replay, skill, seed](Scene& scene) {
            AddAutoplayBot(scene, watch, skill, seed, replay);
            AddRunnerBot(scene, replay);
        });
    }
    // Every level file is checked before anything runs: a bad one is named with its field.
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
    bool defaultChecked = false;  // the level scenes without a file of their own share it
    for (int i = 0; i < _engine->Build().Count(); ++i) {
        bool level = i >= kFirstLevelScene && i <= kLastLevelScene;
        if (!HasLevelFile(i)) {
            if (!level || defaultChecked) continue;
            defaultChecked = true;
        }
        try {
            // A level scene plays its own file or the default level: both must be sound.
            if (level)
                LoadLevelForScene(i);
            else
                LoadLevelData(LevelFilePath(i));
        } catch (const LevelDataError& e) {
            throw SessionError(e.what());
        }
    }

    try {
        LoadRunnerTrack();
    } catch (const RunnerDataError& e) {
        throw SessionError(e.what());
    }

    _firstScene = _engine->Build().Resolve(options.scene);
    if (_firstScene < 0)
        throw SessionError("no scene \"" + options.scene + "\" in the build (" +
                           SceneChoices(_engine->Build()) + ")");
    if (!options.untilState.empty() && !ParseGameState(options.untilState))
        throw SessionError(
            "--until-state: no level state \"" + options.untilState +
            "\" (None, Create, Gameplay, BulletCollection, Shooting, FinishReached, Levelwin, Levelfail)");
    for (const auto& [key, value] : options.prefs) _engine->Prefs().SetInt(key, value);
    // The player's sound and vibration switches hold from the first frame, in every scene.
    GameSettings::Apply(*_engine);
}

int Session::Finish(int exitCode) {
    PrefStore& prefs = _engine->Prefs();
    if (prefs.Flush()) return exitCode;
    std::fprintf(stderr, "salvo: preference store %s: %zu changes could not be saved before the end\n",
                 prefs.Path().c_str(), prefs.Unsaved());
    return kExitUnsaved;
}

nlohmann::json Session::Report() const {
    Engine& engine = *_engine;
    nlohmann::json report;
    report["scene"] = {{"name", engine.ActiveScene().Name()}, {"index", engine.ActiveScene().BuildIndex()}};
    report["state"] = MainController::instance
                          ? nlohmann::json(GameStateName(MainController::instance->GameState()))
                          : nlohmann::json(nullptr);
    int index = engine.ActiveScene().BuildIndex();
    if (index >= kFirstLevelScene && index <= kLastLevelScene)
        report["levelFile"] =
            HasLevelFile(index) ? LevelFilePath(index) : DefaultLevelFilePath() + " (the default level)";
    report["time"] = engine.GetTime().time;
    report["frames"] = engine.GetTime().frameCount;
    report["prefs"] = engine.Prefs().All();
    report["log"] = engine.GetLog().Last(40);
    nlohmann::json ads = nlohmann::json::array();
    for (const auto& call : engine.Ads().Calls())
        ads.push_back({{"request", call.what}, {"args", call.args}});
    report["ads"] = ads;
    nlohmann::json entities = nlohmann::json::array();
    for (const Entity* root : engine.ActiveScene().Roots()) CollectEntities(*root, entities);
    for (const Entity* root : engine.PersistentScene().Roots()) CollectEntities(*root, entities);
    report["entities"] = entities;
    return report;
}

InputScript ReadInputScript(const Options& options) {
    if (options.inputFile.empty()) return {};
    try {
        return InputScript::Load(options.inputFile);
    } catch (const InputScriptError& e) {
        throw SessionError(e.what());
    }
}

std::string Session::Summary() const {
    Engine& engine = *_engine;
    const Scene& scene = engine.ActiveScene();
    char time[32];
    std::snprintf(time, sizeof time, "%.2f", engine.GetTime().time);
    std::string line = scene.Name() + " (scene " + std::to_string(scene.BuildIndex()) + ")";
    if (MainController::instance)
        line += std::string(", state ") + GameStateName(MainController::instance->GameState());
    return line + ", " + time + " s of game time";
}

void Session::WriteReport(const nlohmann::json& report) const {
    const std::string& file = _options.reportFile;
    std::string text = report.dump(2) + "\n";
    if (file == "-") {
        std::cout << text;
        return;
    }
    std::ofstream out(file);
    if (!out || !(out << text) || !out.flush())
        throw SessionError("--report " + file + ": cannot be written");
}

void PrintFirstFrameTime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "salvo: first frame drawn at monotonic %lld ns\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
}

int RunHeadless(const Options& options) {
    CheckOutputPaths(options);
    InputScript script = ReadInputScript(options);
    Session session(options);
    Engine& engine = session.GetEngine();
    std::optional<GameState> until;
    if (!options.untilState.empty()) until = ParseGameState(options.untilState);
    // Without a limit, a run that waits for a state stops after ten minutes of game time.
    double limit = options.seconds.value_or(until ? 600.0 : 1.0);

    engine.AddSubsystem(std::make_unique<InputFeed>(engine, std::move(script)));
    engine.LoadSceneNow(session.FirstScene());
    bool reached = false;
    // One tick of --dt at a time.
    while (engine.GetTime().time < limit - 1e-9 && !engine.QuitRequested()) {
        engine.Frame(options.dt);
        if (options.timing && engine.GetTime().frameCount == 1) PrintFirstFrameTime();
        if (until && MainController::instance && MainController::instance->GameState() == *until) {
            reached = true;
            break;
        }
    }

    if (options.reportFile.empty()) {
        std::cout << session.Summary() << "\n";
    } else {
        nlohmann::json report = session.Report();
        if (until) report["untilReached"] = reached;
        session.WriteReport(report);
    }
    if (until && !reached) {
        std::fprintf(stderr, "salvo: the level state never became %s within %.1f s\n",
                     options.untilState.c_str(), limit);
        return session.Finish(3);
    }
    return session.Finish(0);
}

}  // namespace salvo
