#include "modem/Fir.h"

#include "modem/Simd.h"

#include <algorithm>

namespace kt9 {

namespace {

constexpr std::size_t kGroup = 8;  // outputs of a complex filter computed side by side

// Taps oldest first, `block` a multiple of their count, zeros at the old end.
void LayOut(const std::vector<std::complex<float>>& taps, std::size_t block, std::vector<float>& real,
    std::vector<float>& imag)
{
    const std::size_t length = (taps.size() + block - 1) / block * block;
    real.assign(length, 0.0f);
    imag.assign(length, 0.0f);
    for (std::size_t k = 0; k < taps.size(); ++k) {
        real[length - 1 - k] = taps[k].real();
        imag[length - 1 - k] = taps[k].imag();
    }
}

float Sum(const Eight& v) { return ((v[0] + v[1]) + (v[2] + v[3])) + ((v[4] + v[5]) + (v[6] + v[7])); }

// Both dot products of `x` with `re` and `im` (`count` a multiple of 16), in
// independent sums: one running sum waits on each addition before the next.
KT9_VECTOR_CLONES std::complex<float> TwoDots(const float* x, const float* re, const float* im, std::size_t count)
{
    Eight r0 = {}, r1 = {}, i0 = {}, i1 = {}, a, t;
    for (std::size_t k = 0; k < count; k += 16) {
        Load(a, x + k), Load(t, re + k), r0 += a * t;
        Load(t, im + k), i0 += a * t;
        Load(a, x + k + 8), Load(t, re + k + 8), r1 += a * t;
        Load(t, im + k + 8), i1 += a * t;
    }
    return {Sum(r0 + r1), Sum(i0 + i1)};
}

// out[f] = the sum over i of taps[i] * x[f + 2 i], for f < 16: the eight complex
// outputs whose oldest samples are x's first eight, weighed by real taps (`count`
// of them, even). The two halves of the taps run in sums of their own.
KT9_VECTOR_CLONES void WeighGroup(const float* x, const float* taps, std::size_t count, float* out)
{
    const std::size_t half = count / 2;
    Eight a0 = {}, a1 = {}, b0 = {}, b1 = {}, v;
    for (std::size_t i = 0; i < half; ++i) {
        const float s = taps[i], t = taps[half + i];
        const float *p = x + 2 * i, *q = x + 2 * (half + i);
        Load(v, p), a0 += s * v;
        Load(v, p + 8), a1 += s * v;
        Load(v, q), b0 += t * v;
        Load(v, q + 8), b1 += t * v;
    }
    Store(out, a0 + b0);
    Store(out + 8, a1 + b1);
}

}  // namespace

RealInputFir::RealInputFir(const std::vector<std::complex<float>>& taps) { LayOut(taps, 16, real_, imag_); }

std::complex<float> RealInputFir::At(const float* oldest) const
{
    return TwoDots(oldest, real_.data(), imag_.data(), real_.size());
}

ComplexFir::ComplexFir(const std::vector<std::complex<float>>& taps)
    : complexTaps_(std::any_of(taps.begin(), taps.end(), [](std::complex<float> t) { return t.imag() != 0; }))
{
    LayOut(taps, 2, real_, imag_);
}

ComplexFir::ComplexFir(const std::vector<float>& taps)
    : ComplexFir(std::vector<std::complex<float>>(taps.begin(), taps.end()))
{}

void ComplexFir::FilterGroup(const float* oldest, float* out) const
{
    WeighGroup(oldest, real_.data(), real_.size(), out);
    if (!complexTaps_)
        return;
    // (x + iy)(a + ib) = (xa - yb) + i(ya + xb): the imaginary taps' sums, their parts
    // swapped, the real part's taken away.
    float byImag[2 * kGroup];
    WeighGroup(oldest, imag_.data(), imag_.size(), byImag);
    for (std::size_t f = 0; f < 2 * kGroup; f += 2) {
        out[f] -= byImag[f + 1];
        out[f + 1] += byImag[f];
    }
}

void ComplexFir::Filter(const std::complex<float>* oldest, std::size_t count, std::complex<float>* out)
{
    std::size_t j = 0;
    for (; j + kGroup <= count; j += kGroup)
        FilterGroup(reinterpret_cast<const float*>(oldest + j), reinterpret_cast<float*>(out + j));
    if (j == count)
        return;
    // The last few outputs: their samples padded to a whole group.
    tail_.assign(oldest + j, oldest + count + Length() - 1);
    tail_.resize(kGroup + Length() - 1);
    std::complex<float> group[kGroup];
    FilterGroup(reinterpret_cast<const float*>(tail_.data()), reinterpret_cast<float*>(group));
    std::copy(group, group + (count - j), out + j);
}

}  // namespace kt9
