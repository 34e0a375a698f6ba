#include "platform/web/lifecycle.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(int, JsPaused, (), { return Module.salvoPage.paused() ? 1 : 0; });
EM_JS(int, JsMayDrawStill, (), { return Module.salvoPage.mayDrawStill() ? 1 : 0; });
EM_JS(int, JsTakeResumed, (), {
    var resumed = Module.salvoPage.resumed;
    Module.salvoPage.resumed = false;
    return resumed ? 1 : 0;
});
EM_JS(int, JsTakeContextRestored, (), {
    var restored = Module.salvoPage.contextRestored;
    Module.salvoPage.contextRestored = false;
    return restored ? 1 : 0;
});
// clang-format on

}  // namespace

namespace salvo::web {

FrameGate TakeFrameGate() {
    FrameGate gate;
    gate.play = JsPaused() == 0;
    gate.drawStill = !gate.play && JsMayDrawStill() != 0;
    // Told only to a frame that plays, which then restarts its clock.
    gate.resumed = gate.play && JsTakeResumed() != 0;
    gate.contextRestored = gate.play && JsTakeContextRestored() != 0;
    return gate;
}

}  // namespace salvo::web
