#include "modem/WienerAlongRow.h"

#include "modem/Simd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace kt9 {

namespace {

constexpr int kStretch = 8;  // samples a stretch
// Keeps a clean row's cosines whole, and a stretch's weight finite where it keeps none.
constexpr float kLeastNoise = 0.01f, kLeastThrough = 1e-3f;

// The stretch's cosines, orthonormal (DCT-II): kBasis[k][i] for cosine k at sample i.
using Basis = std::array<std::array<float, kStretch>, kStretch>;
Basis MakeBasis()
{
    Basis b{};
    for (int k = 0; k < kStretch; ++k)
        for (int i = 0; i < kStretch; ++i)
            b[k][i] = static_cast<float>((k == 0 ? std::sqrt(1.0 / kStretch) : std::sqrt(2.0 / kStretch)) *
                                         std::cos(std::numbers::pi * (i + 0.5) * k / kStretch));
    return b;
}
const Basis kBasis = MakeBasis();

// The cosines of every stretch, eight stretches at a time (those starting at `start`
// .. `start` + 7 of the padded arrays): the row's as read in `own`, the smoothed row's
// in `pilot` ([k * count + start]), each stretch's mean noise variance in `noise`;
// over the row, each cosine's squared gap between the two added to `gaps` and the
// stretches' noise to `noiseSum`.
KT9_VECTOR_CLONES void TakeApart(const float* read, const float* smoothed, const float* variance, int count, float* own,
    float* pilot, float* noise, double* gaps, double* noiseSum)
{
    std::array<Eight, kStretch> gap{};
    Eight noises{};
    for (int start = 0; start < count; start += 8) {
        Eight mean{}, v;
        for (int i = 0; i < kStretch; ++i) {
            Load(v, variance + start + i);
            mean += v;
        }
        mean *= 1.0f / kStretch;
        Store(noise + start, mean);
        noises += mean;
        for (int k = 0; k < kStretch; ++k) {
            Eight a{}, p{}, x;
            for (int i = 0; i < kStretch; ++i) {
                const float b = kBasis[k][i];
                Load(x, read + start + i);
                a += b * x;
                Load(x, smoothed + start + i);
                p += b * x;
            }
            Store(own + k * count + start, a);
            Store(pilot + k * count + start, p);
            const Eight d = a - p;
            gap[k] += d * d;
        }
    }
    for (int j = 0; j < 8; ++j) {
        *noiseSum += noises[j];
        for (int k = 0; k < kStretch; ++k)
            gaps[k] += gap[k][j];
    }
}

// Each stretch's kept cosines, turned back, added to `sums` by the stretch's weight.
// A stretch's mean is the smoothed row's: that took in the rows around and a wider
// reach, where the read row's mean over a stretch still holds its noise. A cosine's
// noise is the stretch's noise variance by that cosine's share of it over the row.
KT9_VECTOR_CLONES void PutTogether(const float* own, const float* pilot, const float* noise, const float* shares,
    int count, float* sums, float* weights)
{
    for (int start = 0; start < count; start += 8) {
        Eight variance;
        Load(variance, noise + start);
        variance += kLeastNoise;
        std::array<Eight, kStretch> kept;
        Eight through{};  // the noise power the stretch lets through
        Load(kept[0], pilot + start);
        for (int k = 1; k < kStretch; ++k) {
            Eight a, p;
            Load(a, own + k * count + start), Load(p, pilot + k * count + start);
            const Eight n = variance * shares[k];
            const Eight power = p * p;
            const Eight gain = power / (power + n);
            kept[k] = gain * a;
            through += gain * gain * n;
        }
        const Eight weight = 1 / (through + kLeastThrough * variance);
        for (int i = 0; i < kStretch; ++i) {
            Eight x{};
            for (int k = 0; k < kStretch; ++k)
                x += kBasis[k][i] * kept[k];
            Eight sum, w;
            Load(sum, sums + start + i), Load(w, weights + start + i);
            Store(sums + start + i, sum + weight * x);
            Store(weights + start + i, w + weight);
        }
    }
}

}  // namespace

std::vector<float> WienerAlongRow(const ScanRow& read, const std::vector<float>& smoothed)
{
    const int n = static_cast<int>(read.size());
    if (n < kStretch)
        return smoothed;
    // Stretches start from kStretch - 1 before the first sample to the last, the ends
    // repeated beyond the row, so that every sample lies in as many; rounded up to
    // whole eights of stretches.
    constexpr int kPad = kStretch - 1;
    const int starts = (n + kPad + 7) / 8 * 8;
    const int width = starts + kStretch + 8;
    // Kept from one row to the next by each thread (a picture's rows are as long as
    // each other), so that a row allocates only its result.
    thread_local struct {
        std::vector<float> own, pilot, variance, cosines, pilots, noise, sums, weights;
    } work;
    const auto size = static_cast<std::size_t>(width);
    work.own.resize(size), work.pilot.resize(size), work.variance.resize(size);
    for (int j = 0; j < width; ++j) {
        const int i = std::clamp(j - kPad, 0, n - 1);
        work.own[j] = read[i].hz, work.pilot[j] = smoothed[i], work.variance[j] = read[i].variance;
    }
    work.cosines.resize(static_cast<std::size_t>(kStretch * starts)), work.pilots.resize(work.cosines.size());
    work.noise.resize(static_cast<std::size_t>(starts));
    std::array<double, kStretch> gaps{};
    double noiseSum = 0;
    TakeApart(work.own.data(), work.pilot.data(), work.variance.data(), starts, work.cosines.data(), work.pilots.data(),
        work.noise.data(), gaps.data(), &noiseSum);
    std::array<float, kStretch> shares{};
    for (int k = 0; k < kStretch; ++k)
        shares[k] = static_cast<float>(gaps[k] / (noiseSum + kLeastNoise));
    work.sums.assign(size, 0), work.weights.assign(size, 0);
    PutTogether(work.cosines.data(), work.pilots.data(), work.noise.data(), shares.data(), starts, work.sums.data(),
        work.weights.data());
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[i] = work.sums[i + kPad] / work.weights[i + kPad];
    return out;
}

}  // namespace kt9
