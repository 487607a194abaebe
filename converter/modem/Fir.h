#pragma once
// FIR filters written for the vector unit: the receiver's filters are much of its
// work. Both read their samples from the caller's buffer, oldest first, so nothing is
// copied into a window of their own.

#include <complex>
#include <cstddef>
#include <vector>

namespace kt9 {

// Complex taps over real samples, one output at a time: the first stage, which mixes
// down and decimates in one (the mixing is taken into the taps).
class RealInputFir {
public:
    // `taps[0]` weighs the newest sample.
    explicit RealInputFir(const std::vector<std::complex<float>>& taps);

    // Samples one output reads, padding included.
    std::size_t Length() const { return real_.size(); }
    // The output whose oldest sample is `oldest[0]` (Length() samples).
    std::complex<float> At(const float* oldest) const;

private:
    std::vector<float> real_;  // taps oldest first, padded with zeros at the old end
    std::vector<float> imag_;
};

// Real or complex taps over complex samples, a block at a time: eight outputs side by
// side in the vector unit, each tap's weight applied to all of them at once.
class ComplexFir {
public:
    // `taps[0]` weighs the newest sample.
    explicit ComplexFir(const std::vector<std::complex<float>>& taps);
    explicit ComplexFir(const std::vector<float>& taps);

    // Samples one output reads, padding included.
    std::size_t Length() const { return real_.size(); }
    // `out[j]` is the output whose oldest sample is `oldest[j]`, for j < count
    // (`oldest` holds count + Length() - 1 samples).
    void Filter(const std::complex<float>* oldest, std::size_t count, std::complex<float>* out);

private:
    void FilterGroup(const float* oldest, float* out) const;

    bool complexTaps_;
    std::vector<float> real_;  // taps oldest first, padded with zeros at the old end
    std::vector<float> imag_;
    std::vector<std::complex<float>> tail_;  // the last samples, padded to a whole group
};

}  // namespace kt9
