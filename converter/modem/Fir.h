#pragma once
// FIR filters written for the vector unit: the receiver's filters are much of its
// work. Both read their samples from the caller's buffer, oldest first, so nothing is
// copied into a window of their own.

#include <complex>
#include <cstddef>
#include <vector>

namespace kt9 {

// Complex taps over real samples, keeping every `factor`-th output: the first stage,
// which mixes down and decimates in one (the mixing is taken into the taps). The input
// is split by phase, so that thirty-two outputs side by side read neighbouring samples.
class Decimator {
public:
    // `taps[0]` weighs the newest sample.
    Decimator(const std::vector<std::complex<float>>& taps, std::size_t factor);

    // Samples one output reads, padding included.
    std::size_t Length() const { return real_.size(); }
    std::size_t Factor() const { return factor_; }
    // `out[j]` is the output whose oldest sample is `oldest[j * Factor()]`, for j < count
    // (`oldest` holds (count - 1) * Factor() + Length() samples).
    void Filter(const float* oldest, std::size_t count, std::complex<float>* out);

private:
    std::size_t factor_;
    std::vector<float> real_;  // by phase, each phase's taps oldest first (zeros at the old end)
    std::vector<float> imag_;
    std::vector<float> phases_;  // the input split by phase
};

// Real or complex taps over complex samples, a block at a time: sixteen outputs side by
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
