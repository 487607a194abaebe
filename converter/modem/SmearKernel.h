#pragma once
// How the picture stream's pass band smears a jump of the tone, as the shift of the
// phase read (on SignalHistory::ValueOf) near it: a jump of J radians per sample at
// time e moves the phase read at e + u by J * At(u). It reaches a few tenths of a
// millisecond to either side, further than the short samples of the fastest modes
// last. Worked out from the filter itself for small jumps, taken over the tones from
// black to white alike; the scan reader takes it back out of the phases.

#include <complex>
#include <vector>

namespace kt9 {

class SmearKernel {
public:
    // `taps`: the picture filter at baseband (centred on its middle tap), at `rate`.
    // Worked out once for each filter in the process (it takes milliseconds) and kept.
    static const SmearKernel& Of(const std::vector<std::complex<float>>& taps, double rate);

    // In samples, for a jump `u` samples before the phase read (negative: after it).
    double At(double u) const;
    // How far it reaches, in samples either way.
    double Reach() const { return reach_; }
    // At(d * step) for d from -span to span.
    std::vector<float> Along(double step, int span) const;
    // The taps (-span .. span) that undo the smear along boundaries `step` apart: the
    // phases read there, filtered by them, are the tones' own to first order. Where the
    // smear leaves less than a fraction of a pattern, as much as undoes that fraction.
    std::vector<double> Inverse(double step, int span) const;

private:
    SmearKernel(const std::vector<std::complex<float>>& taps, double rate);

    double reach_ = 0;
    std::vector<double> table_;  // by u, in steps of 1 / kSteps from -reach
};

}  // namespace kt9
