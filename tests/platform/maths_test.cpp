// The game's own maths (platform/maths.h): as accurate as the system's library over the game's
// ranges (the float functions correctly rounded), with the C library's special cases, and the glm
// operations built on it equal to glm's own.
#include "platform/maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <string>
#include <vector>

namespace salvo {
namespace {

// Besides serving as a special value, this is the direction in which UlpsApart steps to the next
// double.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Evenly spread points from lo to hi, not on any simple grid.
std::vector<double> Points(double lo, double hi, int count = 20000) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        // The remainder keeps t from 0 up to 1, and the values jump about: 0, 0.618, 0.236, 0.854
        // and so on. Any count of points thus covers the whole range, and the same points come out
        // on every run.
        const double t = std::fmod(i * 0.6180339887498949, 1.0);
        out.push_back(lo + (hi - lo) * t);
    }
    return out;
}

// The error measured in steps between neighbouring doubles at the exact value: near 1.0 a step is
// about 2.2e-16, so an error of 4.4e-16 counts as 2. The difference is taken in long double so
// that the subtraction doesn't round it away. The exact value must be finite, or the step is not a
// number.
double UlpsApart(double got, long double exact) {
    const double e = static_cast<double>(exact);
    const double ulp = std::nextafter(std::fabs(e), kInf) - std::fabs(e);
    return static_cast<double>(fabsl(static_cast<long double>(got) - exact)) / ulp;
}

struct Unary {
    const char* name;
    // The three pointer types also pick the overload: the table names Sin twice, and the types
    // decide which one is the float version and which the double.
    float (*ours)(float);
    double (*oursDouble)(double);
    long double (*exact)(long double);
    // The range of the arguments or, with logSpread, of their natural logarithms.
    double lo, hi;
    bool logSpread;  // points spread over the exponents (for log)
};

TEST(Maths, EachFunctionIsCorrectlyRoundedInFloatAndWithinAFewUlpsInDouble) {
    // The limits of Exp keep the float result finite and at full precision: e^88 is about 1.7e38,
    // below the largest float, and e^-87 is about 1.6e-38, above the smallest normal one.
    const Unary cases[] = {
        {"Sin", Sin, Sin, sinl, -1000.0, 1000.0, false},
        {"Cos", Cos, Cos, cosl, -1000.0, 1000.0, false},
        {"Tan", Tan, Tan, tanl, -20.0, 20.0, false},
        {"Asin", Asin, Asin, asinl, -1.0, 1.0, false},
        {"Acos", Acos, Acos, acosl, -1.0, 1.0, false},
        {"Atan", Atan, Atan, atanl, -100.0, 100.0, false},
        {"Exp", Exp, Exp, expl, -87.0, 88.0, false},
        {"Log", Log, Log, logl, std::log(1e-30), std::log(1e30), true},
    };
    for (const Unary& c : cases) {
        SCOPED_TRACE(c.name);
        int wrong = 0;
        double worst = 0.0;
        for (double p : Points(c.lo, c.hi)) {
            // Spreads the points evenly over the magnitudes from 1e-30 to 1e30. An even spread
            // over the values themselves would put almost every point near the top and leave small
            // arguments untested.
            const double x = c.logSpread ? std::exp(p) : p;
            const float xf = static_cast<float>(x);
            // The reference is taken at xf, the argument the float function really gets, and not
            // at x. Otherwise the rounding of the argument would be counted as an error of the
            // function.
            const float rounded = static_cast<float>(c.exact(xf));
            // The count goes up only on a mismatch, as the right side of && is skipped otherwise.
            // The first three are reported in detail and the rest only counted, so a broken
            // function doesn't flood the output.
            if (c.ours(xf) != rounded && ++wrong <= 3)
                ADD_FAILURE() << c.name << "(" << xf << ") = " << c.ours(xf) << ", not " << rounded;
            worst = std::max(worst, UlpsApart(c.oursDouble(x), c.exact(x)));
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_LE(worst, 4.0);
    }
    // Two arguments.
    int wrong = 0;
    double worstAtan2 = 0.0, worstPow = 0.0;
    const std::vector<double> a = Points(-10.0, 10.0), b = Points(-7.0, 13.0);
    for (size_t i = 0; i < a.size(); ++i) {
        // Read from opposite ends because both lists use the same fractions: b[i] is a[i] + 3 up
        // to rounding, so pairing equal indexes would test points on a single line.
        const double y = a[i], x = b[b.size() - 1 - i];
        const float yf = static_cast<float>(y), xf = static_cast<float>(x);
        wrong += Atan2(yf, xf) != static_cast<float>(atan2l(yf, xf));
        worstAtan2 = std::max(worstAtan2, UlpsApart(Atan2(y, x), atan2l(y, x)));
        // Kept above zero, since a negative base with a fractional power has no real result. The
        // special cases have a test of their own.
        const double base = std::fabs(x) + 1e-3, power = y;
        const float basef = static_cast<float>(base), powerf = static_cast<float>(power);
        wrong += Pow(basef, powerf) != static_cast<float>(powl(basef, powerf));
        worstPow = std::max(worstPow, UlpsApart(Pow(base, power), powl(base, power)));
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(worstAtan2, 4.0);
    // Pow in double goes through exp(y log x): good to about 1e-13 of the result, far finer than
    // the floats the state holds.
    EXPECT_LE(worstPow, 1000.0);
}

// Same value, or both NaN; a zero's sign counts.
bool Same(double a, double b) {
    // NaN compares unequal even to itself, so it is handled first. Below, -0.0 == 0.0 holds, so
    // the sign bit is compared as well.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

TEST(Maths, SpecialValuesAreTheCLibrarys) {
    struct Case {
        std::string call;
        double got, want;
    };
    const double pi = 3.141592653589793, halfPi = pi / 2;
    // Compared without tolerance. Some rows sit at an edge: e^710 is just past double's range,
    // which ends near an exponent of 709.78, and 1.0 / 3.0 is not an integer, so Pow(-8, 1/3) is
    // NaN and not -2. In Atan2 the sign of a zero x picks the side, hence pi for (0, -0).
    const Case cases[] = {
        {"Sin(-0)", Sin(-0.0), -0.0},
        {"Sin(inf)", Sin(kInf), kNaN},
        {"Cos(0)", Cos(0.0), 1.0},
        {"Cos(nan)", Cos(kNaN), kNaN},
        {"Tan(-0)", Tan(-0.0), -0.0},
        {"Atan(-0)", Atan(-0.0), -0.0},
        {"Atan(inf)", Atan(kInf), halfPi},
        {"Asin(1)", Asin(1.0), halfPi},
        {"Asin(-0)", Asin(-0.0), -0.0},
        {"Asin(1.5)", Asin(1.5), kNaN},
        {"Acos(-1)", Acos(-1.0), pi},
        {"Acos(1)", Acos(1.0), 0.0},
        {"Atan2(0, -0)", Atan2(0.0, -0.0), pi},
        {"Atan2(-0, -1)", Atan2(-0.0, -1.0), -pi},
        {"Atan2(-0, 0)", Atan2(-0.0, 0.0), -0.0},
        {"Atan2(1, 0)", Atan2(1.0, 0.0), halfPi},
        {"Atan2(-1, inf)", Atan2(-1.0, kInf), -0.0},
        {"Atan2(1, -inf)", Atan2(1.0, -kInf), pi},
        {"Atan2(inf, -inf)", Atan2(kInf, -kInf), 0.75 * pi},
        {"Atan2(-inf, inf)", Atan2(-kInf, kInf), -0.25 * pi},
        {"Exp(0)", Exp(0.0), 1.0},
        {"Exp(710)", Exp(710.0), kInf},
        {"Exp(-1000)", Exp(-1000.0), 0.0},
        {"Exp(-inf)", Exp(-kInf), 0.0},
        {"Log(1)", Log(1.0), 0.0},
        {"Log(0)", Log(0.0), -kInf},
        {"Log(-1)", Log(-1.0), kNaN},
        {"Log(inf)", Log(kInf), kInf},
        {"Pow(nan, 0)", Pow(kNaN, 0.0), 1.0},
        {"Pow(1, nan)", Pow(1.0, kNaN), 1.0},
        {"Pow(-2, 3)", Pow(-2.0, 3.0), -8.0},
        {"Pow(-2, 2)", Pow(-2.0, 2.0), 4.0},
        {"Pow(-8, 1/3)", Pow(-8.0, 1.0 / 3.0), kNaN},
        {"Pow(0, -1)", Pow(0.0, -1.0), kInf},
        {"Pow(-0, -3)", Pow(-0.0, -3.0), -kInf},
        {"Pow(-0, 3)", Pow(-0.0, 3.0), -0.0},
        {"Pow(-0, 2)", Pow(-0.0, 2.0), 0.0},
        {"Pow(-1, inf)", Pow(-1.0, kInf), 1.0},
        {"Pow(0.5, -inf)", Pow(0.5, -kInf), kInf},
        {"Pow(2, -inf)", Pow(2.0, -kInf), 0.0},
        {"Pow(-inf, 3)", Pow(-kInf, 3.0), -kInf},
        {"Pow(-inf, -2)", Pow(-kInf, -2.0), 0.0},
        {"Pow(4, 0.5)", Pow(4.0, 0.5), 2.0},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Same(c.got, c.want)) << c.call << " = " << c.got << ", not " << c.want;
}

TEST(Maths, TheGlmOperationsMatchGlmsOwn) {
    // Compares the four components, so q and -q count as far apart although they turn alike: the
    // results must agree with glm's in sign too.
    auto near = [](glm::quat a, glm::quat b) {
        return glm::length(glm::vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w));
    };
    const glm::vec3 axis = glm::normalize(glm::vec3(0.3f, -1.0f, 0.5f));
    for (float angle : {0.0f, 0.4f, -2.5f, 3.14159f, 7.0f})
        EXPECT_LT(near(AngleAxis(angle, axis), glm::angleAxis(angle, axis)), 1e-6f) << angle;
    const glm::quat from = glm::angleAxis(0.3f, axis), to = glm::angleAxis(2.9f, glm::vec3(0, 1, 0));
    // One of to and -to has a negative dot product with from, which calls for the shorter way
    // round. from against itself has no angle between its ends, where dividing by the sine would
    // be 0 / 0.
    for (glm::quat b : {to, -to, from})
        for (float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
            EXPECT_LT(near(Slerp(from, b, t), glm::slerp(from, b, t)), 1e-6f) << t;
        }
    // Includes a tiny angle and none at all, where w is close to 1 and an arccosine of it in float
    // loses most of its digits.
    for (glm::quat q : {from, to, glm::angleAxis(0.01f, axis), glm::quat(1, 0, 0, 0)})
        EXPECT_NEAR(Angle(q), glm::angle(q), 1e-6f);
    const glm::mat4 ours = Perspective(glm::radians(60.0f), 9.0f / 16.0f, 0.1f, 1000.0f);
    const glm::mat4 theirs = glm::perspective(glm::radians(60.0f), 9.0f / 16.0f, 0.1f, 1000.0f);
    // The tolerance is relative to each entry, with a small fixed part for the entries that are
    // zero.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(ours[c][r], theirs[c][r], 1e-5f * std::fabs(theirs[c][r]) + 1e-7f);
}

}  // namespace
}  // namespace salvo
