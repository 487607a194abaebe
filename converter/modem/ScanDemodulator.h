#pragma once
// Reads the picture samples of a scan from the signal: each sample's mean frequency
// over exactly its own share of the scan, as the fitted line clock places it, with
// the error the noise there leaves in it. Where the signal is strong the wide picture
// stream keeps every sample's detail; in some noise the narrow receive band keeps the
// noise down and the wide stream adds the edges that stand out of its noise; in more
// noise the receive band alone, and in strong noise its long-lag products.

#include "modem/SignalHistory.h"

#include <optional>
#include <span>
#include <vector>

namespace kt9 {

// One picture sample as read.
struct ScanSample {
    float hz;        // mean frequency from the band centre
    float variance;  // expected squared error of hz from the noise, in Hz squared
};
using ScanRow = std::vector<ScanSample>;

// The two readings a scan read in the receive band with the picture stream's detail
// joins, kept to be joined again on more evidence.
struct DetailReadings {
    ScanRow narrow, wide;
};

// A tone of known pitch beside a scan: a sync or a porch.
struct SteadyTone {
    double offsetHz;  // from the band centre, mistuning included
    double samples;   // how long it lasts
};

// Takes out of each sample `share` of its neighbours' difference from it, a smear a
// pass band left in it, as far as that stands out of the noise `row` gives the
// samples (a clean signal: entirely). `hz[i]` belongs to `row[i]`; the end samples stay,
// and the phase at an end marked exact is a steady tone's, not smeared.
void Unsmear(std::span<float> hz, const ScanRow& row, double share, bool exactStart = false, bool exactEnd = false);

// The receive band's reading with the picture stream's detail, `wide` the picture
// stream's reading of the same sample (the joined readings are not kept in it).
ScanSample WithDetail(const ScanSample& narrow, const ScanSample& wide);

// How much of the neighbours' difference the receive band's blur leaves in a
// sample `sampleMs` long read with the picture stream's detail, once its row is
// smoothed (the smoothing keeps the edges that stand out of the noise, blurred as read).
double ReceiveBandSmear(double sampleMs);

class ScanDemodulator {
public:
    ScanDemodulator(const SignalHistory& narrow, const SignalHistory& wide) : narrow_(narrow), wide_(wide) {}

    // Measures the noise over [a, b) (a line or so) and chooses the reading for the
    // scans in it.
    void MeasureNoise(double a, double b);
    // The SNR in the receive band over the stretch measured last.
    double SnrDb() const { return snrDb_; }
    // The noise there is such that the receive band is read with the picture stream's
    // detail (in samples short enough for it).
    bool AddsDetail() const { return detail_; }

    // The `count` samples of the scan [t0, t1); `before` and `after`, where given, the
    // steady tones right before and after it. `readings`, where given, receives the
    // readings joined with the picture stream's detail (left empty where there are none).
    ScanRow Read(double t0, double t1, int count, const SteadyTone* before = nullptr, const SteadyTone* after = nullptr,
        DetailReadings* readings = nullptr) const;

private:
    // `phases`, in the wide stream: the phase at a and at b.
    ScanSample ReadSample(
        const SignalHistory& source, double noise, double a, double b, bool longLag, const double* phases) const;
    // The wide stream's phase at t0, t0 + step, ... (`count` of them).
    std::vector<double> WidePhases(double t0, double step, int count) const;
    // The phase at `edge` of `tone`, which lies before the edge (side -1) or after it (1).
    std::optional<double> TonePhase(const SteadyTone* tone, double edge, double side) const;

    const SignalHistory& narrow_;
    const SignalHistory& wide_;
    const SignalHistory* source_ = &wide_;
    bool detail_ = false;  // the narrow stream read with the wide one's detail
    bool longLag_ = false;
    double noise_ = 0;      // noise power in the source stream
    double wideNoise_ = 0;  // ... and in the wide one, where it adds detail
    double snrDb_ = 99;
};

}  // namespace kt9
