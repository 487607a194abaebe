#include "modem/Fir.h"

#include "modem/Simd.h"

#include <algorithm>

namespace kt9 {

namespace {

// Taps per step of the dot product: four sums of eight floats (real taps, each
// weighing both parts of a sample), or two pairs of sums (complex taps).
constexpr std::size_t kRealTapBlock = 16;
constexpr std::size_t kComplexTapBlock = 8;

bool HasComplexTaps(const std::vector<std::complex<float>>& taps)
{
    return std::any_of(taps.begin(), taps.end(), [](std::complex<float> t) { return t.imag() != 0; });
}

std::size_t Padded(std::size_t taps, bool complexTaps)
{
    const std::size_t block = complexTaps ? kComplexTapBlock : kRealTapBlock;
    return (taps + block - 1) / block * block;
}

KT9_VECTOR_CLONES std::complex<float> RealDot(const float* w, const float* re, std::size_t floats)
{
    Eight r0 = {}, r1 = {}, r2 = {}, r3 = {}, a, b;
    for (std::size_t i = 0; i < floats; i += 32) {
        Load(a, w + i), Load(b, re + i), r0 += a * b;
        Load(a, w + i + 8), Load(b, re + i + 8), r1 += a * b;
        Load(a, w + i + 16), Load(b, re + i + 16), r2 += a * b;
        Load(a, w + i + 24), Load(b, re + i + 24), r3 += a * b;
    }
    // Lanes alternate real and imaginary parts of the samples.
    const Eight r = (r0 + r1) + (r2 + r3);
    return {(r[0] + r[2]) + (r[4] + r[6]), (r[1] + r[3]) + (r[5] + r[7])};
}

KT9_VECTOR_CLONES std::complex<float> ComplexDot(const float* w, const float* re, const float* im, std::size_t floats)
{
    Eight r0 = {}, r1 = {}, i0 = {}, i1 = {}, a, b, t;
    for (std::size_t i = 0; i < floats; i += 16) {
        Load(a, w + i), Load(b, w + i + 8);
        Load(t, re + i), r0 += a * t;
        Load(t, re + i + 8), r1 += b * t;
        Load(t, im + i), i0 += a * t;
        Load(t, im + i + 8), i1 += b * t;
    }
    const Eight byReal = r0 + r1, byImag = i0 + i1;
    return {(byReal[0] + byReal[2]) + (byReal[4] + byReal[6]) - ((byImag[1] + byImag[3]) + (byImag[5] + byImag[7])),
        (byReal[1] + byReal[3]) + (byReal[5] + byReal[7]) + ((byImag[0] + byImag[2]) + (byImag[4] + byImag[6]))};
}

}  // namespace

ComplexFir::ComplexFir(const std::vector<std::complex<float>>& taps)
    : length_(Padded(taps.size(), HasComplexTaps(taps))), complexTaps_(HasComplexTaps(taps))
{
    real_.assign(2 * length_, 0.0f);
    imag_.assign(2 * length_, 0.0f);
    // Oldest first; the padding is zero taps at the old end.
    for (std::size_t k = 0; k < taps.size(); ++k) {
        const std::size_t at = 2 * (length_ - 1 - k);
        real_[at] = real_[at + 1] = taps[k].real();
        imag_[at] = imag_[at + 1] = taps[k].imag();
    }
    Reset();
}

ComplexFir::ComplexFir(const std::vector<float>& taps)
    : ComplexFir(std::vector<std::complex<float>>(taps.begin(), taps.end()))
{}

void ComplexFir::Reset()
{
    window_.assign(4 * length_, 0.0f);
    newest_ = length_ - 1;
}

std::complex<float> ComplexFir::Output() const
{
    const float* w = window_.data() + 2 * (newest_ + 1);
    return complexTaps_ ? ComplexDot(w, real_.data(), imag_.data(), 2 * length_)
                        : RealDot(w, real_.data(), 2 * length_);
}

}  // namespace kt9
