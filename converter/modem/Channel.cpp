#include "Channel.h"

#include <complex>
#include <liquid/liquid.h>

#include <numbers>

namespace kt9 {

std::vector<float> ShiftFrequency(const std::vector<float>& samples, double sampleRate, double hz) {
    constexpr unsigned kHalfLength = 40;
    constexpr float kStopBandDb = 60;
    firhilbf hilbert = firhilbf_create(kHalfLength, kStopBandDb);
    std::vector<float> out(samples.size());
    const std::complex<double> step = std::polar(1.0, 2 * std::numbers::pi * hz / sampleRate);
    std::complex<double> turn = 1;
    // The analytic signal lags its input by the filter's delay; start it earlier.
    const std::size_t delay = 2 * kHalfLength;
    for (std::size_t n = 0; n < samples.size() + delay; ++n) {
        std::complex<float> analytic;
        firhilbf_r2c_execute(hilbert, n < samples.size() ? samples[n] : 0.0f, &analytic);
        if (n < delay) continue;
        out[n - delay] = static_cast<float>((std::complex<double>(analytic) * turn).real());
        turn *= step;
        if ((n & 4095) == 0) turn /= std::abs(turn);
    }
    firhilbf_destroy(hilbert);
    return out;
}

}  // namespace kt9
