// The decoder's arc tangent against the library's, in every direction and at sizes
// far apart, and at the axes and zeros where the signs decide; the angles taken
// together, four at a time, against it bit for bit.

#include "modem/Angle.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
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

TEST(AngleTest, TakenTogetherToTheSameBits)
{
    // Every quadrant and octant, sizes far apart, the axes and zeros of both signs, and
    // a count that leaves some over after the fours.
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> direction(-std::numbers::pi, std::numbers::pi), exponent(-40, 40);
    std::vector<std::complex<double>> values = {{1.0, 0.0}, {-1.0, 0.0}, {-1.0, -0.0}, {0.0, 1.0}, {0.0, -1.0},
        {0.0, 0.0}, {0.0, -0.0}, {-0.0, 0.0}, {-0.0, -0.0}, {1.0, 1.0}, {-1.0, -1.0}, {-3.0, 3.0}, {1.0, 1e-300}};
    for (int i = 0; i < 10000; ++i)
        values.push_back(std::polar(std::exp(exponent(random)), direction(random)));
    values.push_back({2.0, 3.0});
    AngleBatch batch;
    batch.Resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        batch.Put(i, values[i]);
    batch.Take();
    for (std::size_t i = 0; i < values.size(); ++i) {
        ASSERT_EQ(batch.Value(i), values[i]);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(batch[i]), std::bit_cast<std::uint64_t>(Angle(values[i])))
            << values[i].imag() << ", " << values[i].real();
    }
}

}  // namespace
}  // namespace kt9
