// The run's input from outside the game, tick by tick: a script's events due by the end of the
// tick, and the window's since the last tick, go into the engine's input just before the tick's
// snapshot. When the script's end comes, the run ends after that tick (as when the player quits). With
// --record, the feed also writes them down, each with the tick it went into, so that the recording replays
// the same game (the bot's own presses are not outside input: a replay runs the bot again).
#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "app/input_script.h"
#include "app/options.h"
#include "platform/input.h"
#include "platform/loop.h"

namespace salvo {

class InputFeed : public Subsystem {
  public:
    SALVO_KIND(InputFeed, Subsystem);
    // The script's seconds are counted in the engine's ticks: its tick length is set by now.
    InputFeed(Engine& engine, InputScript script) : _engine(engine), _script(std::move(script)) {
        _script.CountTicks(engine.TickLength());
    }

    // Events from the window or the page, for the next tick.
    void Host(std::deque<InputEvent> events);
    // The real tick the script ends the run after, if it says.
    std::optional<int64_t> EndTick() const { return _script.EndTick(); }
    // Whether the run's input is being written down (--record).
    bool Recording() const { return _run.has_value(); }
    // From now on, writes down what the run receives; `run` is the recording's "run".
    void Record(nlohmann::json run);
    // The recording so far, ended at the present tick.
    nlohmann::json RecordingSoFar() const;
    // The recording so far as the file --record writes: one event a line.
    std::string RecordingText() const;
    // Writes the recording to `file`. Throws SessionError.
    void WriteRecording(const std::string& file) const;

    void BeforeInput() override;

  private:
    void Note(const InputEvent& e, int64_t tick);

    Engine& _engine;
    InputScript _script;
    Input _staging;  // this tick's events, gathered before they go to the engine
    std::deque<InputEvent> _host;
    std::optional<nlohmann::json> _run;
    nlohmann::json _events = nlohmann::json::array();
    // The last event written, while it is a move of this tick that the next move may replace.
    std::optional<InputEvent> _lastMove;
    int64_t _lastMoveAt = -1;
};

// The "run" a recording of this run starts with: what ReplayOptions needs to play it again.
// Taken before the first scene loads, while the store holds what the run began with.
nlohmann::json RecordedRun(const Options& options, Engine& engine, int firstScene, const std::string& ads);

}  // namespace salvo
