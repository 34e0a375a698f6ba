// Money and bullet counts are 32-bit; sums saturate at the limits instead of wrapping.
#pragma once

#include <cstdint>
#include <limits>

namespace salvo {

inline int SaturatingAdd(int a, int b) {
    int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

}  // namespace salvo
