// The maths functions the game's state depends on, defined here once for every build.
//
// Each system's maths library rounds sin, cos, atan2, pow, exp and log its own way (the
// desktop's glibc and the browser build's musl-based library differ in the last bit of some
// results), and one bit is enough to play another game. These are computed from fixed
// polynomials with only the operations IEEE 754 rounds exactly (+ - * / sqrt, and exact scaling
// by powers of two), in double precision, so every build gets the same bits; the float versions
// round the double result once, which makes them as good as correctly rounded.
//
// The physics library is built with its own trigonometry routed here too (scripts/bullet), so
// this header must stay self-contained: the standard library only, and no glm.
//
// Accuracy: within a few units in the last place of a double over the ranges the game uses;
// arguments of sine and cosine beyond about 1e9 radians lose accuracy in the range reduction
// (the same loss on every platform).
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace salvo::portable {

namespace detail {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
// pi / 2 in three parts, the first two rounded to 33 bits, so that k * part is exact for any
// |k| < 2^20 (Cody and Waite's range reduction).
constexpr double kHalfPi1 = 1.5707963267341256;
constexpr double kHalfPi2 = 6.077100506303966e-11;
constexpr double kHalfPi3 = 2.0222662487959506e-21;
constexpr double kTwoOverPi = 0.6366197723675814;
// ln 2 in two parts, the first rounded to 32 bits (so that e * kLn2Hi is exact for any exponent e).
constexpr double kLn2Hi = 0.6931471806019545;
constexpr double kLn2Lo = -4.2009150726810846e-11;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kSqrt3 = 1.7320508075688772;
constexpr double kSixthPi = 0.5235987755982989;
constexpr double kTanTwelfthPi = 0.2679491924311227;  // 2 - sqrt(3)
constexpr double kSqrtHalf = 0.7071067811865476;

// Round half away from zero to an integer-valued double (exact).
inline double RoundToInteger(double x) {
    return x < 0.0 ? -std::floor(0.5 - x) : std::floor(x + 0.5);
}

// sin(r) and cos(r) for |r| <= pi / 4: their Taylor series, cut where the next term is below
// 1e-19 of the result.
inline double SinKernel(double r) {
    const double r2 = r * r;
    double p = 1.0 / 355687428096000.0;  // 1/17!
    p = p * r2 - 1.0 / 1307674368000.0;  // 1/15!
    p = p * r2 + 1.0 / 6227020800.0;     // 1/13!
    p = p * r2 - 1.0 / 39916800.0;       // 1/11!
    p = p * r2 + 1.0 / 362880.0;         // 1/9!
    p = p * r2 - 1.0 / 5040.0;           // 1/7!
    p = p * r2 + 1.0 / 120.0;            // 1/5!
    p = p * r2 - 1.0 / 6.0;              // 1/3!
    return r + r * r2 * p;
}
inline double CosKernel(double r) {
    const double r2 = r * r;
    double p = -1.0 / 6402373705728000.0;  // 1/18!
    p = p * r2 + 1.0 / 20922789888000.0;   // 1/16!
    p = p * r2 - 1.0 / 87178291200.0;      // 1/14!
    p = p * r2 + 1.0 / 479001600.0;        // 1/12!
    p = p * r2 - 1.0 / 3628800.0;          // 1/10!
    p = p * r2 + 1.0 / 40320.0;            // 1/8!
    p = p * r2 - 1.0 / 720.0;              // 1/6!
    p = p * r2 + 1.0 / 24.0;               // 1/4!
    return 1.0 - 0.5 * r2 + r2 * r2 * p;
}

// x = quadrant * pi/2 + r with |r| <= pi/4 (a little more for huge x).
inline double ReduceHalfPi(double x, int64_t& quadrant) {
    const double k = RoundToInteger(x * kTwoOverPi);
    quadrant = static_cast<int64_t>(std::fmod(k, 4.0));
    if (quadrant < 0) quadrant += 4;
    return ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
}

// atan(x) for |x| <= tan(pi/12): its series, x - x^3/3 + x^5/5 ..., to x^29.
inline double AtanKernel(double x) {
    const double x2 = x * x;
    double p = 0.0;
    for (int n = 29; n >= 3; n -= 2) p = (n % 4 == 1 ? 1.0 : -1.0) / n + p * x2;
    return x + x * x2 * p;
}

// atan(x) for x >= 0.
inline double AtanPositive(double x) {
    if (x > 1.0) return kHalfPi - AtanPositive(1.0 / x);
    // Below tan(pi/12) the series converges fast; above it, atan(x) = pi/6 + atan(y) with
    // y = (x sqrt3 - 1) / (sqrt3 + x), which is back below it.
    if (x <= kTanTwelfthPi) return AtanKernel(x);
    return kSixthPi + AtanKernel((x * kSqrt3 - 1.0) / (kSqrt3 + x));
}

}  // namespace detail

inline double Sin(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return x;  // keeps the sign of a zero
    int64_t q;
    const double r = detail::ReduceHalfPi(x, q);
    switch (q) {
        case 0:
            return detail::SinKernel(r);
        case 1:
            return detail::CosKernel(r);
        case 2:
            return -detail::SinKernel(r);
        default:
            return -detail::CosKernel(r);
    }
}

inline double Cos(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    int64_t q;
    const double r = detail::ReduceHalfPi(x, q);
    switch (q) {
        case 0:
            return detail::CosKernel(r);
        case 1:
            return -detail::SinKernel(r);
        case 2:
            return -detail::CosKernel(r);
        default:
            return detail::SinKernel(r);
    }
}

inline double Tan(double x) {
    if (!std::isfinite(x)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return x;  // keeps the sign of a zero
    int64_t q;
    const double r = detail::ReduceHalfPi(x, q);
    const double s = detail::SinKernel(r), c = detail::CosKernel(r);
    return q % 2 == 0 ? s / c : -c / s;
}

inline double Atan(double x) {
    if (std::isnan(x) || x == 0.0) return x;
    return x < 0.0 ? -detail::AtanPositive(-x) : detail::AtanPositive(x);
}

// The angle of the point (x, y) from the +x axis, in [-pi, pi], with the C library's signs and
// special cases (atan2(+-0, -0) is +-pi, atan2(+-0, +0) is +-0, infinities give multiples of pi/4).
inline double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double sign = std::signbit(y) ? -1.0 : 1.0;
    if (y == 0.0) return std::signbit(x) ? sign * detail::kPi : y;
    if (std::isinf(x)) {
        if (std::isinf(y)) return sign * (x > 0.0 ? 0.25 * detail::kPi : 0.75 * detail::kPi);
        return x > 0.0 ? sign * 0.0 : sign * detail::kPi;
    }
    if (std::isinf(y) || x == 0.0) return sign * detail::kHalfPi;
    const double ay = std::fabs(y), ax = std::fabs(x);
    // The smaller over the larger keeps the quotient in [0, 1] (and finite).
    const double a =
        ay <= ax ? detail::AtanPositive(ay / ax) : detail::kHalfPi - detail::AtanPositive(ax / ay);
    return sign * (x > 0.0 ? a : detail::kPi - a);
}

inline double Asin(double x) {
    if (std::isnan(x) || x < -1.0 || x > 1.0) return std::numeric_limits<double>::quiet_NaN();
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

inline double Acos(double x) {
    if (std::isnan(x) || x < -1.0 || x > 1.0) return std::numeric_limits<double>::quiet_NaN();
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

inline double Exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0.0;
    // x = k ln2 + r, |r| <= ln2 / 2; e^r by its series to r^14, then scaled by 2^k exactly.
    const double k = detail::RoundToInteger(x / detail::kLn2);
    const double r = (x - k * detail::kLn2Hi) - k * detail::kLn2Lo;
    double p = 1.0;
    for (double n = 14.0; n >= 1.0; n -= 1.0) p = 1.0 + p * r / n;
    return std::ldexp(p, static_cast<int>(k));
}

inline double Log(double x) {
    if (std::isnan(x) || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (std::isinf(x)) return x;
    // x = m 2^e with m in [sqrt(1/2), sqrt 2); log m = 2 atanh(s), s = (m - 1) / (m + 1), by the
    // series 2 (s + s^3/3 + s^5/5 ...) to s^21 (|s| <= 0.1716).
    int e;
    double m = std::frexp(x, &e);
    if (m < detail::kSqrtHalf) {
        m *= 2.0;
        --e;
    }
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double s2 = s * s;
    double p = 0.0;
    for (int n = 21; n >= 3; n -= 2) p = 1.0 / n + p * s2;
    const double logM = 2.0 * s + 2.0 * s * s2 * p;
    return (e * detail::kLn2Hi + logM) + e * detail::kLn2Lo;
}

// x to the power y, with the C library's special cases for zeros, ones, infinities and negative
// bases (a negative base takes only whole powers; others give NaN). Whole powers up to 64 by
// squaring, the rest as exp(y log x): good to about 1e-13 of the result in double.
inline double Pow(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool whole = std::floor(y) == y;
    const bool odd = whole && std::fabs(y) < 9007199254740992.0 && std::fmod(y, 2.0) != 0.0;
    if (std::isinf(y)) {
        const double ax = std::fabs(x);
        if (ax == 1.0) return 1.0;
        return (ax > 1.0) == (y > 0.0) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (x == 0.0) {
        const double magnitude = y < 0.0 ? std::numeric_limits<double>::infinity() : 0.0;
        return odd ? std::copysign(magnitude, x) : magnitude;
    }
    if (std::isinf(x)) {
        const double magnitude = y < 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
        return x < 0.0 && odd ? -magnitude : magnitude;
    }
    if (x < 0.0 && !whole) return std::numeric_limits<double>::quiet_NaN();
    double magnitude;
    if (whole && std::fabs(y) <= 64.0) {
        // Small whole powers by squaring: exact whenever the result is a double (2^3, 10^5).
        double base = std::fabs(x), product = 1.0;
        for (auto n = static_cast<int64_t>(std::fabs(y)); n > 0; n >>= 1) {
            if (n & 1) product *= base;
            base *= base;
        }
        magnitude = y < 0.0 ? 1.0 / product : product;
    } else {
        magnitude = Exp(y * Log(std::fabs(x)));
    }
    return x < 0.0 && odd ? -magnitude : magnitude;
}

// The float versions: the double result, rounded once.
inline float Sin(float x) {
    return static_cast<float>(Sin(static_cast<double>(x)));
}
inline float Cos(float x) {
    return static_cast<float>(Cos(static_cast<double>(x)));
}
inline float Tan(float x) {
    return static_cast<float>(Tan(static_cast<double>(x)));
}
inline float Asin(float x) {
    return static_cast<float>(Asin(static_cast<double>(x)));
}
inline float Acos(float x) {
    return static_cast<float>(Acos(static_cast<double>(x)));
}
inline float Atan(float x) {
    return static_cast<float>(Atan(static_cast<double>(x)));
}
inline float Atan2(float y, float x) {
    return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
inline float Exp(float x) {
    return static_cast<float>(Exp(static_cast<double>(x)));
}
inline float Log(float x) {
    return static_cast<float>(Log(static_cast<double>(x)));
}
inline float Pow(float x, float y) {
    return static_cast<float>(Pow(static_cast<double>(x), static_cast<double>(y)));
}

}  // namespace salvo::portable
