#include "RowSmoother.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kt9 {

namespace {

constexpr double kAgreement = 2.5;        // neighbours within about this many noise deviations count
constexpr double kFloorHz2 = 1.5 * 1.5;   // below this the noise does not matter (half a level)
constexpr double kHzPerReach = 15;        // the row's noise deviation per sample of reach
constexpr int kMostReach = 8;             // samples to either side at most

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

    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const ScanSample& self = row[i];
        double sum = 0, weights = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (!rows[r]) continue;
            const double line = across[r];
            for (int j = std::max(0, i - reach); j <= std::min(n - 1, i + reach); ++j) {
                const ScanSample& s = (*rows[r])[j];
                const double d = s.hz - self.hz;
                const double w = line * along[j - i + kMostReach] / (s.variance + kFloorHz2) *
                                 std::exp(-d * d * agree / (self.variance + s.variance + kFloorHz2));
                sum += w * s.hz, weights += w;
            }
        }
        out[i] = static_cast<float>(sum / weights);
    }
    return out;
}

}  // namespace kt9
