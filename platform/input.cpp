#include "platform/input.h"

#include <algorithm>

namespace salvo {

void Input::Snapshot() {
    _pressed = _released = _back = false;
    glm::vec2 before = _position;

    // Touches that ended last frame are gone; the rest are stationary until they move.
    std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0.0f);
    }
    auto find = [this](int finger) -> Touch* {
        for (Touch& t : _touches)
            if (t.fingerId == finger) return &t;
        return nullptr;
    };

    while (!_queue.empty()) {
        InputEvent e = _queue.front();
        _queue.pop_front();
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
                _pressed = true;
                _held = true;
                _position = e.position;
                break;
            case InputEvent::Kind::PointerUp:
                _released = true;
                _held = false;
                _position = e.position;
                break;
            case InputEvent::Kind::PointerMove: _position = e.position; break;
            case InputEvent::Kind::TouchDown: {
                Touch* t = find(e.finger);
                if (!t) {
                    _touches.push_back({e.finger, TouchPhase::Began, e.position, glm::vec2(0.0f)});
                } else {
                    t->phase = TouchPhase::Began;
                    t->position = e.position;
                }
                // The first finger is also the primary pointer.
                if (_touches.front().fingerId == e.finger) {
                    _pressed = _held = true;
                    _position = e.position;
                }
                break;
            }
            case InputEvent::Kind::TouchMove: {
                Touch* t = find(e.finger);
                if (!t) break;
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                if (_touches.front().fingerId == e.finger) _position = e.position;
                break;
            }
            case InputEvent::Kind::TouchUp: {
                Touch* t = find(e.finger);
                if (!t) break;
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                bool primary = _touches.front().fingerId == e.finger;
                t->phase = TouchPhase::Ended;
                if (primary) {
                    _released = true;
                    _held = false;
                    _position = e.position;
                }
                break;
            }
            case InputEvent::Kind::Back: _back = true; break;
        }
    }
    _delta = _position - before;
}

float Input::GetAxis(std::string_view name) const {
    if (name == "Mouse X") return _delta.x / kPixelsPerAxisUnit;
    if (name == "Mouse Y") return _delta.y / kPixelsPerAxisUnit;
    return 0.0f;
}

}  // namespace salvo
