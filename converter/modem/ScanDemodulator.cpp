#include "modem/ScanDemodulator.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

constexpr double kWideAboveDb = 19;                 // SNR in the wide stream above which it is read (white
                                                    // noise: 25 dB in the receive band)
constexpr double kDetailAboveDb = 16;               // ... above which it still adds the detail the receive band
                                                    // blurs (below, its noise clicks)
constexpr double kDetailBelowMs = 0.8;              // ... in samples shorter than this (the receive band
                                                    // follows a step within about 0.6 ms: longer ones lose little)
constexpr double kDetailDeviations = 1.2;           // a difference of the streams within this many of its noise
                                                    // deviations is taken for noise
constexpr double kLongLagBelowDb = 14;              // SNR in the receive band below which its long-lag products are
constexpr double kMostVarianceHz2 = 800.0 * 800.0;  // a sample that says nothing
// How far the picture stream's pass band smears a jump of the tone, as a shift of the
// phase after it (the phase moves by this time times the jump): measured on pictures
// of random samples, alike in every mode and at every rate, as the band is set in Hz.
constexpr double kSmearMs = 0.022;
// ... and the receive band's blur left in a row read with the picture stream's detail
// and smoothed: measured on pictures of random samples and two photographs at 20 dB.
constexpr double kReceiveSmearMs = 0.06;
// A steady tone beside a scan (a sync, a porch) is read from kToneClearMs past the
// jump to kToneMostMs, where it lasts long enough for kToneLeastMs of it.
constexpr double kToneClearMs = 0.15;
constexpr double kToneMostMs = 1.0;
constexpr double kToneLeastMs = 0.1;
constexpr double kToneMostOffHz = 40;  // ... and heard within this of its pitch (else it is some other tone)

}  // namespace

void ScanDemodulator::MeasureNoise(double a, double b)
{
    snrDb_ = narrow_.PowersOver(a, b).SnrDb();
    // By the wide stream's own measure: whatever else it lets in, beside the noise,
    // counts against it.
    const double wideSnrDb = wide_.PowersOver(a, b).SnrDb();
    source_ = wideSnrDb >= kWideAboveDb ? &wide_ : &narrow_;
    detail_ = source_ == &narrow_ && wideSnrDb >= kDetailAboveDb;
    longLag_ = snrDb_ < kLongLagBelowDb;
    noise_ = source_->SteadyNoise(a, b);
    wideNoise_ = detail_ ? wide_.SteadyNoise(a, b) : 0;
}

ScanSample WithDetail(const ScanSample& narrow, const ScanSample& wide)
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

ScanSample ScanDemodulator::ReadSample(
    const SignalHistory& source, double noise, double a, double b, bool longLag, const double* phases) const
{
    const double step = b - a;
    const double scale = source.HzPerRadian(longLag);
    // Measured on white noise: the long-lag products' error is about three times what
    // independent noise samples would leave, as the narrow band's noise is correlated.
    const double lag = longLag ? 3.0 * source.Lag() : 1;
    const std::complex<double> p = source.CentredProducts(a, b, noise, longLag);
    // The angle's error: the noise over the signal power, over the products summed.
    const double variance = scale * scale * lag * noise / std::max(std::abs(p) * step, 1e-12);
    // The wide stream is read by its phase advance: exact where the sum of products
    // blurs, and its noise, at the ends, cancels between neighbours as they are smoothed.
    const double angle = phases ? wide_.PhaseAdvance(a, b, phases[0], phases[1], p) / step : std::arg(p);
    return {static_cast<float>(angle * scale), static_cast<float>(std::min(variance, kMostVarianceHz2))};
}

std::vector<double> ScanDemodulator::WidePhases(double t0, double step, int count) const
{
    std::vector<double> phases(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        phases[static_cast<std::size_t>(i)] = wide_.PhaseOf(t0 + i * step);
    return phases;
}

std::optional<double> ScanDemodulator::TonePhase(const SteadyTone* tone, double edge, double side) const
{
    // Read clear of the jump at the edge, where the pass band's smear and the mirror's
    // side bands do not reach; its phase run on to the edge.
    if (!tone)
        return std::nullopt;
    const double clear = wide_.Samples(kToneClearMs);
    // ... and clear of the jump at its far end, where that lies within reach.
    const double most = wide_.Samples(kToneMostMs);
    const double reach = tone->samples > most ? most : tone->samples - clear;
    if (reach - clear < wide_.Samples(kToneLeastMs))
        return std::nullopt;
    const double near = edge + side * clear, far = edge + side * reach;
    const double a = std::min(near, far), b = std::max(near, far);
    // Its pitch as heard: a sender's clock that runs fast or slow moves every tone by
    // its own share, which no one mistuning takes in; run on over a millisecond, a
    // few hertz off would turn the phase by as much as a short sample's detail.
    const double hz = wide_.OffsetHz(a, b, noise_);
    if (std::abs(hz - tone->offsetHz) > kToneMostOffHz)
        return std::nullopt;
    const std::complex<double> sum = wide_.ToneSum(a, b, hz, edge);
    if (std::abs(sum) == 0)
        return std::nullopt;
    return std::arg(sum);
}

ScanRow ScanDemodulator::Read(
    double t0, double t1, int count, const SteadyTone* before, const SteadyTone* after, DetailReadings* readings) const
{
    const double step = (t1 - t0) / count;
    if (source_ == &wide_) {
        // One sample's stretch beyond either end too: the tone there is what the
        // first and last samples are smeared with. Where a steady tone of known pitch
        // lies beyond an end, the phase at that end is the tone's, exact.
        std::vector<double> phases = WidePhases(t0 - step, step, count + 3);
        const std::optional<double> first = TonePhase(before, t0, -1), last = TonePhase(after, t1, 1);
        if (first)
            phases[1] = *first;
        if (last)
            phases[static_cast<std::size_t>(count + 1)] = *last;
        ScanRow wide(static_cast<std::size_t>(count + 2));
        for (int i = -1; i <= count; ++i)
            wide[static_cast<std::size_t>(i + 1)] = ReadSample(
                wide_, noise_, t0 + i * step, t0 + (i + 1) * step, false, &phases[static_cast<std::size_t>(i + 1)]);
        std::vector<float> hz(wide.size());
        for (std::size_t i = 0; i < wide.size(); ++i)
            hz[i] = wide[i].hz;
        Unsmear(hz, wide, wide_.Samples(kSmearMs) / step, first.has_value(), last.has_value());
        for (std::size_t i = 0; i < wide.size(); ++i)
            wide[i].hz = hz[i];
        return ScanRow(wide.begin() + 1, wide.end() - 1);
    }
    ScanRow row(static_cast<std::size_t>(count));
    // The long-lag products of a sample reach half a lag beyond it on either side:
    // near the scan's ends they would take in the tone of the step beyond, so the
    // samples there take the short ones, noisier but weighed so.
    const double reach = longLag_ ? 0.5 * (source_->Lag() + 1) : 0;
    const bool detail = detail_ && step < wide_.Samples(kDetailBelowMs);
    const std::vector<double> phases = detail ? WidePhases(t0, step, count + 1) : std::vector<double>();
    if (readings) {
        readings->narrow.assign(detail ? row.size() : 0, ScanSample{});
        readings->wide.assign(detail ? row.size() : 0, ScanSample{});
    }
    for (int i = 0; i < count; ++i) {
        const double a = t0 + i * step, b = a + step;
        const ScanSample narrow =
            ReadSample(narrow_, noise_, a, b, longLag_ && a - reach >= t0 && b + reach <= t1, nullptr);
        if (detail) {
            const ScanSample wide = ReadSample(wide_, wideNoise_, a, b, false, &phases[static_cast<std::size_t>(i)]);
            row[i] = WithDetail(narrow, wide);
            if (readings)
                readings->narrow[i] = narrow, readings->wide[i] = wide;
        } else {
            row[i] = narrow;
        }
    }
    return row;
}

void Unsmear(std::span<float> hz, const ScanRow& row, double share, bool exactStart, bool exactEnd)
{
    // A pass band smooths the phase at each jump of the tone over a while, which moves
    // the phase at a sample's boundary by that time times the jump: each sample is
    // read with that time over its length of its neighbours' difference from it.
    std::vector<float> out(hz.size());
    for (std::size_t i = 1; i + 1 < hz.size(); ++i) {
        const double left = exactStart && i == 1 ? 0 : hz[i] - hz[i - 1];
        const double right = exactEnd && i + 2 == hz.size() ? 0 : hz[i + 1] - hz[i];
        const double d = share * (right - left);
        const double noise = share * share * (row[i + 1].variance + 4.0 * row[i].variance + row[i - 1].variance);
        const double w = d * d / (d * d + noise + 1e-9);
        out[i] = static_cast<float>(hz[i] - w * d);
    }
    for (std::size_t i = 1; i + 1 < hz.size(); ++i)
        hz[i] = out[i];
}

double ReceiveBandSmear(double sampleMs) { return kReceiveSmearMs / sampleMs; }

}  // namespace kt9
