// The power of the latest air across the waterfall's band: the last fraction
// of a second of samples is kept, and a row costs one FFT however much air
// went by, so a fast file or demo costs no more than the card. A card's
// 44.1 or 48 kHz are first brought down to about 11 kHz by summing groups of
// samples, which leaves the band and a quarter of the work.
#pragma once

#include "panel/PanelFrame.h"

#include <complex>
#include <vector>

namespace kt9 {

class BandPower {
public:
    explicit BandPower(double sampleRate);

    void Push(const float* samples, std::size_t count);
    // Power per band bin in dB of a full-scale sine.
    PanelRow Row();

private:
    int decimation_;
    int summed_ = 0;
    float sum_ = 0;
    double rate_;                // after the decimation
    std::vector<float> window_;  // Hann, one FFT long
    std::vector<float> recent_;  // ring of the last FFT-length samples
    std::size_t next_ = 0;
    std::vector<std::complex<float>> data_;
    std::vector<std::complex<float>> twiddles_;
    std::vector<std::size_t> reversed_;
    float scale_;
};

}  // namespace kt9
