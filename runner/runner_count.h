// The runner's count arithmetic: results saturate at the 32-bit limits instead of wrapping.
#pragma once

#include <cstdint>
#include <limits>

namespace salvo {

inline int saturate_count(int64_t value) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return static_cast<int>(value < lo ? lo : (value > hi ? hi : value));
}

}  // namespace salvo
