#include "runner/runner_count.h"

#include <algorithm>

#include "runner/texts.h"

namespace salvo {

namespace {

// `value` in tenths of `unit`, cut: whole units, and a tenth when `withTenth`.
std::string InUnits(int64_t value, int64_t unit, bool withTenth, const char* name) {
    int64_t whole = value / unit;
    std::string text = std::to_string(whole);
    if (withTenth) {
        int64_t tenth = value % unit / (unit / 10);
        if (tenth != 0) text += "." + std::to_string(tenth);
    }
    return text + name;
}

}  // namespace

std::string short_count(int count) {
    const int64_t n = count < 0 ? -int64_t{count} : int64_t{count};
    const std::string sign = count < 0 ? "-" : "";
    constexpr int64_t kWan = 10'000, kYi = 100'000'000;
    if (n < kWan) return sign + std::to_string(n);
    if (n < kYi) return sign + InUnits(n, kWan, n < 100 * kWan, runner_text::kTenThousand);
    return sign + InUnits(n, kYi, n < 10 * kYi, runner_text::kHundredMillion);
}

float count_fit(const std::string& text, float fontSize, float width) {
    // Widths as shares of the font size: digits and signs about half, a point less, the Chinese
    // units a whole em (bytes above 0x7f start or carry on a multi-byte character).
    float em = 0.0f;
    for (unsigned char c : text) {
        if (c >= 0xC0)
            em += 1.0f;
        else if (c >= 0x80)
            continue;
        else
            em += c == '.' ? 0.3f : 0.58f;
    }
    if (em <= 0.0f || fontSize <= 0.0f) return 1.0f;
    return std::min(1.0f, width / (em * fontSize));
}

}  // namespace salvo
