#pragma once
// A header whose faded bits could spell more than one mode's code: the line timing
// after it tells which mode is on air (a Robot 72 header followed by Scottie DX's
// sync spacing is no Robot 72).

#include "modem/SyncFinder.h"
#include "modem/VisDetector.h"

namespace kt9 {

// Where the audio must reach before the modes of `hit` can be told by their syncs.
double HeaderTimingEnd(const SignalHistory& history, const VisHit& hit);

// The mode among `hit.mode` and its alternatives whose syncs lie where its line time
// puts them after the header; the announced one unless another clearly fits better.
const AirMode& ModeByLineTiming(const SyncFinder& syncs, const SignalHistory& history, const VisHit& hit);

}  // namespace kt9
