// Scripted input for headless runs: a JSON list of timed events.
//
//   [ {"t": 0.5, "press": [540, 600]}, {"t": 0.6, "move": [700, 600]}, {"t": 0.8, "release": [700, 600]},
//     {"t": 1.0, "click": "Canvas/WinCanvas/Button"},
//     {"t": 1.2, "touch": "down", "finger": 0, "at": [540, 600]}, {"t": 1.5, "back": true} ]
//
// Positions are screen pixels of the 1080 × 1920 screen, origin bottom left. A click presses the
// centre of the named UI entity (a path of names from a root) and releases it a frame later.
// {"t": 9.5, "end": true} ends the run after the tick at 9.5 s.
//
// A recording (--record) is an object: the run it was made in, then its events, ending with the
// end of the run:
//   {"run": {"scene": "2", "seed": 1, "dt": 0.0166…, "autoplay": "", "bot-skill": "best",
//            "ads": "close", "prefs": {"TotalMoney": 40}}, "events": [ … ]}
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
        double t = 0.0;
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
    };

    // Throws InputScriptError with the file, the event's index and the reason.
    static InputScript Parse(const std::string& json, const std::string& source);
    static InputScript Load(const std::string& file);

    // Feeds every event due by the script's time `now` into `into` (the engine's input by
    // default), before the tick that ends at `now`.
    void Feed(Engine& engine, double now, Input& into);
    void Feed(Engine& engine, double now);
    bool Done() const { return _events.empty() && _pendingRelease.empty(); }
    size_t Remaining() const { return _events.size(); }
    // Game time the script ends the run at, if it says.
    std::optional<double> End() const { return _end; }
    // The run of a recording; none for a script written by hand.
    const std::optional<Run>& RecordedRun() const { return _run; }

  private:
    std::deque<Event> _events;
    std::optional<double> _end;
    std::optional<Run> _run;
    std::vector<glm::vec2> _pendingRelease;
};

}  // namespace salvo
