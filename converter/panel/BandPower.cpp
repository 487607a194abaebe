#include "panel/BandPower.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kt9 {

namespace {

// About a tenth of a second of air: tones 10 Hz apart stay apart.
std::size_t FftSize(double rate)
{
    std::size_t n = 256;
    while (static_cast<double>(n) < rate / 8)
        n *= 2;
    return n;
}

}  // namespace

// The lowest rate worth decimating to: the band ends well below its half.
constexpr double LeastRate = 11025;

BandPower::BandPower(double sampleRate)
    : decimation_(std::max(1, static_cast<int>(sampleRate / LeastRate))), rate_(sampleRate / decimation_)
{
    const std::size_t n = FftSize(rate_);
    window_.resize(n);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        window_[i] = static_cast<float>(
            0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n)));
        sum += window_[i];
    }
    // A full-scale sine then peaks at 1.
    scale_ = static_cast<float>(2 / sum);
    recent_.assign(n, 0.0f);
    data_.resize(n);
    twiddles_.resize(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        twiddles_[k] = std::polar(
            1.0f, static_cast<float>(-2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n)));
    int bits = 0;
    while ((std::size_t{1} << bits) < n)
        ++bits;
    reversed_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        reversed_[i] = r;
    }
}

void BandPower::Push(const float* samples, std::size_t count)
{
    // More than the ring holds: only the latest counts.
    const std::size_t keep = recent_.size() * static_cast<std::size_t>(decimation_);
    if (count > keep) {
        samples += count - keep;
        count = keep;
    }
    const std::size_t mask = recent_.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        sum_ += samples[i];
        if (++summed_ < decimation_)
            continue;
        recent_[next_] = sum_ / static_cast<float>(decimation_);
        next_ = (next_ + 1) & mask;
        sum_ = 0;
        summed_ = 0;
    }
}

PanelRow BandPower::Row()
{
    const std::size_t n = recent_.size();
    for (std::size_t i = 0; i < n; ++i)
        data_[reversed_[i]] = recent_[(next_ + i) & (n - 1)] * window_[i];
    for (std::size_t half = 1; half < n; half *= 2) {
        const std::size_t stride = n / (2 * half);
        for (std::size_t start = 0; start < n; start += 2 * half)
            for (std::size_t k = 0; k < half; ++k) {
                const std::complex<float> t = twiddles_[k * stride] * data_[start + k + half];
                data_[start + k + half] = data_[start + k] - t;
                data_[start + k] += t;
            }
    }
    const double hzPerBin = rate_ / static_cast<double>(n);
    PanelRow row;
    for (int bin = 0; bin < kPanelBins; ++bin) {
        // The strongest FFT bin within the band bin's width (the nearest one
        // where FFT bins lie wider apart).
        const double centre = PanelBinHz(bin) / hzPerBin;
        const double half = std::max(0.5, 0.5 * kPanelBinHz / hzPerBin);
        const auto first = static_cast<std::size_t>(std::max(0.0, std::ceil(centre - half)));
        const auto last = std::min(n / 2, static_cast<std::size_t>(std::floor(centre + half)));
        float power = 0;
        for (std::size_t k = first; k <= last; ++k)
            power = std::max(power, std::norm(data_[k]));
        row[static_cast<std::size_t>(bin)] =
            std::max(kPanelFloorDb, 10 * std::log10(std::max(power * scale_ * scale_, 1e-24f)));
    }
    return row;
}

}  // namespace kt9
