#include "platform/input.h"

#include <algorithm>

namespace salvo {

void Input::Snapshot() {
    // A claimed press ends with the frame that saw it lift.
    if (_claimed && !_held) _claimed = false;
    _pressed = _released = _back = false;
    _delta = glm::vec2(0.0f);

    // Touches that ended last frame are gone; the rest are stationary until they move.
    std::erase_if(_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    auto find = [this](int finger) -> Touch* {
        for (Touch& t : _touches)
            if (t.fingerId == finger) return &t;
        return nullptr;
    };
    // Movement is what the pointer travels while it is there: a press that lands elsewhere (a
    // finger put down away from where the last one lifted) places the pointer without moving it.
    auto moveTo = [this](glm::vec2 p) {
        _delta += p - _position;
        _position = p;
    };

    while (!_queue.empty()) {
        InputEvent e = _queue.front();
        _queue.pop_front();
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                _pressed = true;
                _held = true;
                _position = e.position;
                _pressFinger.reset();
                _claimed = false;  // a new press is the game's until the UI takes it
                break;
            case InputEvent::Kind::PointerUp:
                _released = true;
                _held = false;
                moveTo(e.position);
                break;
            case InputEvent::Kind::PointerMove:
                moveTo(e.position);
                break;
            case InputEvent::Kind::TouchDown: {
                Touch* t = find(e.finger);
                if (!t) {
                    _touches.push_back({e.finger, TouchPhase::Began, e.position, glm::vec2(0.0f)});
                } else {
                    t->phase = TouchPhase::Began;
                    t->position = e.position;
                }
                // The first finger down, while no other drives it, is also the primary pointer;
                // it stays so until it lifts, and no finger left down takes over from it.
                if (!_hasPrimary) {
                    _hasPrimary = true;
                    _primaryFinger = e.finger;
                    _pressed = _held = true;
                    _position = e.position;
                    _pressFinger = e.finger;
                    _claimed = false;
                }
                break;
            }
            case InputEvent::Kind::TouchMove: {
                Touch* t = find(e.finger);
                if (!t) break;
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                if (_hasPrimary && _primaryFinger == e.finger) moveTo(e.position);
                break;
            }
            case InputEvent::Kind::TouchUp: {
                Touch* t = find(e.finger);
                if (!t) break;
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                t->phase = TouchPhase::Ended;
                if (_hasPrimary && _primaryFinger == e.finger) {
                    _hasPrimary = false;
                    _released = true;
                    _held = false;
                    moveTo(e.position);
                }
                break;
            }
            case InputEvent::Kind::Back:
                _back = true;
                break;
        }
    }
    UpdateVisibleTouches();
}

void Input::ClaimPointer() {
    if (!_pressed && !_held) return;
    _claimed = true;
    _claimedFinger = _pressFinger;
    UpdateVisibleTouches();
}

void Input::UpdateVisibleTouches() {
    // The claimed finger stays hidden until its touch is gone (the snapshot after it ended).
    if (_claimedFinger && std::none_of(_touches.begin(), _touches.end(),
                                       [this](const Touch& t) { return t.fingerId == *_claimedFinger; }))
        _claimedFinger.reset();
    _visibleTouches.clear();
    for (const Touch& t : _touches)
        if (t.fingerId != _claimedFinger) _visibleTouches.push_back(t);
}

float Input::GetAxis(std::string_view name) const {
    if (_claimed) return 0.0f;
    if (name == "Mouse X") return _delta.x / kPixelsPerAxisUnit;
    if (name == "Mouse Y") return _delta.y / kPixelsPerAxisUnit;
    return 0.0f;
}

}  // namespace salvo
