// The runner's count arithmetic: results saturate at the 32-bit limits instead of wrapping. And
// how a count reads on the screen, short enough for its badge at any size.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace salvo {

inline int saturate_count(int64_t value) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return static_cast<int>(value < lo ? lo : (value > hi ? hi : value));
}

// A count as the badge shows it: in full below ten thousand, then in ten-thousands (万) and
// hundred-millions (亿), with one decimal while that unit's figure is a single digit (or two for
// 万), cut rather than rounded so it never reads more than there is: 9999, 2.6万, 12.3万, 123万,
// 1.2亿, 21亿. Negative counts keep their sign.
std::string short_count(int count);

// The share of its font size a count's text may take to stay within `width` pixels at `fontSize`
// on one line (1 when it fits as it is).
float count_fit(const std::string& text, float fontSize, float width);

}  // namespace salvo
