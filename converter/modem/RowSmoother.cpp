#include "modem/RowSmoother.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kt9 {

namespace {

constexpr double kAgreement = 2.5;        // neighbours within about this many noise deviations count
constexpr double kFloorHz2 = 1.5 * 1.5;   // below this the noise does not matter (half a level)
constexpr double kHzPerReach = 10;        // the row's noise deviation per sample of reach
constexpr int kMostReach = 16;            // samples to either side at most (Robot 36 and PD: short samples, much noise in each)
constexpr int kReachAcross = 2;           // ... and in the other rows (the cost grows with the area)

// exp(-x) for x >= 0 from a table, a hundred times cheaper than std::exp and close
// enough for weights; 0 beyond where a weight still counts.
constexpr double kNothing = 16;   // exp(-16): nothing against a weight of 1

float NegativeExp(double x) {
    constexpr int kSteps = 64;     // table entries per unit of x
    constexpr double kEnd = kNothing;
    static const std::vector<float> table = [] {
        std::vector<float> t(static_cast<std::size_t>(kEnd * kSteps) + 2);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(std::exp(-static_cast<double>(i) / kSteps));
        return t;
    }();
    if (x >= kEnd) return 0;
    const double at = x * kSteps;
    const auto i = static_cast<std::size_t>(at);
    const auto f = static_cast<float>(at - static_cast<double>(i));
    return table[i] + f * (table[i + 1] - table[i]);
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

std::vector<float> SmoothRow(const RowsAround& rows) {
    const ScanRow& row = *rows[kRowsAround];
    const int n = static_cast<int>(row.size());
    const int reach = Reach(row);
    const double spread = std::max(0.7, 0.5 * reach);
    std::array<double, 2 * kMostReach + 1> along{};
    for (int d = -reach; d <= reach; ++d) along[d + kMostReach] = std::exp(-0.5 * d * d / (spread * spread));
    std::array<double, 2 * kRowsAround + 1> across{};
    for (int d = -kRowsAround; d <= kRowsAround; ++d) across[d + kRowsAround] = std::exp(-0.5 * d * d / (spread * spread));
    const double agree = 1 / (2 * kAgreement * kAgreement);

    // How far each sample is trusted, once per sample rather than per pair.
    std::array<std::vector<float>, 2 * kRowsAround + 1> trust;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        if (!rows[k]) continue;
        trust[k].resize(static_cast<std::size_t>(n));
        for (int j = 0; j < n; ++j) trust[k][j] = static_cast<float>(1 / ((*rows[k])[j].variance + kFloorHz2));
    }
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const ScanSample& self = row[i];
        double sum = 0, weights = 0;
        for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
            if (!rows[k]) continue;
            const ScanRow& other = *rows[k];
            const int r = k == kRowsAround ? reach : std::min(reach, kReachAcross);
            for (int j = std::max(0, i - r); j <= std::min(n - 1, i + r); ++j) {
                const ScanSample& s = other[j];
                const double d = s.hz - self.hz;
                const double scale = self.variance + s.variance + kFloorHz2;
                if (d * d * agree >= kNothing * scale) continue;
                const double w = across[k] * along[j - i + kMostReach] * trust[k][j] * NegativeExp(d * d * agree / scale);
                sum += w * s.hz, weights += w;
            }
        }
        out[i] = static_cast<float>(sum / weights);
    }
    return out;
}

}  // namespace kt9
