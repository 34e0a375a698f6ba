// Time in the engine is a count of ticks (loop.h): waits, delayed calls, tweens, delayed
// destruction, the ad service's clock and recordings all count them. Seconds, as code and data
// write durations, become ticks here and nowhere else.
#pragma once

#include <cstdint>

namespace salvo {

// The ticks of `tickSeconds` that `seconds` last: the first tick at or after that much time,
// ceil(seconds / tickSeconds); none for zero, less, or not a number. Durations are written as
// decimals whose float or double lies a rounding to either side of the value meant (0.3f is a
// little over 0.3, the double nearest 1/60 a little under it), so a quotient that lies within a
// float's rounding of a whole number is that number: 0.3 s is 18 ticks of 1/60 s, not 19, and
// 0.05 s is 3.
int64_t TicksFor(double seconds, double tickSeconds);

// The whole ticks that `seconds` of real time hold, by the same reading: floor in place of ceil.
// What a host's measured frame times add up to.
int64_t WholeTicksIn(double seconds, double tickSeconds);

}  // namespace salvo
