#pragma once
// A FIR filter on complex samples, its dot product written for the vector unit in
// independent sums (one running sum waits on each addition before the next): the
// receiver's filters are much of its work.

#include <complex>
#include <cstddef>
#include <vector>

namespace kt9 {

class ComplexFir {
public:
    // `taps[0]` weighs the newest sample.
    explicit ComplexFir(const std::vector<std::complex<float>>& taps);
    explicit ComplexFir(const std::vector<float>& taps);

    void Push(std::complex<float> x)
    {
        if (++newest_ == length_)
            newest_ = 0;
        float* at = window_.data() + 2 * newest_;
        at[0] = at[2 * length_] = x.real();
        at[1] = at[2 * length_ + 1] = x.imag();
    }
    // The filter's output for the samples pushed so far.
    std::complex<float> Output() const;
    void Reset();

private:
    std::size_t length_;  // taps, padded with zeros to a multiple of kTapBlock
    bool complexTaps_;
    std::vector<float> real_;  // taps oldest first, each twice (for a sample's two parts)
    std::vector<float> imag_;
    std::vector<float> window_;  // the last length_ samples twice over, so that they always
                                 // lie in one piece: oldest first from 2 * (newest_ + 1)
    std::size_t newest_ = 0;
};

}  // namespace kt9
