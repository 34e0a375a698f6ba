// A game session: the second and third stages of a run's start, after its plan (run_plan.h) — the
// services (the store, the ad service, the sound the host opened), then the engine with the game's
// scenes and its subsystems — and the one frame that the window, the page and headless all run.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/input_feed.h"
#include "app/options.h"
#include "app/run_plan.h"
#include "app/session_error.h"
#include "platform/input.h"
#include "platform/loop.h"

namespace salvo {

class StateHash;

// How one of a host's frames moves the game.
struct FrameStep {
    // One tick (headless, a screenshot, a page stepping dt); otherwise the ticks that `seconds` of
    // real time ask for (the window and the page in real time).
    bool oneTick = true;
    double seconds = 0.0;
    // The host's input since its last frame (none headless); a scripted run takes none of it.
    std::deque<InputEvent> input;
    // Called after the ticks and before the drawing, for a host that draws only some frames.
    std::function<void()> beforeDraw;
    // Shows what was drawn (the window's and the page's buffer swap), before --timing's line.
    std::function<void()> present;

    static FrameStep OneTick() { return {}; }
    static FrameStep RealTime(double seconds, std::deque<InputEvent> input = {}) {
        FrameStep step;
        step.oneTick = false;
        step.seconds = seconds;
        step.input = std::move(input);
        return step;
    }
};

class Session {
  public:
    // Opens the store and the ad service the plan names, takes the host's sound (none: silence),
    // and makes the engine. Throws SessionError.
    explicit Session(RunPlan plan, std::unique_ptr<AudioBackend> sound = nullptr);
    // A headless session of `options` (PlanRun(options, RunHost::Headless)), for tests and tools.
    explicit Session(const Options& options);
    ~Session();

    Engine& GetEngine() { return *_engine; }
    const Options& GetOptions() const { return _plan.options; }
    int FirstScene() const { return _plan.firstScene; }
    InputFeed& Feed() { return *_feed; }

    // Loads the first scene now.
    void OpenFirstScene();
    // One frame of any host: the host's input goes to the feed (which also feeds the script's
    // events and writes down a recording), then the ticks of the step, then the drawing and its
    // presenting, and with --timing the line that says the first frame is drawn.
    void Frame(FrameStep step);
    // Whether the run is over: a quit (the player's, or the script's end), the state
    // --until-state waits for, or the end of a headless run's time.
    bool Over() const;
    bool UntilReached() const { return _untilReached; }
    // A headless run's end, in the run's own ticks: --seconds, or the script's end, or ten minutes
    // when it waits for a state (none for a window or a page).
    std::optional<int64_t> TickLimit() const { return _limit; }

    // The state of the game as one JSON object: scene, level state, preferences, last log
    // lines, ad calls and the entity tree with active flags and label texts.
    nlohmann::json Report() const;
    // One line for a run without a report: the scene, the level state and the game time.
    std::string Summary() const;
    // Writes a report to --report's file, or standard output for "-". Throws SessionError.
    void WriteReport(const nlohmann::json& report) const;
    // With --record FILE, writes the recording to it. Throws SessionError.
    void WriteRecording() const;
    // How 保存录像 (in the settings) saves the recording so far: by default to --record's file;
    // the page offers it as a download.
    void SetRecordingSave(std::function<void(const std::string& text)> save) {
        _saveRecording = std::move(save);
    }

    // Saves what the store still holds in memory; returns `exitCode`, or kExitUnsaved (with a
    // line on stderr) when something could not be saved.
    int Finish(int exitCode);
    static constexpr int kExitUnsaved = 4;

    // The engine's hash of the simulation's state, tick by tick (--compare-with reads it).
    const StateHash& Hashes() const { return *_stateHash; }

  private:
    void SaveRecordingNow();

    RunPlan _plan;
    std::function<void(const std::string&)> _saveRecording;
    std::unique_ptr<Engine> _engine;
    InputFeed* _feed = nullptr;  // the engine's
    std::optional<int64_t> _limit;
    bool _untilReached = false;
    bool _firstDrawn = false;
    StateHash* _stateHash = nullptr;  // the engine's
};

// --check-content: reads every level file (and the default level) and the runner's track, and
// writes one line on standard error for each that is unsound. Returns 0 when all are sound, else 2.
int CheckContent();

// For --timing: one line on stderr with the monotonic clock's reading now, when the first frame
// has been drawn, so a script that started the program can tell how long it took.
void PrintFirstFrameTime();

// Runs headless as the options say and writes the report; returns the exit code.
int RunHeadless(const Options& options);

}  // namespace salvo
