// Scripted input for headless runs: a JSON list of timed events.
//
//   [ {"t": 0.5, "press": [540, 600]}, {"t": 0.6, "move": [700, 600]}, {"t": 0.8, "release": [700, 600]},
//     {"t": 1.0, "click": "Canvas/WinCanvas/Button"},
//     {"t": 1.2, "touch": "down", "finger": 0, "at": [540, 600]}, {"t": 1.5, "back": true} ]
//
// Positions are screen pixels of the 1080 × 1920 screen, origin bottom left. A click presses the
// centre of the named UI entity (a path of names from a root) and releases it a frame later.
#pragma once

#include <deque>
#include <glm/glm.hpp>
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

    // Feeds every event due by game time `now` into `into` (the engine's input by default),
    // before the tick that ends at `now`.
    void Feed(Engine& engine, double now, Input& into);
    void Feed(Engine& engine, double now);
    bool Done() const { return _events.empty() && _pendingRelease.empty(); }
    size_t Remaining() const { return _events.size(); }

  private:
    std::deque<Event> _events;
    std::vector<glm::vec2> _pendingRelease;
};

}  // namespace salvo
