// The first stage of a run's start: everything the command line (or the page's address) names,
// read and checked with no side effect. No store is opened, no file is written and no engine is
// made, so a bad value is one line and leaves everything as it was. The session (session.h) then
// opens the services and makes the engine from the plan.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/options.h"
#include "core/game_state.h"
#include "platform/ad_pacing.h"
#include "platform/scene.h"

namespace salvo {

class CheckedLevel;

// Where the run is shown: nowhere (headless), in a window, or in a browser page.
enum class RunHost { Headless, Window, Page };

// Reads what a scene will read (its level file, or the runner's track) the first time it is
// asked, and keeps a level read so for the scene's build (in `keep`, which the engine will hold).
class SceneContentCheck {
  public:
    SceneContentCheck(int sceneCount, CheckedLevel& keep);
    // Throws SessionError naming the file and the fault.
    void Check(int buildIndex);

  private:
    std::vector<bool> _checked;  // by build index: its content was read and is sound
    CheckedLevel* _keep;
};

struct RunPlan {
    RunHost host = RunHost::Headless;
    // The options as the run plays them: a recording's own in place of the command line's.
    Options options;
    // The --input script or recording, its seconds counted in the run's tick (empty without one).
    InputScript script;
    // The game's scenes, made once here and handed to the engine.
    BuildList scenes;
    int firstScene = 0;
    std::optional<GameState> until;  // --until-state
    AdPacing pacing;
    // The ad service that shows its ads on screen (the window's and the page's), or else the
    // scripted one.
    bool windowAds = false;
    // The first scene's content, read and checked; later scenes are checked as they load.
    std::unique_ptr<CheckedLevel> checkedLevel;
    std::unique_ptr<SceneContentCheck> content;

    RunPlan();
    RunPlan(RunPlan&&) noexcept;
    RunPlan& operator=(RunPlan&&) noexcept;
    ~RunPlan();

    bool Scripted() const { return !options.inputFile.empty(); }
    // The ad service as a recording names it: "window", or how the scripted one ends rewarded
    // videos ("close" or "reward").
    std::string AdsName() const;
};

// Checks `given` for a run on `host` and reads what the run's start needs. Throws SessionError
// with one line.
RunPlan PlanRun(const Options& given, RunHost host);

// The options a replay runs with: a recording's run in place of the command line's scene, seed,
// tick, bot and ads, its stored values before the command line's --pref, and a store in memory
// unless --prefs names one (a bug report's recording never writes the player's own store).
Options ReplayOptions(const Options& options, const InputScript& script);

// The ad service's pacing from <content>/ad_service.json, or its own defaults when there is no
// such file; every scene, preference key and placement it names must be the game's (`scenes`,
// scenes/game_names.h). Throws SessionError naming the file and the field.
AdPacing ReadPacingSettings(const BuildList& scenes);

}  // namespace salvo
