// The engine's clocks, as the engine keeps them (loop.h) and as the services it runs read them.
#pragma once

#include <cstdint>

namespace salvo {

// The engine's clocks. The tick counts are the time; the seconds beside them are read from them,
// for reports and for code that shows a time.
struct Time {
    int64_t gameTicks = 0;  // game ticks since the start: they stand still at time scale 0
    int64_t realTicks = 0;  // ticks run since the start, whatever the time scale
    double time = 0.0;      // game ticks in seconds
    double realTime = 0.0;  // real ticks in seconds
    // Seconds of this tick, for speeds: the tick's length × the time scale (0 while it is 0).
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;  // the tick's length
    float smoothDeltaTime = 0.0f;    // running average of deltaTime
    // How fast game ticks come: 1, one a tick; 0, none; 0.5, one every other tick.
    float timeScale = 1.0f;
    // The physics step: one tick.
    float fixedDeltaTime = static_cast<float>(1.0 / 60.0);
};

}  // namespace salvo
