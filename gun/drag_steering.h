// The sideways step that one finger's drag gives this frame to what it steers (the gun, and the
// army's head): the pointer held down moves it by "Mouse X", a moving touch by its own movement,
// both scaled by `xSpeed`. It is the raw movement of the frame, not scaled by frame time.
#pragma once

#include "platform/input.h"

namespace salvo {

float DragSteering(const Input& input, float xSpeed);

}  // namespace salvo
