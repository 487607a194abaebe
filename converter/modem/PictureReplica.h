#pragma once
// The picture stream a scan's samples as read would have given: their tones made
// anew as a sender makes them (one after another, the phase running on, each tone
// steady over its sample's share), as real audio, and sent through the same front
// end. Where the phases it reads at the samples' boundaries differ from those of
// the stream heard, the reading is still off by that much: so the smear of the jumps,
// their mirror image and what the pass band cuts off from the finest detail are taken
// out to every order, where the smear and mirror models take out the first.

#include "modem/Baseband.h"
#include "modem/Fir.h"

#include <complex>
#include <span>
#include <vector>

namespace kt9 {

class PictureReplica {
public:
    explicit PictureReplica(const Baseband& front);

    // The phases read (as SignalHistory::ValueOf's angle) at the boundaries from + k * step
    // (k = 0 .. hz.size()) of the picture stream the tones `hz` (Hz from the band centre, one
    // a sample, the phase `phase0` at `from`) would give; before `from` and past the last
    // sample the first and last tone go on.
    void PhasesAt(double from, double step, std::span<const float> hz, double phase0, std::vector<double>& phases);

private:
    // The audio from input sample `first` on, `count` of them, into audio_.
    void MakeAudio(
        std::int64_t first, std::size_t count, double from, double step, std::span<const float> hz, double phase0);

    const Baseband& front_;
    Decimator decimator_;
    ComplexFir picture_;
    std::vector<float> audio_;
    std::vector<std::complex<float>> mixed_, out_;
    std::vector<double> boundary_;  // the tones' phases at the boundaries
};

}  // namespace kt9
