#include "modem/Angle.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace kt9 {

namespace {

typedef double Four __attribute__((vector_size(32)));
typedef std::int64_t FourInts __attribute__((vector_size(32)));

// Angle, step by step, on four at a time: the quadrants chosen lane by lane, with no
// branch to mispredict where the angles are the signal's phases. Built for AVX2 but
// not its fused multiply-adds (unlike KT9_VECTOR_CLONES): a fused one rounds once
// where Angle rounds twice.
__attribute__((target_clones("avx2", "default"))) void AngleGroups(const double* y, const double* x, std::size_t groups, double* out)
{
    const auto& kP = kArcTangentP;
    const auto& kQ = kArcTangentQ;
    constexpr std::int64_t kSign = std::numeric_limits<std::int64_t>::min();
    const Four zero = {0, 0, 0, 0};
    for (std::size_t g = 0; g < groups; ++g) {
        // The numbers as they are and, for their signs and sizes, as bits.
        Four ax, ay;
        FourInts xBits, yBits, bits;
        std::memcpy(&xBits, x + 4 * g, sizeof xBits);
        std::memcpy(&yBits, y + 4 * g, sizeof yBits);
        bits = xBits & ~kSign;
        std::memcpy(&ax, &bits, sizeof ax);
        bits = yBits & ~kSign;
        std::memcpy(&ay, &bits, sizeof ay);
        const Four large = ax < ay ? ay : ax, small = ay < ax ? ay : ax;
        const auto turned = small > 0.66 * large;
        const Four over = turned ? small - large : small, under = turned ? small + large : large;
        const Four t = under > 0 ? over / under : zero;
        const Four z = t * t;
        const Four p = (((kP[0] * z + kP[1]) * z + kP[2]) * z + kP[3]) * z + kP[4];
        const Four q = ((((z + kQ[0]) * z + kQ[1]) * z + kQ[2]) * z + kQ[3]) * z + kQ[4];
        Four angle = (turned ? zero + std::numbers::pi / 4 : zero) + (t + t * (z * p / q));
        angle = ay > ax ? std::numbers::pi / 2 - angle : angle;
        angle = xBits < 0 ? std::numbers::pi - angle : angle;
        std::memcpy(&bits, &angle, sizeof bits);
        bits = (bits & ~kSign) | (yBits & kSign);
        std::memcpy(out + 4 * g, &bits, sizeof bits);
    }
}

}  // namespace

void AngleBatch::Take()
{
    const std::size_t groups = y_.size() / 4;
    AngleGroups(y_.data(), x_.data(), groups, angles_.data());
    for (std::size_t i = 4 * groups; i < y_.size(); ++i)
        angles_[i] = Angle(y_[i], x_[i]);
}

}  // namespace kt9
