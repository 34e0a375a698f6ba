// Measures of a synthesised clip that the sound tests of several folders share.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/audio.h"

namespace salvo {

// The loudest sample, as a fraction of full scale.
inline double PeakOf(const AudioClip& clip) {
    int peak = 0;
    for (int16_t s : clip.Samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak / 32768.0;
}

// Zero crossings a second over a stretch of the clip: a rough measure of its pitch.
inline double CrossingRate(const AudioClip& clip, double from, double to) {
    const size_t a = static_cast<size_t>(from * clip.sampleRate),
                 b = static_cast<size_t>(to * clip.sampleRate);
    int crossings = 0;
    const std::vector<int16_t>& samples = clip.Samples();
    for (size_t i = a + 1; i < b && i < samples.size(); ++i)
        if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
    return crossings / (to - from);
}

}  // namespace salvo
