// The window run: the game in a portrait window, played with the mouse or a finger.
//
// The window's code and the libraries it needs (SDL, OpenGL ES, OpenAL) live in a module beside
// the program, libsalvo_window_run.so, loaded only here: headless runs and --help start without
// them.
#pragma once

#include "app/options.h"

namespace salvo {

// Loads the window module and runs the game in a window; returns the exit code. Throws
// SessionError when the module cannot be loaded.
int RunWindow(const Options& options);

}  // namespace salvo

// The module's entry point, looked up by name when it is loaded.
extern "C" int SalvoWindowMain(const salvo::Options& options);
