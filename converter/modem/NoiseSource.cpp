#include "modem/NoiseSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kt9 {

namespace {

constexpr double kLsb = 1.0 / 32768;
constexpr double kBandLowHz = 300;
constexpr double kBandHighHz = 2700;
constexpr int kCalibrationSamples = 1 << 16;

// Second-order Butterworth sections (bilinear transform): two per edge for 24 dB
// per octave.
struct Coefficients {
    double b0, b1, b2, a1, a2;
};

Coefficients Section(double cornerHz, double rate, bool highPass)
{
    const double k = std::tan(std::numbers::pi * cornerHz / rate);
    const double q = std::numbers::sqrt2 / 2;
    const double norm = 1 / (1 + k / q + k * k);
    const double a1 = 2 * (k * k - 1) * norm, a2 = (1 - k / q + k * k) * norm;
    if (highPass)
        return {norm, -2 * norm, norm, a1, a2};
    const double b0 = k * k * norm;
    return {b0, 2 * b0, b0, a1, a2};
}

}  // namespace

std::string NoiseKindName(NoiseKind kind)
{
    switch (kind) {
    case NoiseKind::Silence:
        return "silence";
    case NoiseKind::Lsb:
        return "lsb hiss";
    case NoiseKind::White:
        return "white";
    case NoiseKind::Pink:
        return "pink";
    case NoiseKind::Band:
        return "band 300-2700";
    }
    return "";
}

double NoiseSource::Biquad::Run(double x)
{
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
}

NoiseSource::NoiseSource(NoiseKind kind, double dbfs, double sampleRate, std::uint32_t seed)
    : kind_(kind), rng_(seed), pink_(7, 0.0)
{
    for (const bool highPass : {true, true, false, false}) {
        const Coefficients c = Section(highPass ? kBandLowHz : kBandHighHz, sampleRate, highPass);
        band_.push_back({c.b0, c.b1, c.b2, c.a1, c.a2});
    }
    if (kind_ == NoiseKind::Silence || kind_ == NoiseKind::Lsb)
        return;
    // The shaped spectra have no simple gain: measure it once.
    double power = 0;
    for (int i = 0; i < kCalibrationSamples; ++i) {
        const double v = Shaped();
        power += v * v;
    }
    gain_ = std::pow(10.0, dbfs / 20) / std::sqrt(power / kCalibrationSamples);
}

double NoiseSource::Shaped()
{
    const double w = gauss_(rng_);
    switch (kind_) {
    case NoiseKind::Pink: {
        // A sum of one-pole filters spread over the audio range, close to -3 dB per
        // octave from a few tens of Hz up.
        auto& b = pink_;
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        const double v = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        return v;
    }
    case NoiseKind::Band: {
        double v = w;
        for (Biquad& s : band_)
            v = s.Run(v);
        return v;
    }
    default:
        return w;
    }
}

void NoiseSource::Fill(float* samples, std::size_t count)
{
    if (kind_ == NoiseKind::Silence) {
        std::fill(samples, samples + count, 0.0f);
        return;
    }
    std::uniform_int_distribution<int> steps(-2, 2);
    for (std::size_t i = 0; i < count; ++i) {
        const double v = kind_ == NoiseKind::Lsb ? steps(rng_) * kLsb : gain_ * Shaped();
        samples[i] = static_cast<float>(std::nearbyint(std::clamp(v, -1.0, 1.0 - kLsb) / kLsb) * kLsb);
    }
}

std::vector<float> NoiseSource::Take(std::size_t count)
{
    std::vector<float> out(count);
    Fill(out.data(), count);
    return out;
}

}  // namespace kt9
