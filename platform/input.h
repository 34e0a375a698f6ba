// Pointer and touch input, as a per-frame snapshot.
//
// Positions are in screen pixels of the game's 1080 × 1920 portrait screen, origin at the bottom
// left, whatever the window's size. The window feeds events from SDL; a headless run feeds them
// from a script. Events queue up between frames and are folded into one snapshot at the start of
// each frame, so a press and a release within one frame are both seen.
//
// A press that the UI takes (ClaimPointer, from the UI system right after the snapshot) belongs to
// the UI from its down to its up: until it lifts, the game's reads of the primary pointer, of the
// axes and of the finger that made it see nothing. The UI reads the pointer through Raw().
#pragma once

#include <deque>
#include <glm/glm.hpp>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace salvo {

constexpr float kScreenWidth = 1080.0f;
constexpr float kScreenHeight = 1920.0f;
// Pixels of pointer movement that make one unit of the "Mouse X" and "Mouse Y" axes.
constexpr float kPixelsPerAxisUnit = 36.0f;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
};

struct InputEvent {
    enum class Kind { PointerDown, PointerUp, PointerMove, TouchDown, TouchMove, TouchUp, Back };
    Kind kind;
    glm::vec2 position{0.0f};
    int finger = 0;
};

class Input {
  public:
    // Feeding, between frames.
    void Push(InputEvent event) { _queue.push_back(event); }
    void PointerDown(glm::vec2 p) { Push({InputEvent::Kind::PointerDown, p, 0}); }
    void PointerUp(glm::vec2 p) { Push({InputEvent::Kind::PointerUp, p, 0}); }
    void PointerMove(glm::vec2 p) { Push({InputEvent::Kind::PointerMove, p, 0}); }
    void TouchDown(int finger, glm::vec2 p) { Push({InputEvent::Kind::TouchDown, p, finger}); }
    void TouchMove(int finger, glm::vec2 p) { Push({InputEvent::Kind::TouchMove, p, finger}); }
    void TouchUp(int finger, glm::vec2 p) { Push({InputEvent::Kind::TouchUp, p, finger}); }
    void Back() { Push({InputEvent::Kind::Back, {}, 0}); }
    // The events queued since the last snapshot, taken out (to pass them on, or drop them).
    std::deque<InputEvent> TakeQueued() { return std::exchange(_queue, {}); }

    // Folds the queued events into this frame's snapshot.
    void Snapshot();

    // Reading, during a frame. Button 0 is the primary pointer (the mouse, or the first finger).
    bool GetMouseButtonDown(int button = 0) const { return button == 0 && _pressed && !_claimed; }
    bool GetMouseButton(int button = 0) const { return button == 0 && _held && !_claimed; }
    bool GetMouseButtonUp(int button = 0) const { return button == 0 && _released && !_claimed; }
    glm::vec2 MousePosition() const { return _position; }
    // "Mouse X" and "Mouse Y": the pointer's movement this frame, in units of kPixelsPerAxisUnit.
    float GetAxis(std::string_view name) const;
    int TouchCount() const { return static_cast<int>(_visibleTouches.size()); }
    const Touch& GetTouch(int index) const { return _visibleTouches.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& Touches() const { return _visibleTouches; }
    bool BackPressed() const { return _back; }
    // Something shown over the game took this frame's Back key: nobody else sees it.
    void TakeBack() { _back = false; }

    // The primary pointer as it is, claimed or not: what the UI reads.
    struct Pointer {
        bool pressed = false, held = false, released = false;
        glm::vec2 position{0.0f};
    };
    Pointer Raw() const { return {_pressed, _held, _released, _position}; }
    // The UI takes the press under way, until the pointer lifts.
    void ClaimPointer();
    bool PointerClaimed() const { return _claimed; }

  private:
    void UpdateVisibleTouches();

    std::deque<InputEvent> _queue;
    bool _pressed = false, _held = false, _released = false, _back = false;
    bool _claimed = false;
    std::optional<int> _pressFinger;    // the finger that made the latest press; none for the mouse
    std::optional<int> _claimedFinger;  // the finger hidden from the game while its press is claimed
    std::vector<Touch> _visibleTouches;
    glm::vec2 _position{0.0f};
    glm::vec2 _delta{0.0f};
    std::vector<Touch> _touches;
    bool _hasPrimary = false;  // a finger drives the primary pointer
    int _primaryFinger = 0;
};

}  // namespace salvo
