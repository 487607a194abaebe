#pragma once
// Reads the picture samples of a scan from the signal: each sample's mean frequency
// over exactly its own share of the scan, as the fitted line clock places it, with
// the error the noise there leaves in it. Where the signal is strong the wide picture
// stream keeps every sample's detail; in some noise the narrow receive band keeps the
// noise down and the detail stream (the picture stream's band cut where the shortest
// samples' side bands end) adds the edges that stand out of its noise; in more
// noise the receive band alone, and in strong noise its long-lag products. A clean
// reading has the pass band's smear of each jump and the mirror image's share (the
// audio is real) taken back out; in the shortest samples, then all the front end
// leaves in them, by the stream their tones give made anew.

#include "modem/Angle.h"
#include "modem/Baseband.h"
#include "modem/DetailStream.h"
#include "modem/Fir.h"
#include "modem/PictureReplica.h"
#include "modem/SignalHistory.h"
#include "modem/SmearKernel.h"

#include <deque>
#include <optional>
#include <span>
#include <utility>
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
// samples (a clean signal: entirely). `hz[i]` belongs to `row[i]`; the end samples stay.
void Unsmear(std::span<float> hz, const ScanRow& row, double share);

// The receive band's reading with the picture stream's detail, `wide` the picture
// stream's reading of the same sample (the joined readings are not kept in it).
ScanSample WithDetail(const ScanSample& narrow, const ScanSample& wide);

// How much of the neighbours' difference the receive band's blur leaves in a
// sample `sampleMs` long read with the picture stream's detail, once its row is
// smoothed (the smoothing keeps the edges that stand out of the noise, blurred as read).
double ReceiveBandSmear(double sampleMs);

class ScanDemodulator {
public:
    // `detail` makes the detail stream, whose detail the receive band is read with in
    // some noise.
    ScanDemodulator(const SignalHistory& narrow, const SignalHistory& wide, DetailStream& detail, const Baseband& front)
        : narrow_(narrow), wide_(wide), detailStream_(detail), front_(front), smear_(front.PictureSmear()),
          mirrorBand_(front.PictureTaps()), replica_(front)
    {
    }

    // Measures the noise over [a, b) (a line or so) and chooses the reading for the
    // scans in it.
    void MeasureNoise(double a, double b);
    // The SNR in the receive band over the stretch measured last.
    double SnrDb() const { return snrDb_; }
    // The noise there is such that the receive band is read with the picture stream's
    // detail (in samples short enough for it).
    bool AddsDetail() const { return withDetail_; }

    // The `count` samples of the scan [t0, t1); `before` and `after`, where given, the
    // steady tones right before and after it. `readings`, where given, receives the
    // readings joined with the picture stream's detail (left empty where there are none).
    ScanRow Read(double t0, double t1, int count, const SteadyTone* before = nullptr, const SteadyTone* after = nullptr,
        DetailReadings* readings = nullptr) const;

private:
    // The wide stream's reading of a scan, its phases exact.
    ScanRow ReadSharp(double t0, double step, int count, const SteadyTone* before, const SteadyTone* after) const;
    struct EdgeTone {
        double hz;                    // its pitch as heard
        std::optional<double> phase;  // at the edge, where it can be read clear of its jumps
    };
    // `tone` at `edge`, which it lies before (side -1) or after (1); none where it is not heard.
    std::optional<EdgeTone> ToneAt(const SteadyTone* tone, double edge, double side) const;
    // Takes the smear of the jumps out of `row`'s samples but those before `fixedBefore`
    // and from `fixedFrom` on; the phases at boundaries `exactA` and `exactB` were exact.
    void TakeOutSmear(ScanRow& row, double step, int fixedBefore, int fixedFrom, int exactA, int exactB) const;
    // ... and the mirror image's share, `row` beginning at `from` where the phase was `phase0`.
    void TakeOutMirror(ScanRow& row, double from, double step, double phase0, int fixedBefore, int fixedFrom,
        int exactA, int exactB) const;
    // ... and what still parts `row` from `phases` (the boundaries' phases as heard), by
    // the picture stream its tones give made anew, `row` beginning at `from`.
    void TakeOutFrontEnd(ScanRow& row, double from, double step, const std::vector<double>& phases, int fixedBefore,
        int fixedFrom, int exactA, int exactB) const;
    // The smear's inverse (SmearKernel::Inverse) for boundaries `step` apart.
    const std::vector<double>& InverseFor(double step) const;
    // The mirror's share of the phase at boundaries `firstBoundary` .. `lastBoundary`
    // into `shift`, `boundary` the phases there by the samples as read.
    void MirrorShifts(const ScanRow& row, const std::vector<double>& boundary, double from, double step,
        int firstBoundary, int lastBoundary, std::vector<double>& shift) const;

    // The phases at boundaries `a` .. `b` (as SignalHistory::ValueOf's angle) of the
    // picture stream samples `a` .. `b` - 1 of `row` (beginning at `from`) give, made anew
    // from `phase0` at boundary `a` (PictureReplica).
    const std::vector<double>& Remade(const ScanRow& row, double from, double step, int a, int b, double phase0) const;
    // Reads the samples `firstSample` .. `lastSample` of `row` (beginning at `from`)
    // again by the stream they give made anew (PictureReplica), read at the boundaries
    // as the stream heard was; how far that turns from it there is the samples' error.
    void RefineByRemaking(ScanRow& row, double from, double step, int firstSample, int lastSample) const;

    const SignalHistory& narrow_;
    const SignalHistory& wide_;
    DetailStream& detailStream_;
    const Baseband& front_;
    const SmearKernel& smear_;
    mutable ComplexFir mirrorBand_;  // the picture band, for the mirror made from the tone
    mutable PictureReplica replica_;
    // Scratch, kept from one scan to the next.
    mutable std::vector<std::complex<float>> mirror_, mirrored_;
    mutable std::vector<std::complex<double>> values_;  // the wide stream at a scan's boundaries
    mutable AngleBatch angles_;                         // of a scan's products and values
    mutable std::vector<float> smearRead_, smearHz_, smearShift_, smearJumps_, replicaHz_;
    mutable std::vector<double> replicaPhases_, replicaLeft_, replicaMoved_;  // by boundary
    mutable std::deque<std::pair<double, std::vector<double>>> inverses_;  // the smear's inverse by step
    const SignalHistory* source_ = &wide_;
    bool withDetail_ = false;  // the narrow stream read with the detail stream's detail
    bool longLag_ = false;
    double noise_ = 0;        // noise power in the source stream
    double detailNoise_ = 0;  // ... and in the detail stream, where it adds detail
    // The detail stream as made last.
    mutable const SignalHistory* detail_ = nullptr;
    double snrDb_ = 99;
};

}  // namespace kt9
