#include "modem/Noise.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

constexpr std::size_t kBlock = 1024;
constexpr double kFallSeconds = 30;  // the reference level halves in about this time
constexpr double kNoiseBandHz = 3000;

// White noise spreads over 0 .. rate / 2; the ratio counts what falls in 3 kHz.
float Sigma(double signalPower, double snr, double rate)
{
    return static_cast<float>(std::sqrt(signalPower / snr * (rate / 2) / kNoiseBandHz));
}

}  // namespace

WhiteNoise::WhiteNoise(double snrDb, double sampleRate, std::uint32_t seed)
    : snr_(std::pow(10.0, snrDb / 10)), rate_(sampleRate), rng_(seed)
{}

void WhiteNoise::Add(float* samples, std::size_t count)
{
    const double fall = std::exp2(-static_cast<double>(kBlock) / (kFallSeconds * rate_));
    for (std::size_t i = 0; i < count; i += kBlock) {
        const std::size_t n = std::min(kBlock, count - i);
        double power = 0;
        for (std::size_t k = 0; k < n; ++k)
            power += double(samples[i + k]) * samples[i + k];
        power /= static_cast<double>(n);
        signalPower_ = std::max(power, signalPower_ * fall);
        const float sigma = Sigma(signalPower_, snr_, rate_);
        for (std::size_t k = 0; k < n; ++k)
            samples[i + k] += sigma * gauss_(rng_);
    }
}

void AddSteadyNoise(float* samples, std::size_t count, double snrDb, double sampleRate, std::uint32_t seed)
{
    double power = 0;
    for (std::size_t k = 0; k < count; ++k)
        power += double(samples[k]) * samples[k];
    const float sigma =
        Sigma(power / static_cast<double>(std::max<std::size_t>(count, 1)), std::pow(10.0, snrDb / 10), sampleRate);
    std::mt19937 rng(seed);
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    for (std::size_t k = 0; k < count; ++k)
        samples[k] += sigma * gauss(rng);
}

}  // namespace kt9
