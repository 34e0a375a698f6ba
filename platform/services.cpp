// The small services: log, vibration, randomness, and the free functions that reach the running
// engine's instances.
#include <algorithm>
#include <cstdio>

#include "platform/log.h"
#include "platform/loop.h"
#include "platform/random.h"
#include "platform/vibration.h"

namespace salvo {

void Log::Write(std::string line) {
    // Echoed before the move below, which leaves the string's contents unspecified.
    if (_echo) std::fprintf(stderr, "%s\n", line.c_str());
    _lines.push_back(std::move(line));
    while (_lines.size() > kKeptLines) _lines.pop_front();
}

std::vector<std::string> Log::Last(size_t count) const {
    // With 10 lines kept and a count of 3, copying starts at index 7, oldest first. A count above
    // what is kept starts at 0, as the unsigned subtraction would wrap.
    size_t from = _lines.size() > count ? _lines.size() - count : 0;
    return {_lines.begin() + static_cast<std::ptrdiff_t>(from), _lines.end()};
}

void LogLine(std::string line) {
    Engine::Get().GetLog().Write(std::move(line));
}

void Vibrate(int milliseconds) {
    Engine& engine = Engine::Get();
    engine.GetVibration().Vibrate(milliseconds, engine.GetTime().realTime);
}

uint64_t Random::Below(uint64_t bound) {
    if (bound == 0) return 0;
    // Words below 2^64 mod bound would make the low results likelier: draw again (at most half
    // of the words are refused, so this ends quickly).
    const uint64_t refused = (0 - bound) % bound;
    uint64_t word = Bits();
    while (word < refused) word = Bits();
    return word % bound;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const auto span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(Below(span)));
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return OnGrid(minInclusive, maxInclusive, Below(kFloatSteps + 1));
}

float Random::OnGrid(float minInclusive, float maxInclusive, uint64_t step) {
    if (step >= kFloatSteps) return maxInclusive;
    // In double, so that no span of floats overflows, then rounded once; kept inside the bounds
    // that rounding might cross.
    const double t = static_cast<double>(step) / static_cast<double>(kFloatSteps);
    const double at = minInclusive + (static_cast<double>(maxInclusive) - minInclusive) * t;
    return std::clamp(static_cast<float>(at), minInclusive, maxInclusive);
}

int RandomRange(int minInclusive, int maxExclusive) {
    return Engine::Get().GetRandom().Range(minInclusive, maxExclusive);
}
float RandomRange(float minInclusive, float maxInclusive) {
    return Engine::Get().GetRandom().Range(minInclusive, maxInclusive);
}

}  // namespace salvo
