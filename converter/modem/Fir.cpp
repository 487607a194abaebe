#include "modem/Fir.h"

#include "modem/Simd.h"

#include <algorithm>

namespace kt9 {

namespace {

constexpr std::size_t kGroup = 16;  // outputs of a complex filter computed side by side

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

// Adds to out[f] the sum over i of taps[i] * x[f + step i], for f < 32: thirty-two
// outputs side by side, whose oldest samples are x's first thirty-two floats, weighed
// by real taps (`count` of them, even). Complex samples take two floats a step, and
// then the thirty-two are sixteen complex outputs. The two halves of the taps run in
// sums of their own: one running sum waits on each addition before the next, and
// eight of them keep the vector unit busy.
KT9_VECTOR_CLONES void WeighGroup(const float* x, std::size_t step, const float* taps, std::size_t count, float* out)
{
    const std::size_t half = count / 2;
    Eight a0 = {}, a1 = {}, a2 = {}, a3 = {}, b0 = {}, b1 = {}, b2 = {}, b3 = {}, v;
    for (std::size_t i = 0; i < half; ++i) {
        const float s = taps[i], t = taps[half + i];
        const float *p = x + step * i, *q = x + step * (half + i);
        Load(v, p), a0 += s * v;
        Load(v, p + 8), a1 += s * v;
        Load(v, p + 16), a2 += s * v;
        Load(v, p + 24), a3 += s * v;
        Load(v, q), b0 += t * v;
        Load(v, q + 8), b1 += t * v;
        Load(v, q + 16), b2 += t * v;
        Load(v, q + 24), b3 += t * v;
    }
    Load(v, out), Store(out, v + (a0 + b0));
    Load(v, out + 8), Store(out + 8, v + (a1 + b1));
    Load(v, out + 16), Store(out + 16, v + (a2 + b2));
    Load(v, out + 24), Store(out + 24, v + (a3 + b3));
}

// The same for the real and the imaginary parts of complex taps at once, into `re`
// and `im`: each sample loaded serves both.
KT9_VECTOR_CLONES void WeighGroupTwice(
    const float* x, std::size_t step, const float* real, const float* imag, std::size_t count, float* re, float* im)
{
    Eight a0 = {}, a1 = {}, a2 = {}, a3 = {}, b0 = {}, b1 = {}, b2 = {}, b3 = {}, v0, v1, v2, v3;
    for (std::size_t i = 0; i < count; ++i) {
        const float s = real[i], t = imag[i];
        const float* p = x + step * i;
        Load(v0, p), Load(v1, p + 8), Load(v2, p + 16), Load(v3, p + 24);
        a0 += s * v0, a1 += s * v1, a2 += s * v2, a3 += s * v3;
        b0 += t * v0, b1 += t * v1, b2 += t * v2, b3 += t * v3;
    }
    Eight v;
    Load(v, re), Store(re, v + a0);
    Load(v, re + 8), Store(re + 8, v + a1);
    Load(v, re + 16), Store(re + 16, v + a2);
    Load(v, re + 24), Store(re + 24, v + a3);
    Load(v, im), Store(im, v + b0);
    Load(v, im + 8), Store(im + 8, v + b1);
    Load(v, im + 16), Store(im + 16, v + b2);
    Load(v, im + 24), Store(im + 24, v + b3);
}

// out += i z for the sixteen complex numbers z of `byImag`: i(x + iy) = -y + ix.
KT9_VECTOR_CLONES void AddTimesI(const float* byImag, float* out)
{
    const Eight sign = {-1, 1, -1, 1, -1, 1, -1, 1};
    for (std::size_t f = 0; f < 2 * kGroup; f += 8) {
        Eight z, v;
        Load(z, byImag + f), Load(v, out + f);
        const Eight swapped = __builtin_shufflevector(z, z, 1, 0, 3, 2, 5, 4, 7, 6);
        Store(out + f, v + swapped * sign);
    }
}

}  // namespace

Decimator::Decimator(const std::vector<std::complex<float>>& taps, std::size_t factor) : factor_(factor)
{
    // Phase c of the taps laid out oldest first is every factor-th from c.
    std::vector<float> real, imag;
    LayOut(taps, 2 * factor, real, imag);
    const std::size_t perPhase = real.size() / factor;
    real_.resize(real.size());
    imag_.resize(imag.size());
    for (std::size_t i = 0; i < real.size(); ++i) {
        real_[i % factor * perPhase + i / factor] = real[i];
        imag_[i % factor * perPhase + i / factor] = imag[i];
    }
}

void Decimator::Filter(const float* oldest, std::size_t count, std::complex<float>* out)
{
    // Output j reads oldest[j F + q F + c] with weight tap[q F + c] (F the factor): with
    // the input split by phase c, the q-th tap of phase c reads phase[c][j + q].
    constexpr std::size_t kOutputs = 32;
    const std::size_t perPhase = Length() / factor_;
    const std::size_t groups = (count + kOutputs - 1) / kOutputs, span = groups * kOutputs + perPhase - 1;
    const std::size_t available = count == 0 ? 0 : (count - 1) * factor_ + Length();
    phases_.resize(factor_ * span);
    for (std::size_t c = 0; c < factor_; ++c) {
        // Phase c holds the samples c, c + F, c + 2F ... that are there, then zeros.
        const std::size_t taken = available / factor_ + (c < available % factor_ ? 1 : 0);
        float* phase = phases_.data() + c * span;
        for (std::size_t t = 0; t < taken; ++t)
            phase[t] = oldest[c + t * factor_];
        std::fill(phase + taken, phase + span, 0.0f);
    }
    for (std::size_t g = 0; g < groups; ++g) {
        float re[kOutputs] = {}, im[kOutputs] = {};
        for (std::size_t c = 0; c < factor_; ++c) {
            const float* x = phases_.data() + c * span + g * kOutputs;
            WeighGroupTwice(x, 1, real_.data() + c * perPhase, imag_.data() + c * perPhase, perPhase, re, im);
        }
        for (std::size_t f = 0; f < kOutputs && g * kOutputs + f < count; ++f)
            out[g * kOutputs + f] = {re[f], im[f]};
    }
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
    std::fill(out, out + 2 * kGroup, 0.0f);
    if (!complexTaps_) {
        WeighGroup(oldest, 2, real_.data(), real_.size(), out);
        return;
    }
    // (x + iy)(a + ib) = (xa - yb) + i(ya + xb): the sums by the imaginary taps, times i.
    float byImag[2 * kGroup] = {};
    WeighGroupTwice(oldest, 2, real_.data(), imag_.data(), real_.size(), out, byImag);
    AddTimesI(byImag, out);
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
