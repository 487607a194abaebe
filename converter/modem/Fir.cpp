#include "modem/Fir.h"

#include "modem/Simd.h"

namespace kt9 {

namespace {

constexpr std::size_t kTapBlock = 8;   // taps per step of the dot product: four sums of four floats

std::size_t Padded(std::size_t taps) { return (taps + kTapBlock - 1) / kTapBlock * kTapBlock; }

}  // namespace

ComplexFir::ComplexFir(const std::vector<std::complex<float>>& taps)
    : length_(Padded(taps.size())), complexTaps_(false) {
    real_.assign(2 * length_, 0.0f);
    imag_.assign(2 * length_, 0.0f);
    // Oldest first; the padding is zero taps at the old end.
    for (std::size_t k = 0; k < taps.size(); ++k) {
        const std::size_t at = 2 * (length_ - 1 - k);
        real_[at] = real_[at + 1] = taps[k].real();
        imag_[at] = imag_[at + 1] = taps[k].imag();
        complexTaps_ = complexTaps_ || taps[k].imag() != 0;
    }
    Reset();
}

ComplexFir::ComplexFir(const std::vector<float>& taps)
    : ComplexFir(std::vector<std::complex<float>>(taps.begin(), taps.end())) {}

void ComplexFir::Reset() {
    window_.assign(4 * length_, 0.0f);
    newest_ = length_ - 1;
}

std::complex<float> ComplexFir::Output() const {
    const float* w = window_.data() + 2 * (newest_ + 1);
    const float* re = real_.data();
    const float* im = imag_.data();
    const std::size_t floats = 2 * length_;
    Four r0 = {0, 0, 0, 0}, r1 = r0, r2 = r0, r3 = r0;
    if (!complexTaps_) {
        for (std::size_t i = 0; i < floats; i += 16) {
            r0 += LoadFour(w + i) * LoadFour(re + i);
            r1 += LoadFour(w + i + 4) * LoadFour(re + i + 4);
            r2 += LoadFour(w + i + 8) * LoadFour(re + i + 8);
            r3 += LoadFour(w + i + 12) * LoadFour(re + i + 12);
        }
        const Four r = (r0 + r1) + (r2 + r3);
        return {r[0] + r[2], r[1] + r[3]};
    }
    for (std::size_t i = 0; i < floats; i += 8) {
        const Four a = LoadFour(w + i), b = LoadFour(w + i + 4);
        r0 += a * LoadFour(re + i);
        r1 += b * LoadFour(re + i + 4);
        r2 += a * LoadFour(im + i);
        r3 += b * LoadFour(im + i + 4);
    }
    // Lanes alternate real and imaginary parts of the samples.
    const Four byReal = r0 + r1, byImag = r2 + r3;
    return {byReal[0] + byReal[2] - byImag[1] - byImag[3], byReal[1] + byReal[3] + byImag[0] + byImag[2]};
}

}  // namespace kt9
