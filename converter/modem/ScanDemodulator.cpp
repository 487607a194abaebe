#include "modem/ScanDemodulator.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

constexpr double kWideAboveDb = 19;                 // SNR in the wide stream above which it is read (white
                                                    // noise: 25 dB in the receive band)
constexpr double kLongLagBelowDb = 14;              // SNR in the receive band below which its long-lag products are
constexpr double kMostVarianceHz2 = 800.0 * 800.0;  // a sample that says nothing

}  // namespace

void ScanDemodulator::MeasureNoise(double a, double b)
{
    snrDb_ = narrow_.PowersOver(a, b).SnrDb();
    // By the wide stream's own measure: whatever else it lets in, beside the noise,
    // counts against it.
    source_ = wide_.PowersOver(a, b).SnrDb() >= kWideAboveDb ? &wide_ : &narrow_;
    longLag_ = snrDb_ < kLongLagBelowDb;
    noise_ = source_->SteadyNoise(a, b);
}

ScanRow ScanDemodulator::Read(double t0, double t1, int count) const
{
    ScanRow row(static_cast<std::size_t>(count));
    const double step = (t1 - t0) / count;
    // The long-lag products of a sample reach half a lag beyond it on either side:
    // near the scan's ends they would take in the tone of the step beyond, so the
    // samples there take the short ones, noisier but weighed so.
    const double reach = longLag_ ? 0.5 * (source_->Lag() + 1) : 0;
    for (int i = 0; i < count; ++i) {
        const double a = t0 + i * step, b = a + step;
        const bool longLag = longLag_ && a - reach >= t0 && b + reach <= t1;
        const double scale = source_->HzPerRadian(longLag);
        // Measured on white noise: the long-lag products' error is about three times what
        // independent noise samples would leave, as the narrow band's noise is correlated.
        const double lag = longLag ? 3.0 * source_->Lag() : 1;
        const std::complex<double> p = source_->CentredProducts(a, b, noise_, longLag);
        // The angle's error: the noise over the signal power, over the products summed.
        const double variance = scale * scale * lag * noise_ / std::max(std::abs(p) * step, 1e-12);
        row[i] = {static_cast<float>(std::arg(p) * scale), static_cast<float>(std::min(variance, kMostVarianceHz2))};
    }
    return row;
}

}  // namespace kt9
