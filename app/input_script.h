// Scripted input for headless runs: a JSON list of timed events.
//
//   [ {"t": 0.5, "press": [540, 600]}, {"t": 0.6, "move": [700, 600]}, {"t": 0.8, "release": [700, 600]},
//     {"t": 1.0, "click": "Canvas/WinCanvas/Button"},
//     {"t": 1.2, "touch": "down", "finger": 0, "at": [540, 600]}, {"t": 1.5, "back": true} ]
//
// Positions are screen pixels of the 1080 × 1920 screen, origin bottom left. A click presses the
// centre of the named UI entity (a path of names from a root) and releases it a frame later.
// {"t": 9.5, "end": true} ends the run after the tick at 9.5 s. An event's time is `t`, seconds of
// the run's clock (its real ticks), which go into the first tick at or after them (TicksFor,
// ticks.h), or `tick`, that tick's number (1 is the first tick); a script gives one or the other
// throughout.
//
// A recording (--record) is an object: the run it was made in, then its events by tick, ending
// with the end of the run:
//   {"run": {"scene": "2", "seed": 1, "dt": 0.0166…, "autoplay": "", "bot-skill": "best",
//            "ads": "close", "prefs": {"TotalMoney": 40}}, "events": [{"tick": 120, "press": …}, …]}
// A recording of `t` seconds (as the game wrote them before it wrote ticks) replays the same.
#pragma once

#include <cstdint>
#include <deque>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace salvo {

class Engine;
class Input;

class InputScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class InputScript {
  public:
    // A script may be long (a bot's whole run), but still loads in a moment.
    static constexpr size_t kMaxEvents = 100000;
    static constexpr size_t kMaxBytes = 4u << 20;
    // And lasts at most a day of the run's clock: an event or an end later than that is a slip,
    // and would make a run that never ends.
    static constexpr double kMaxSeconds = 24 * 3600.0;

    // The run a recording was made in: what a replay needs beside the input to play the same game.
    struct Run {
        std::string scene;
        uint64_t seed = 1;
        double dt = 1.0 / 60.0;
        std::string autoplay;  // "", "decline", "watch" or "replay"
        std::string botSkill = "best";
        std::string ads = "close";  // "close" or "reward" (the scripted service), "window" (the shown one)
        std::map<std::string, int> prefs;  // the whole store as the run began
    };

    struct Event {
        double t = 0.0;    // seconds, as written (a script of seconds)
        int64_t tick = 0;  // the tick it goes into: as written, or counted from `t`
        enum class Kind {
            Press,
            Move,
            Release,
            Click,
            TouchDown,
            TouchMove,
            TouchUp,
            Back
        } kind = Kind::Press;
        glm::vec2 at{0.0f};
        int finger = 0;
        std::string path;
        size_t index = 0;  // its place in the script, for messages
    };

    // Throws InputScriptError with the file, the event's index and the reason.
    static InputScript Parse(const std::string& json, const std::string& source);
    // `displayName` names the script in messages (the file's path when empty).
    static InputScript Load(const std::string& file, const std::string& displayName = "");

    // Turns the events' seconds into ticks of `tickSeconds`, from the seconds as written (so a
    // second call with the same length changes nothing). Feed counts with the engine's tick
    // length if this has not been called. Throws InputScriptError for a tick past the script's
    // longest time at that length.
    void CountTicks(double tickSeconds);
    // Feeds every event due by real tick `tick` into `into` (the engine's input by default),
    // before that tick's snapshot.
    void Feed(Engine& engine, int64_t tick, Input& into);
    void Feed(Engine& engine, int64_t tick);
    bool Done() const { return _events.empty() && _pendingRelease.empty(); }
    size_t Remaining() const { return _events.size(); }
    // The real tick the script ends the run after, if it says; counted by CountTicks.
    std::optional<int64_t> EndTick() const {
        return _end ? std::optional<int64_t>(_end->tick) : std::nullopt;
    }
    // The run of a recording; none for a script written by hand.
    const std::optional<Run>& RecordedRun() const { return _run; }

  private:
    std::deque<Event> _events;
    std::optional<Event> _end;
    bool _inTicks = false;               // the events give `tick`, not `t`
    std::optional<double> _countedWith;  // the tick length the seconds were counted in
    std::optional<Run> _run;
    std::vector<glm::vec2> _pendingRelease;
    std::string _source;  // the script's name in messages
};

}  // namespace salvo
