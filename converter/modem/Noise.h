#pragma once
// White Gaussian noise at a chosen signal-to-noise ratio, the noise measured in a
// 3 kHz bandwidth, as SSTV reception reports are given.

#include <cstddef>
#include <cstdint>
#include <random>

namespace kt9 {

class WhiteNoise {
public:
    WhiteNoise(double snrDb, double sampleRate, std::uint32_t seed = 1);
    // The noise follows the power of the signal passing through: it tracks rises at
    // once and falls slowly, so pauses between pictures keep the level of the last one.
    void Add(float* samples, std::size_t count);

private:
    double snr_;
    double rate_;
    double signalPower_ = 0;
    std::mt19937 rng_;
    std::normal_distribution<float> gauss_{0.0f, 1.0f};
};

// Noise at a steady level for the mean power of the whole of `samples` (a fading
// signal: the noise does not fade with it).
void AddSteadyNoise(float* samples, std::size_t count, double snrDb, double sampleRate, std::uint32_t seed);

}  // namespace kt9
