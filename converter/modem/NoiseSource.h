#pragma once
// Audio that holds no picture, as a receiver hears it between pictures: digital
// silence, the few LSB of hiss of a quiet sound card, white, pink, or noise limited
// to a receiver's 300 .. 2700 Hz. A level is the RMS in dBFS; what would pass full
// scale is clipped, and every sample lies on the 16-bit grid, as a recording has it.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kt9 {

enum class NoiseKind { Silence, Lsb, White, Pink, Band };

std::string NoiseKindName(NoiseKind kind);

class NoiseSource {
public:
    // `dbfs` is ignored for silence and LSB hiss (random steps of up to 2 LSB).
    NoiseSource(NoiseKind kind, double dbfs, double sampleRate, std::uint32_t seed = 1);

    void Fill(float* samples, std::size_t count);
    std::vector<float> Take(std::size_t count);

private:
    struct Biquad {
        double b0, b1, b2, a1, a2;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        double Run(double x);
    };
    double Shaped();  // one sample of the kind's spectrum at about unit RMS before `gain_`

    NoiseKind kind_;
    double gain_ = 1;
    std::mt19937 rng_;
    std::normal_distribution<double> gauss_{0.0, 1.0};
    std::vector<double> pink_;  // the pink filter's state
    std::vector<Biquad> band_;  // high-pass then low-pass sections
};

}  // namespace kt9
