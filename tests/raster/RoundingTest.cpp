/*
 * Checks that RoundHalfEven sends halves to the even neighbour, holds values beyond int at its
 * limits and turns NaN into 0.
 */
#include "raster/Raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

struct RoundCase {
    double value;
    int expected;
};

class RoundHalfEvenCases : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenCases, NearestWithHalvesToEven)
{
    EXPECT_EQ(raster::RoundHalfEven(GetParam().value), GetParam().expected) << GetParam().value;
}

// 190.5 goes down and 191.5 goes up, which tells this rule from always rounding halves one way.
INSTANTIATE_TEST_SUITE_P(Raster, RoundHalfEvenCases,
    ::testing::Values(RoundCase{190.5, 190}, RoundCase{191.5, 192}, RoundCase{0.5, 0}, RoundCase{2.5, 2},
        RoundCase{-0.5, 0}, RoundCase{-1.5, -2}, RoundCase{-2.5, -2}, RoundCase{255.75, 256}, RoundCase{272.8, 273},
        RoundCase{2.4999, 2}, RoundCase{-2.6, -3}, RoundCase{0.0, 0}, RoundCase{1e300, INT_MAX},
        RoundCase{-1e300, INT_MIN}, RoundCase{std::numeric_limits<double>::quiet_NaN(), 0}));

}  // namespace
