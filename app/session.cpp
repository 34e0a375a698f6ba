#include "app/session.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>

#include "app/input_feed.h"
#include "app/input_script.h"
#include "app/output_paths.h"
#include "app/save_notice.h"
#include "app/state_compare.h"
#include "bot/autoplay_bot.h"
#include "bot/runner_bot.h"
#include "core/game_state.h"
#include "core/main_controller.h"
#include "core/scene_indices.h"
#include "frontend/game_settings.h"
#include "platform/ad_pacing.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/json_reader.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/state_hash.h"
#include "platform/text.h"
#include "platform/ui.h"
#include "scenes/game_scenes.h"
#include "scenes/level_data.h"
#include "scenes/level_openings.h"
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

// How the ad service paces what it shows: its settings file, or its own defaults without one.
AdPacing ReadPacingSettings() {
    const std::string path = ContentDir() + "/ad_service.json";
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return AdPacing();
    try {
        return ReadAdPacing(path, path);
    } catch (const JsonError& e) {
        throw SessionError(e.what());
    }
}

}  // namespace

Session::Session(const Options& options, std::unique_ptr<AdService> ads, std::unique_ptr<AudioBackend> audio)
    : _options(options) {
    // Every argument and the content are checked before the store is opened: a rejected command
    // line leaves the store as it was (opening one makes or migrates it).
    BuildList build;
    AddGameScenes(build);
    CheckContentFolder();
    _firstScene = build.Resolve(options.scene);
    if (_firstScene < 0)
        throw SessionError("no scene \"" + options.scene + "\" in the build (" + SceneChoices(build) + ")");
    if (!options.untilState.empty() && !ParseGameState(options.untilState))
        throw SessionError(
            "--until-state: no level state \"" + options.untilState +
            "\" (None, Create, Gameplay, BulletCollection, Shooting, FinishReached, Levelwin, Levelfail)");
    // Only what the first scene reads is checked before the run: every other scene's content is
    // checked when it is first loaded (a fault there ends the run with its line, the store saved),
    // and all of it by --check-content and the tests.
    _checked.assign(static_cast<size_t>(build.Count()), false);
    auto checkedLevel = std::make_unique<CheckedLevel>();
    _checkedLevel = checkedLevel.get();
    CheckSceneContent(_firstScene);
    const AdPacing pacing = ReadPacingSettings();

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
    // A bot that watches the offers' videos watches them to the end, unless --ads says otherwise.
    bool reward = ScriptedAdAnswer(options) == "reward";
    if (!ads) {
        auto scripted = std::make_unique<ScriptedAdService>(reward ? ScriptedAdService::Answer::Reward
                                                                   : ScriptedAdService::Answer::Close);
        scripted->adSeconds = options.adSeconds;
        ads = std::move(scripted);
    }
    services.ads = std::move(ads);
    services.audio = audio ? std::move(audio) : std::make_unique<NullAudio>();
    services.seed = options.seed;
    _engine = std::make_unique<Engine>(std::move(services));
    _engine->AddSubsystem(std::move(checkedLevel));
    _engine->AddSubsystem(std::make_unique<SaveNotice>(*_engine));
    _engine->AddSubsystem(std::make_unique<CameraRig>());
    if (!_engine->FindSubsystem<PhysicsWorld>()) _engine->AddSubsystem(std::make_unique<PhysicsWorld>());
    auto stateHash = std::make_unique<StateHash>(*_engine);
    _stateHash = stateHash.get();
    _engine->AddSubsystem(std::move(stateHash));
    RegisterGame(*_engine);
    if (!options.autoplay.empty()) {
        bool watch = options.autoplay == "watch";
        bool replay = options.autoplay == "replay";
        BotSkill skill = *BotSkill::Named(options.botSkill);
        uint64_t seed = options.seed;
        _engine->AddSceneLoadedHook([watch, replay, skill, seed](Scene& scene) {
            AddAutoplayBot(scene, watch, skill, seed, replay);
            AddRunnerBot(scene, replay, skill.steersArmy);
        });
    }
    _engine->Ads().pacing = pacing;
    _engine->AddSceneLoadCheck([this](int index) { CheckSceneContent(index); });
    for (const auto& [key, value] : options.prefs) _engine->Prefs().SetInt(key, value);
    // The player's sound and vibration switches hold from the first frame, in every scene.
    GameSettings::Apply(*_engine);
}

void Session::CheckSceneContent(int buildIndex) {
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= _checked.size() ||
        _checked[static_cast<size_t>(buildIndex)])
        return;
    try {
        if (buildIndex >= kFirstLevelScene && buildIndex <= kLastLevelScene)
            _checkedLevel->Keep(buildIndex,
                                LoadLevelForScene(buildIndex));  // its own file, or the default level
        else if (buildIndex == kRunnerScene)
            LoadRunnerTrack();
    } catch (const JsonError& e) {
        throw SessionError(e.what());
    }
    _checked[static_cast<size_t>(buildIndex)] = true;
}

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
    report["frames"] = engine.GetTime().realTicks;
    report["prefs"] = engine.Prefs().All();
    report["log"] = engine.GetLog().Last(40);
    nlohmann::json ads = nlohmann::json::array();
    for (const auto& call : engine.Ads().Calls()) {
        nlohmann::json entry = {
            {"request", call.what}, {"args", call.args}, {"time", call.time}, {"scene", call.scene}};
        if (call.isAd) entry["shown"] = call.shown;
        if (!call.declined.empty()) entry["declined"] = call.declined;
        ads.push_back(std::move(entry));
    }
    report["ads"] = ads;
    // The list keeps the last requests only; this counts them all.
    report["adsTotal"] = engine.Ads().TotalCalls();
    nlohmann::json entities = nlohmann::json::array();
    for (const Entity* root : engine.ActiveScene().Roots()) CollectEntities(*root, entities);
    for (const Entity* root : engine.PersistentScene().Roots()) CollectEntities(*root, entities);
    report["entities"] = entities;
    report["stateHash"] = StateHash::Hex(_stateHash->Value());
    report["tickHashes"] = StateHash::TickHex(_stateHash->PerTick());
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

int RunHeadless(const Options& given) {
    CheckOutputPaths(given);
    // Nothing is drawn: text is measured, never rasterised.
    Font::SetDefaultGlyphImages(false);
    InputScript script = ReadInputScript(given);
    std::vector<uint32_t> theirs;
    if (!given.compareWith.empty()) theirs = ReadTickHashes(given.compareWith);
    // A recording replays with the options it was made with.
    const Options options = ReplayOptions(given, script);
    std::unique_ptr<AdService> ads = AdsFor(script, false);
    const std::string adsName = ads ? "window" : ScriptedAdAnswer(options);
    Session session(options, std::move(ads));
    Engine& engine = session.GetEngine();
    engine.SetTickLength(options.dt);
    std::optional<GameState> until;
    if (!options.untilState.empty()) until = ParseGameState(options.untilState);
    script.CountTicks(engine.TickLength());
    // Without a limit, a run that waits for a state stops after ten minutes of game time, and a
    // script that says where it ends stops there.
    const double limitSeconds = options.seconds.value_or(until ? 600.0 : 1.0);
    const int64_t limit =
        options.seconds || until || !script.EndTick() ? engine.TicksFor(limitSeconds) : *script.EndTick();

    auto owned = std::make_unique<InputFeed>(engine, std::move(script));
    InputFeed& feed = *owned;
    engine.AddSubsystem(std::move(owned));
    if (!options.recordFile.empty()) feed.Record(RecordedRun(options, engine, session.FirstScene(), adsName));
    engine.LoadSceneNow(session.FirstScene());
    bool reached = false;
    // One tick of --dt at a time. The limit counts the run's own clock, its real ticks, which go
    // on while the game stands still on a question: a run paused for good still ends.
    while (engine.GetTime().realTicks < limit && !engine.QuitRequested()) {
        engine.Frame();
        if (options.timing && engine.GetTime().realTicks == 1) PrintFirstFrameTime();
        if (until && MainController::instance && MainController::instance->GameState() == *until) {
            reached = true;
            break;
        }
    }

    if (!options.recordFile.empty()) feed.WriteRecording(options.recordFile);
    nlohmann::json compared;
    if (!options.compareWith.empty())
        compared = CompareTicks(options.compareWith, theirs, *engine.FindSubsystem<StateHash>());
    if (options.reportFile.empty()) {
        std::string line = session.Summary();
        if (!compared.is_null()) line += "; " + CompareSummary(compared);
        std::cout << line << "\n";
    } else {
        nlohmann::json report = session.Report();
        if (until) report["untilReached"] = reached;
        if (!compared.is_null()) report["compareWith"] = compared;
        session.WriteReport(report);
    }
    if (until && !reached) {
        std::fprintf(stderr, "salvo: the level state never became %s within %.1f s\n",
                     options.untilState.c_str(), limitSeconds);
        return session.Finish(3);
    }
    return session.Finish(0);
}

}  // namespace salvo
