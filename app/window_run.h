// The window run: the game in a portrait window, played with the mouse or a finger.
#pragma once

#include "app/options.h"

namespace salvo {

// Returns the exit code.
int RunWindow(const Options& options);

}  // namespace salvo
