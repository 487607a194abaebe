#pragma once
// Sync pulses: the 1200 Hz pulse against the 1500 Hz and higher tones around it,
// judged on the frequency averaged over 1 ms. A pulse is placed by its leading edge,
// which does not depend on the pulse's length (senders differ there).

#include "modem/SignalHistory.h"

#include <optional>
#include <vector>

namespace kt9 {

class SyncFinder {
public:
    explicit SyncFinder(const SignalHistory& history) : history_(history) {}

    // The leading edge of a sync pulse within `guess` +- `window`, or nothing when no
    // pulse of about `syncMs` starts there. `gapBeforeMs`: the 1500 Hz gap the mode
    // sends right before its sync (0: a scan runs up to it).
    std::optional<double> Measure(
        double guess, double window, double syncMs, double gapBeforeMs, double mistuningHz) const;

    // Scans the audio not looked at yet for pulses of about `syncMs`. Once at least
    // `least` of them follow each other at `period` (+-1 %), returns the leading edges
    // of the chain back from the newest, `most` at most. The pulses stay remembered: a
    // chain turned down grows by the next pulse.
    std::optional<std::vector<double>> ScanForLock(
        double syncMs, double gapBeforeMs, double period, int least, int most);
    // Starts the scan afresh at `position`, forgetting the pulses seen.
    void SkipTo(double position);

    // Whether the sync tone fills a pulse of `syncMs` from `start` on, whatever came
    // before it (a sync straight after the VIS stop bit has no edge of its own).
    bool HoldsSyncTone(double start, double syncMs, double mistuningHz) const;

    // Whether a pulse of `syncMs` starts at `start` and ends as a sync does: the sync
    // tone throughout, then a higher tone (porch or picture), not another low one
    // (as the VIS's bits go on).
    bool HoldsWholePulse(double start, double syncMs, double mistuningHz) const;

    // How far past a pulse's start the audio must reach before Measure looks at it.
    static double LookAheadMs(double syncMs);

    // The mistuning shown by the tone of these pulses.
    double MistuningOf(const std::vector<double>& starts, double syncMs) const;

private:
    double Syncness(double position, double noise, double mistuningHz) const;
    double NoiseAround(double position) const;

    const SignalHistory& history_;
    double next_ = 0;
    bool inPulse_ = false;
    double pulseStart_ = 0;
    double noise_ = 0;
    double noiseAt_ = -1e18;
    std::vector<double> pulses_;
};

}  // namespace kt9
