#include "app/session.h"

#include <algorithm>
#include <cstdio>

#include "app/save_notice.h"
#include "bot/autoplay_bot.h"
#include "bot/runner_bot.h"
#include "core/main_controller.h"
#include "frontend/game_settings.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/recording_saver.h"
#include "platform/scripted_ads.h"
#include "platform/simulated_ads.h"
#include "platform/state_hash.h"
#include "scenes/game_scenes.h"
#include "scenes/level_data.h"

namespace salvo {

namespace {

// The store the options name: the default place is made on first run; a path the player named
// must exist already.
std::unique_ptr<PrefStore> OpenStore(const Options& options) {
    try {
        if (options.prefsPath.empty())
            return std::make_unique<PrefStore>(PrefStore::DefaultPath(), PrefStore::MissingFolder::Make);
        return std::make_unique<PrefStore>(options.prefsPath, PrefStore::MissingFolder::Refuse);
    } catch (const PrefsError& e) {
        throw SessionError(e.what(), e.FileUnusable());
    }
}

// The service that shows its ads on screen, or the scripted one: it ends rewarded videos as --ads
// says (a bot that watches the offers' videos watches them to the end, unless --ads says otherwise)
// and keeps a shown ad up --ad-seconds.
std::unique_ptr<AdService> MakeAdService(const RunPlan& plan) {
    if (plan.windowAds) return std::make_unique<SimulatedAdService>();
    const bool reward = ScriptedAdAnswer(plan.options) == "reward";
    auto scripted = std::make_unique<ScriptedAdService>(reward ? ScriptedAdService::Answer::Reward
                                                               : ScriptedAdService::Answer::Close);
    scripted->adSeconds = plan.options.adSeconds;
    return scripted;
}

}  // namespace

Session::Session(const Options& options) : Session(PlanRun(options, RunHost::Headless)) {}

Session::Session(RunPlan plan, std::unique_ptr<AudioBackend> sound) : _plan(std::move(plan)) {
    const Options& options = _plan.options;
    // The services: the store first (opening one makes or migrates it, so it comes only after
    // every check of the plan), then the ad service and the sound.
    EngineServices services;
    services.prefs = OpenStore(options);
    services.ads = MakeAdService(_plan);
    services.audio = sound ? std::move(sound) : std::make_unique<NullAudio>();
    services.seed = options.seed;

    // The engine and its tick, then its subsystems, in the order they run in a tick: the level
    // the plan read, the save toast, the camera rig, the physics world, the state's hash and the
    // input feed (the host's renderer comes last, when it has a window).
    _engine = std::make_unique<Engine>(std::move(services));
    Engine& engine = *_engine;
    engine.SetTickLength(options.dt);
    engine.AddSubsystem(std::move(_plan.checkedLevel));
    engine.AddSubsystem(std::make_unique<SaveNotice>(engine));
    engine.AddSubsystem(std::make_unique<CameraRig>());
    engine.AddSubsystem(std::make_unique<PhysicsWorld>());
    auto stateHash = std::make_unique<StateHash>(engine);
    _stateHash = stateHash.get();
    engine.AddSubsystem(std::move(stateHash));
    auto feed = std::make_unique<InputFeed>(engine, std::move(_plan.script));
    _feed = feed.get();
    engine.AddSubsystem(std::move(feed));

    RegisterGame(engine, std::move(_plan.scenes));
    if (!options.autoplay.empty()) {
        const bool watch = options.autoplay == "watch";
        const bool replay = options.autoplay == "replay";
        const BotSkill skill = *BotSkill::Named(options.botSkill);
        const uint64_t seed = options.seed;
        engine.AddSceneLoadedHook([watch, replay, skill, seed](Scene& scene) {
            AddAutoplayBot(scene, watch, skill, seed, replay);
            AddRunnerBot(scene, replay, skill.steersArmy);
        });
    }
    engine.Ads().Pacer().rules = _plan.pacing;
    engine.AddSceneLoadCheck([content = _plan.content.get()](int index) { content->Check(index); });
    for (const auto& [key, value] : options.prefs) engine.Prefs().SetInt(key, value);
    // The player's sound and vibration switches hold from the first frame, in every scene.
    GameSettings::Apply(engine);
    // A recording starts from the store as the run begins, --pref values written.
    if (options.record) {
        _feed->Record(RecordedRun(options, engine, _plan.firstScene, _plan.AdsName()));
        engine.AddSubsystem(std::make_unique<RecordingSaver>([this] { SaveRecordingNow(); }));
    }

    if (_plan.host == RunHost::Headless) {
        // Without a limit, a run that waits for a state stops after ten minutes of game time, and a
        // script that says where it ends stops there.
        const std::optional<int64_t> end = _feed->EndTick();
        if (options.seconds || _plan.until || !end)
            _limit = engine.TicksFor(options.seconds.value_or(_plan.until ? 600.0 : 1.0));
        else
            _limit = *end;
    }
}

Session::~Session() = default;

void Session::OpenFirstScene() {
    _engine->LoadSceneNow(_plan.firstScene);
}

void Session::Frame(FrameStep step) {
    Engine& engine = *_engine;
    // A scripted run takes its input from the script alone: the pointer resting over the window,
    // or a stray click, cannot change what it replays.
    if (!_plan.Scripted()) _feed->Host(std::move(step.input));
    if (step.oneTick) {
        engine.Tick();
    } else {
        // The first frame shows the first tick, however soon it comes.
        const double seconds =
            engine.GetTime().realTicks == 0 ? std::max(step.seconds, engine.TickLength()) : step.seconds;
        engine.RunRealTime(seconds);
    }
    if (step.beforeDraw) step.beforeDraw();
    engine.Draw();
    if (step.present) step.present();
    if (_plan.options.timing && !_firstDrawn && engine.GetTime().realTicks >= 1) {
        _firstDrawn = true;
        PrintFirstFrameTime();
    }
    if (_plan.until && MainController::instance && MainController::instance->GameState() == *_plan.until)
        _untilReached = true;
}

bool Session::Over() const {
    return _engine->QuitRequested() || _untilReached || (_limit && _engine->GetTime().realTicks >= *_limit);
}

void Session::WriteRecording() const {
    if (!_plan.options.recordFile.empty()) _feed->WriteRecording(_plan.options.recordFile);
}

void Session::SaveRecordingNow() {
    if (_saveRecording) {
        _saveRecording(_feed->RecordingText());
        return;
    }
    // In the middle of a game a file that cannot be written ends nothing: standard error says so
    // (not the game's log, which a replay of the recording would not share), and the run's end
    // tries again.
    try {
        WriteRecording();
        std::fprintf(stderr, "salvo: recording saved to %s\n", _plan.options.recordFile.c_str());
    } catch (const SessionError& e) {
        std::fprintf(stderr, "salvo: %s\n", e.what());
    }
}

int Session::Finish(int exitCode) {
    PrefStore& prefs = _engine->Prefs();
    if (prefs.Flush()) return exitCode;
    std::fprintf(stderr, "salvo: preference store %s: %zu changes could not be saved before the end\n",
                 prefs.Path().c_str(), prefs.Unsaved());
    return kExitUnsaved;
}

}  // namespace salvo
