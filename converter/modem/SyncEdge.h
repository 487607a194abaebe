#pragma once
// A sync pulse's edge placed to a fraction of a sample where it lies between two
// known tones (the gap before a sync, or the gap after it): the phase of each tone,
// read from the wide picture stream on either side clear of the edge, runs on until
// the two meet. No picture sample near the pulse moves it, unlike an edge found from
// the frequency smoothed over a millisecond.

#include "modem/AirModes.h"
#include "modem/SignalHistory.h"
#include "modem/SmearKernel.h"

#include <optional>

namespace kt9 {

// `smear`: the wide stream's smear of a jump; `leadingEdge`: the sync's leading edge as
// found; `timing`: the line as the sender times it, `scale` how much longer the sender's
// line lasts (its clock), so that an edge after the pulse gives its leading edge where
// the pulse lasts longer or shorter.
// Nothing where the mode has no such edge, the signal is too weak, or the edge is not
// near where it was expected.
std::optional<double> RefineSyncEdge(const SignalHistory& wide, const SmearKernel& smear, const AirMode& timing,
    double leadingEdge, double mistuningHz, double scale);

}  // namespace kt9
