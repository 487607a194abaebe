#include "modem/Channel.h"

#include <complex>
#include <liquid/liquid.h>

#include <cmath>
#include <numbers>
#include <random>

namespace kt9 {

namespace {

// The analytic signal of `samples` (the Hilbert filter's delay taken out).
std::vector<std::complex<float>> Analytic(const std::vector<float>& samples)
{
    constexpr unsigned kHalfLength = 40;
    firhilbf hilbert = firhilbf_create(kHalfLength, 60.0f);
    std::vector<std::complex<float>> out(samples.size());
    const std::size_t delay = 2 * kHalfLength;
    for (std::size_t n = 0; n < samples.size() + delay; ++n) {
        std::complex<float> a;
        firhilbf_r2c_execute(hilbert, n < samples.size() ? samples[n] : 0.0f, &a);
        if (n >= delay)
            out[n - delay] = a;
    }
    firhilbf_destroy(hilbert);
    return out;
}

// A complex Gaussian gain process of mean power 1/2 with a Gaussian Doppler spectrum of
// standard deviation `sigmaHz`, at `rate` values a second, `count` of them.
std::vector<std::complex<double>> FadingGain(double sigmaHz, double rate, std::size_t count, std::mt19937& rng)
{
    // A Gaussian impulse response of standard deviation 1 / (2 pi sigma) seconds has
    // a Gaussian spectrum of standard deviation sigma.
    const double widthSamples = rate / (2 * std::numbers::pi * sigmaHz);
    const int half = static_cast<int>(std::ceil(4 * widthSamples));
    std::vector<double> h;
    double energy = 0;
    for (int k = -half; k <= half; ++k) {
        h.push_back(std::exp(-0.5 * k * k / (widthSamples * widthSamples)));
        energy += h.back() * h.back();
    }
    for (double& v : h)
        v /= std::sqrt(2 * energy);  // unit complex noise in, power 1/2 out
    std::normal_distribution<double> gauss(0, std::sqrt(0.5));
    std::vector<std::complex<double>> white(count + h.size());
    for (auto& w : white)
        w = {gauss(rng), gauss(rng)};
    std::vector<std::complex<double>> gain(count);
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t k = 0; k < h.size(); ++k)
            gain[i] += h[k] * white[i + k];
    return gain;
}

}  // namespace

std::vector<float> ShiftFrequency(const std::vector<float>& samples, double sampleRate, double hz)
{
    const std::vector<std::complex<float>> a = Analytic(samples);
    std::vector<float> out(samples.size());
    const std::complex<double> step = std::polar(1.0, 2 * std::numbers::pi * hz / sampleRate);
    std::complex<double> turn = 1;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        out[n] = static_cast<float>((std::complex<double>(a[n]) * turn).real());
        turn *= step;
        if ((n & 4095) == 0)
            turn /= std::abs(turn);
    }
    return out;
}

const std::vector<Fading>& FadingPresets()
{
    static const std::vector<Fading> presets = {
        {"good", 0.1, 0.5}, {"moderate", 0.5, 1.0}, {"poor", 1.0, 2.0}, {"flutter", 10.0, 0.5}};
    return presets;
}

std::vector<float> FadingPath(const std::vector<float>& samples, double sampleRate, const Fading& fading, unsigned seed)
{
    std::mt19937 rng(seed);
    const double sigma = fading.spreadHz / 2;
    const double gainRate = std::max(20.0, 40 * sigma);  // gain values a second
    const auto gains = static_cast<std::size_t>(static_cast<double>(samples.size()) / sampleRate * gainRate) + 2;
    const auto first = FadingGain(sigma, gainRate, gains, rng);
    const auto second = FadingGain(sigma, gainRate, gains, rng);
    const auto delay = static_cast<std::size_t>(std::lround(fading.delayMs * sampleRate / 1000));
    const std::vector<std::complex<float>> a = Analytic(samples);
    std::vector<float> out(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const double g = static_cast<double>(n) / sampleRate * gainRate;
        const auto i = static_cast<std::size_t>(g);
        const double f = g - static_cast<double>(i);
        const std::complex<double> g1 = first[i] * (1 - f) + first[i + 1] * f;
        const std::complex<double> g2 = second[i] * (1 - f) + second[i + 1] * f;
        const std::complex<double> late = n >= delay ? std::complex<double>(a[n - delay]) : 0.0;
        out[n] = static_cast<float>((g1 * std::complex<double>(a[n]) + g2 * late).real());
    }
    return out;
}

}  // namespace kt9
