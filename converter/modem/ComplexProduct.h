#pragma once
// a * b written out: the library's complex product checks for infinities on every
// call, which the loops that turn a tone sample by sample cannot afford; and e^(ia)
// for their small turns without the sine and cosine.

#include <complex>

namespace kt9 {

inline std::complex<float> Times(std::complex<float> a, std::complex<float> b)
{
    return {a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real()};
}

// e^(ia) for the small turns of a tone from one sample to the next (|a| < 0.5), to a
// few millionths.
inline std::complex<float> Turn(float a)
{
    const float a2 = a * a;
    const float c = 1 - a2 / 2 * (1 - a2 / 12 * (1 - a2 / 30));
    const float s = a * (1 - a2 / 6 * (1 - a2 / 20 * (1 - a2 / 42)));
    return {c, s};
}

}  // namespace kt9
