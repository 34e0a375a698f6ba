/*
 * Works out a step from the mouse, then lets a moving first touch replace it, so the two are never
 * added together.
 */
#include "gun/drag_steering.h"

namespace salvo {

namespace {
constexpr float kDegToRad = 0.017453292f;
}  // namespace

float DragSteering(const Input& input, float xSpeed) {
    float step = input.GetMouseButton(0) ? input.GetAxis("Mouse X") * xSpeed * kDegToRad : 0.0f;
    if (input.TouchCount() > 0 && input.GetTouch(0).phase == TouchPhase::Moved)
        step = xSpeed * (input.GetTouch(0).deltaPosition.x * kDegToRad) / kPixelsPerAxisUnit;
    return step;
}

}  // namespace salvo
