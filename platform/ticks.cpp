#include "platform/ticks.h"

#include <cmath>

namespace salvo {

namespace {

// Longer than any run: a wait of "forever" (an infinite or huge number of seconds) stays finite.
constexpr double kMostTicks = 1e15;

// seconds / tickSeconds, taken as a whole number when it lies within a float's rounding of one.
// A float carries 24 bits, so a decimal written as one is off by at most 2^-24 of itself; twice
// that also covers the division.
double TickCount(double seconds, double tickSeconds) {
    if (!(seconds > 0.0) || !(tickSeconds > 0.0)) return 0.0;
    const double count = seconds / tickSeconds;
    if (!(count < kMostTicks)) return kMostTicks;
    const double whole = std::round(count);
    return std::abs(count - whole) <= whole * 0x1p-23 ? whole : count;
}

}  // namespace

int64_t TicksFor(double seconds, double tickSeconds) {
    return static_cast<int64_t>(std::ceil(TickCount(seconds, tickSeconds)));
}

int64_t WholeTicksIn(double seconds, double tickSeconds) {
    return static_cast<int64_t>(std::floor(TickCount(seconds, tickSeconds)));
}

}  // namespace salvo
