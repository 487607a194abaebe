#pragma once
// The detail stream (Baseband::DetailTaps) over a stretch, made from the picture stream
// where it is wanted: only where the receive band is read with the picture's detail,
// in some noise, so that a clean signal costs nothing for it.

#include "modem/Baseband.h"
#include "modem/Fir.h"
#include "modem/SignalHistory.h"

#include <complex>
#include <vector>

namespace kt9 {

class DetailStream {
public:
    explicit DetailStream(const Baseband& front);

    // The detail stream over [a, b) as far as `picture` holds what it is made from,
    // in the picture stream's positions; good until the next call.
    const SignalHistory& Over(const SignalHistory& picture, double a, double b);

private:
    ComplexFir filter_;
    std::int64_t centre_;  // the newest sample an output reads, past the one it stands for
    SignalHistory history_;
    std::vector<std::complex<float>> made_;
};

}  // namespace kt9
