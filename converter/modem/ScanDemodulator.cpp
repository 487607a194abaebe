#include "modem/ScanDemodulator.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

constexpr double kWideAloneAboveDb = 19;            // SNR in the wide stream above which it alone is read (white
                                                    // noise: 25 dB in the receive band)
constexpr double kWideAboveDb = 12;                 // ... above which it still adds the detail the receive band blurs
                                                    // (below, its noise clicks)
constexpr double kLongLagBelowDb = 14;              // SNR in the receive band below which its long-lag products are
constexpr double kDetailDeviations = 1.7;           // a difference of the streams within this many of its noise
                                                    // deviations is taken for noise
constexpr double kMostVarianceHz2 = 800.0 * 800.0;  // a sample that says nothing

}  // namespace

void ScanDemodulator::MeasureNoise(double a, double b)
{
    snrDb_ = narrow_.PowersOver(a, b).SnrDb();
    // By the wide stream's own measure: whatever else it lets in, beside the noise,
    // counts against it.
    const double wideSnrDb = wide_.PowersOver(a, b).SnrDb();
    readWide_ = wideSnrDb >= kWideAboveDb;
    wideAlone_ = wideSnrDb >= kWideAloneAboveDb;
    longLag_ = snrDb_ < kLongLagBelowDb;
    narrowNoise_ = narrow_.SteadyNoise(a, b);
    wideNoise_ = readWide_ ? wide_.SteadyNoise(a, b) : 0;
}

ScanSample ScanDemodulator::ReadFrom(const SignalHistory& source, double noise, bool longLag, double a, double b) const
{
    const double scale = source.HzPerRadian(longLag);
    // Measured on white noise: the long-lag products' error is about three times what
    // independent noise samples would leave, as the narrow band's noise is correlated.
    const double lag = longLag ? 3.0 * source.Lag() : 1;
    const std::complex<double> p = source.CentredProducts(a, b, noise, longLag);
    // The angle's error: the noise over the signal power, over the products summed.
    const double variance = scale * scale * lag * noise / std::max(std::abs(p) * (b - a), 1e-12);
    return {static_cast<float>(std::arg(p) * scale), static_cast<float>(std::min(variance, kMostVarianceHz2))};
}

ScanSample ScanDemodulator::WithDetail(const ScanSample& narrow, const ScanSample& wide)
{
    // The receive band blurs an edge over a few samples, where the wide stream keeps
    // it under more noise: the wide reading's difference counts as far as it stands
    // out of that noise (and not at all within it), so smooth stretches keep the
    // quiet reading and edges the sharp one. The narrow band's noise is part of the
    // wide one's, so the blend's error grows from the narrow to the wide one's.
    const double d = wide.hz - narrow.hz, wideVariance = std::max(wide.variance, narrow.variance);
    const double g = std::max(0.0, 1 - kDetailDeviations * kDetailDeviations * wideVariance / (d * d + 1e-9));
    return {static_cast<float>(narrow.hz + g * d),
        static_cast<float>(narrow.variance + g * g * (wideVariance - narrow.variance))};
}

ScanRow ScanDemodulator::Read(double t0, double t1, int count) const
{
    ScanRow row(static_cast<std::size_t>(count));
    const double step = (t1 - t0) / count;
    // The long-lag products of a sample reach half a lag beyond it on either side:
    // near the scan's ends they would take in the tone of the step beyond, so the
    // samples there take the short ones, noisier but weighed so.
    const double reach = longLag_ ? 0.5 * (narrow_.Lag() + 1) : 0;
    for (int i = 0; i < count; ++i) {
        const double a = t0 + i * step, b = a + step;
        if (wideAlone_) {
            row[i] = ReadFrom(wide_, wideNoise_, false, a, b);
            continue;
        }
        const bool longLag = longLag_ && a - reach >= t0 && b + reach <= t1;
        const ScanSample narrow = ReadFrom(narrow_, narrowNoise_, longLag, a, b);
        row[i] = readWide_ ? WithDetail(narrow, ReadFrom(wide_, wideNoise_, false, a, b)) : narrow;
    }
    return row;
}

}  // namespace kt9
