#pragma once
// Reads the picture samples of a scan from the signal: each sample's mean frequency
// over exactly its own share of the scan, as the fitted line clock places it, with
// the error the noise there leaves in it. Where the signal is strong the wide picture
// stream keeps every sample's detail; in some noise the narrow receive band keeps the
// noise down and the wide stream adds the edges that stand out of its noise; in more
// noise the receive band alone, and in strong noise its long-lag products.

#include "modem/SignalHistory.h"

#include <vector>

namespace kt9 {

// One picture sample as read.
struct ScanSample {
    float hz;        // mean frequency from the band centre
    float variance;  // expected squared error of hz from the noise, in Hz squared
};
using ScanRow = std::vector<ScanSample>;

class ScanDemodulator {
public:
    ScanDemodulator(const SignalHistory& narrow, const SignalHistory& wide) : narrow_(narrow), wide_(wide) {}

    // Measures the noise over [a, b) (a line or so) and chooses the reading for the
    // scans in it.
    void MeasureNoise(double a, double b);
    // The SNR in the receive band over the stretch measured last.
    double SnrDb() const { return snrDb_; }

    // The `count` samples of the scan [t0, t1).
    ScanRow Read(double t0, double t1, int count) const;

private:
    const SignalHistory& narrow_;
    const SignalHistory& wide_;
    ScanSample ReadFrom(const SignalHistory& source, double noise, bool longLag, double a, double b) const;
    static ScanSample WithDetail(const ScanSample& narrow, const ScanSample& wide);

    bool wideAlone_ = true;  // the wide stream alone
    bool readWide_ = true;   // the narrow one with the wide one's detail
    bool longLag_ = false;
    double narrowNoise_ = 0;  // noise power in each stream
    double wideNoise_ = 0;
    double snrDb_ = 99;
};

}  // namespace kt9
