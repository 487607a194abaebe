#include "Noise.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

constexpr std::size_t kBlock = 1024;
constexpr double kFallSeconds = 30;   // the reference level halves in about this time
constexpr double kNoiseBandHz = 3000;

}  // namespace

WhiteNoise::WhiteNoise(double snrDb, double sampleRate, std::uint32_t seed)
    : snr_(std::pow(10.0, snrDb / 10)), rate_(sampleRate), rng_(seed) {}

void WhiteNoise::Add(float* samples, std::size_t count) {
    const double fall = std::exp2(-static_cast<double>(kBlock) / (kFallSeconds * rate_));
    for (std::size_t i = 0; i < count; i += kBlock) {
        const std::size_t n = std::min(kBlock, count - i);
        double power = 0;
        for (std::size_t k = 0; k < n; ++k) power += double(samples[i + k]) * samples[i + k];
        power /= static_cast<double>(n);
        signalPower_ = std::max(power, signalPower_ * fall);
        // White noise spreads over 0 .. rate / 2; the ratio counts what falls in 3 kHz.
        const double variance = signalPower_ / snr_ * (rate_ / 2) / kNoiseBandHz;
        const auto sigma = static_cast<float>(std::sqrt(variance));
        for (std::size_t k = 0; k < n; ++k) samples[i + k] += sigma * gauss_(rng_);
    }
}

}  // namespace kt9
