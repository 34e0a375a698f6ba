// The small services: log, vibration, randomness, and the free functions that reach the running
// engine's instances.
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

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range gives its lower bound without a draw, so the generator does not
    // advance.
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution includes both ends, hence the minus one: Range(0, 3) gives 0, 1 or 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(_engine);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    // Both bounds included: draw on a grid of 2^24 steps including its last point.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    // A float holds every integer up to 2^24 exactly, so t reaches both 0 and 1; a draw of 2^23
    // gives 0.5.
    float t = static_cast<float>(d(_engine)) / static_cast<float>(1u << 24);
    return minInclusive + (maxInclusive - minInclusive) * t;
}

int RandomRange(int minInclusive, int maxExclusive) {
    return Engine::Get().GetRandom().Range(minInclusive, maxExclusive);
}
float RandomRange(float minInclusive, float maxInclusive) {
    return Engine::Get().GetRandom().Range(minInclusive, maxInclusive);
}

}  // namespace salvo
