// The decoder's arc tangent against the library's, in every direction and at sizes
// far apart, and at the axes and zeros where the signs decide.

#include "modem/Angle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace kt9 {
namespace {

TEST(AngleTest, WithinAFewUnitsInTheLastPlaceOfAtan2)
{
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> direction(-std::numbers::pi, std::numbers::pi), exponent(-40, 40);
    for (int i = 0; i < 200000; ++i) {
        const double a = direction(random), size = std::exp(exponent(random));
        const double y = size * std::sin(a), x = size * std::cos(a);
        const double exact = std::atan2(y, x);
        ASSERT_LE(std::abs(Angle(y, x) - exact), 4 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::abs(exact)))
            << y << ", " << x;
    }
}

TEST(AngleTest, AxesAndZerosAsAtan2)
{
    const double cases[][2] = {{0.0, 1.0}, {0.0, -1.0}, {-0.0, -1.0}, {1.0, 0.0}, {-1.0, 0.0}, {0.0, 0.0}, {-0.0, 0.0},
        {0.0, -0.0}, {-0.0, -0.0}, {1.0, 1.0}, {-1.0, -1.0}, {3.0, -3.0}, {1e-300, 1.0}, {1.0, 1e-300}, {2.0, 3.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(Angle(c[0], c[1]), std::atan2(c[0], c[1])) << c[0] << ", " << c[1];
        EXPECT_EQ(std::signbit(Angle(c[0], c[1])), std::signbit(std::atan2(c[0], c[1]))) << c[0] << ", " << c[1];
    }
    EXPECT_DOUBLE_EQ(Angle(std::complex<double>(-1, 1)), 0.75 * std::numbers::pi);
}

}  // namespace
}  // namespace kt9
