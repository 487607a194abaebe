#include "modem/Fir.h"

#include <cstring>

namespace kt9 {

namespace {

typedef float Four __attribute__((vector_size(16)));

Four Load(const float* p) {
    Four v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

ComplexFir::ComplexFir(const std::vector<std::complex<float>>& taps)
    : length_(taps.size() + taps.size() % 2), complexTaps_(false) {
    real_.assign(2 * length_, 0.0f);
    imag_.assign(2 * length_, 0.0f);
    // Oldest first; an odd filter gets a zero tap at its old end.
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
    Four byReal = {0, 0, 0, 0}, byImag = {0, 0, 0, 0};
    const std::size_t floats = 2 * length_;
    for (std::size_t i = 0; i < floats; i += 4) byReal += Load(w + i) * Load(real_.data() + i);
    if (complexTaps_)
        for (std::size_t i = 0; i < floats; i += 4) byImag += Load(w + i) * Load(imag_.data() + i);
    // Lanes alternate real and imaginary parts of the samples.
    return {byReal[0] + byReal[2] - byImag[1] - byImag[3], byReal[1] + byReal[3] + byImag[0] + byImag[2]};
}

}  // namespace kt9
