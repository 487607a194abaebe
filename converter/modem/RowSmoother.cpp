#include "modem/RowSmoother.h"

#include "modem/Simd.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>

namespace kt9 {

namespace {

constexpr double kAgreement = 2.5;        // neighbours within about this many noise deviations count
constexpr double kFloorHz2 = 1.5 * 1.5;   // below this the noise does not matter (half a level)
constexpr double kHzPerReach = 15;        // the row's noise deviation per sample of reach
constexpr int kMostReach = 8;             // samples to either side at most
constexpr int kReachAcross = 2;           // ... and in the other rows (the cost grows with the area)

// exp(-x) for x >= 0, four at a time, and 0 from where a weight no longer counts
// against a weight of 1: 2^-t as a power of two made in the exponent bits times a
// short series for the rest (relative error below 3e-6).
constexpr float kNothing = 16;

Four NegativeExp(Four x) {
    const Four t = x * std::numbers::log2e_v<float>;
    const Four bounded = t < 30 ? t : Splat(30);   // 2^-30: nothing either
    const FourInts whole = __builtin_convertvector(bounded, FourInts);
    // 2^-rest = 2^-1/2 * exp(u), u = (1/2 - rest) ln 2 lying within 0.35 of 0.
    const Four u = (bounded - __builtin_convertvector(whole, Four) - 0.5f) * -std::numbers::ln2_v<float>;
    const Four series = 1 + u * (1 + u * (1.0f / 2 + u * (1.0f / 6 + u * (1.0f / 24 + u * (1.0f / 120)))));
    const Four power = std::bit_cast<Four>((127 - whole) << 23);
    const Four e = series * power * (std::numbers::sqrt2_v<float> / 2);
    const FourInts counts = x < kNothing;
    return std::bit_cast<Four>(std::bit_cast<FourInts>(e) & counts);
}

// How far along the row to look: more the noisier the row.
int Reach(const ScanRow& row) {
    std::vector<float> v;
    v.reserve(row.size());
    for (const ScanSample& s : row) v.push_back(s.variance);
    if (v.empty()) return 1;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    const double deviation = std::sqrt(v[v.size() / 2]);
    return std::clamp(1 + static_cast<int>(deviation / kHzPerReach), 1, kMostReach);
}

}  // namespace

namespace {

// A row as plain arrays with kMostReach empty samples (of no weight) on either side
// and its length rounded up to whole fours, so that each neighbour's offset is one
// pass over the row four samples at a time.
struct Lane {
    std::vector<float> hz, variance, weight;
};

Lane LaneOf(const ScanRow& row, int width, double across) {
    Lane lane{std::vector<float>(static_cast<std::size_t>(width)), std::vector<float>(static_cast<std::size_t>(width)),
              std::vector<float>(static_cast<std::size_t>(width))};
    for (std::size_t j = 0; j < row.size(); ++j) {
        lane.hz[kMostReach + j] = row[j].hz;
        lane.variance[kMostReach + j] = row[j].variance;
        // How far the sample is trusted, once per sample rather than per pair.
        lane.weight[kMostReach + j] = static_cast<float>(across / (row[j].variance + kFloorHz2));
    }
    return lane;
}

}  // namespace

std::vector<float> SmoothRow(const RowsAround& rows) {
    const ScanRow& row = *rows[kRowsAround];
    const int n = static_cast<int>(row.size());
    const int reach = Reach(row);
    const double spread = std::max(0.7, 0.5 * reach);
    const auto gauss = [spread](int d) { return std::exp(-0.5 * d * d / (spread * spread)); };
    const float agree = static_cast<float>(1 / (2 * kAgreement * kAgreement));

    const int fours = (n + 3) / 4 * 4;
    const int width = fours + 2 * kMostReach;
    std::array<Lane, 2 * kRowsAround + 1> lanes;
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k]) lanes[k] = LaneOf(*rows[k], width, gauss(static_cast<int>(k) - kRowsAround));
    const float* ownHz = lanes[kRowsAround].hz.data() + kMostReach;
    std::vector<float> ownScale(static_cast<std::size_t>(fours));   // the sample's own part of a pair's scale
    for (int i = 0; i < fours; ++i)
        ownScale[i] = static_cast<float>(lanes[kRowsAround].variance[kMostReach + i] + kFloorHz2);

    std::vector<float> sums(static_cast<std::size_t>(fours)), weights(static_cast<std::size_t>(fours));
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
        if (!rows[k]) continue;
        const Lane& other = lanes[k];
        const int r = k == kRowsAround ? reach : std::min(reach, kReachAcross);
        for (int d = -r; d <= r; ++d) {
            const auto along = static_cast<float>(gauss(d));
            const float* hz = other.hz.data() + kMostReach + d;
            const float* variance = other.variance.data() + kMostReach + d;
            const float* trust = other.weight.data() + kMostReach + d;
            for (int i = 0; i < fours; i += 4) {
                const Four h = LoadFour(hz + i);
                const Four gap = h - LoadFour(ownHz + i);
                const Four scale = LoadFour(ownScale.data() + i) + LoadFour(variance + i);
                const Four w = along * LoadFour(trust + i) * NegativeExp(gap * gap * agree / scale);
                StoreFour(sums.data() + i, LoadFour(sums.data() + i) + w * h);
                StoreFour(weights.data() + i, LoadFour(weights.data() + i) + w);
            }
        }
    }
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out[i] = sums[i] / weights[i];
    return out;
}

}  // namespace kt9
