#include "modem/ScanDemodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kt9 {

namespace {

constexpr double kWideAboveDb = 19;                 // SNR in the wide stream above which it is read (white
                                                    // noise: 25 dB in the receive band)
constexpr double kDetailAboveDb = 16;               // ... above which it still adds the detail the receive band
                                                    // blurs (below, its noise clicks)
constexpr double kDetailBelowMs = 0.8;              // ... in samples shorter than this (the receive band
                                                    // follows a step within about 0.6 ms: longer ones lose little)
constexpr double kDetailDeviations = 1.7;           // a difference of the streams within this many of its noise
                                                    // deviations is taken for noise
constexpr double kLongLagBelowDb = 14;              // SNR in the receive band below which its long-lag products are
constexpr double kMostVarianceHz2 = 800.0 * 800.0;  // a sample that says nothing
// The picture stream's smear of a jump is taken out as far as this from it: further,
// it moves the phase by a few microseconds' worth at most.
constexpr double kSmearReachMs = 0.4;
constexpr int kSmearPasses = 2;  // the jumps as read, then as read with the smear out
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
    // The wide stream is read where the signal is strong: there the phase advance is
    // exact where the sum of products blurs.
    const double angle = phases ? wide_.PhaseAdvance(a, b, phases[0], phases[1], p) / step : std::arg(p);
    return {static_cast<float>(angle * scale), static_cast<float>(std::min(variance, kMostVarianceHz2))};
}

std::optional<ScanDemodulator::EdgeTone> ScanDemodulator::ToneAt(const SteadyTone* tone, double edge, double side) const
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
    // Its phase only where the jump at its far end lies beyond the smear's reach too:
    // a short porch's phase is the scan's and the sync's as much as its own.
    if (tone->samples - reach < wide_.Samples(kSmearReachMs))
        return EdgeTone{hz, std::nullopt};
    const std::complex<double> sum = wide_.ToneSum(a, b, hz, edge);
    if (std::abs(sum) == 0)
        return EdgeTone{hz, std::nullopt};
    return EdgeTone{hz, std::arg(sum)};
}

ScanRow ScanDemodulator::Read(double t0, double t1, int count, const SteadyTone* before, const SteadyTone* after) const
{
    const double step = (t1 - t0) / count;
    if (source_ == &wide_)
        return ReadSharp(t0, step, count, before, after);
    ScanRow row(static_cast<std::size_t>(count));
    // The long-lag products of a sample reach half a lag beyond it on either side:
    // near the scan's ends they would take in the tone of the step beyond, so the
    // samples there take the short ones, noisier but weighed so.
    const double reach = longLag_ ? 0.5 * (source_->Lag() + 1) : 0;
    const bool detail = detail_ && step < wide_.Samples(kDetailBelowMs);
    for (int i = 0; i < count; ++i) {
        const double a = t0 + i * step, b = a + step;
        const ScanSample narrow =
            ReadSample(narrow_, noise_, a, b, longLag_ && a - reach >= t0 && b + reach <= t1, nullptr);
        row[i] = detail ? WithDetail(narrow, ReadSample(wide_, wideNoise_, a, b, false, nullptr)) : narrow;
    }
    return row;
}

ScanRow ScanDemodulator::ReadSharp(
    double t0, double step, int count, const SteadyTone* before, const SteadyTone* after) const
{
    // Samples beyond either end too, as far as their jumps smear into the scan: the
    // tone there is what the first and last samples are smeared with. Where a steady
    // tone of known pitch lies beyond an end, the samples in it are the tone, and
    // where it lasts long enough the phase at that end is the tone's, exact.
    const double reach = std::min(smear_.Reach(), wide_.Samples(kSmearReachMs));
    const int extra = 1 + static_cast<int>(std::ceil(reach / step));
    const int total = count + 2 * extra, begin = extra, end = extra + count;
    const double from = t0 - extra * step;
    std::vector<double> phases(static_cast<std::size_t>(total + 1));
    for (int k = 0; k <= total; ++k)
        phases[static_cast<std::size_t>(k)] = wide_.PhaseOf(from + k * step);
    const std::optional<EdgeTone> first = ToneAt(before, t0, -1), last = ToneAt(after, t0 + count * step, 1);
    const bool exactFirst = first && first->phase, exactLast = last && last->phase;
    if (exactFirst)
        phases[static_cast<std::size_t>(begin)] = *first->phase;
    if (exactLast)
        phases[static_cast<std::size_t>(end)] = *last->phase;
    ScanRow row(static_cast<std::size_t>(total));
    for (int k = 0; k < total; ++k)
        row[static_cast<std::size_t>(k)] = ReadSample(
            wide_, noise_, from + k * step, from + (k + 1) * step, false, &phases[static_cast<std::size_t>(k)]);
    // The samples wholly inside a tone beyond an end, which keep its pitch.
    int toneBefore = 0, toneAfter = 0;
    if (first) {
        toneBefore = std::min(extra, static_cast<int>(before->samples / step));
        for (int k = begin - toneBefore; k < begin; ++k)
            row[static_cast<std::size_t>(k)].hz = static_cast<float>(first->hz);
    }
    if (last) {
        toneAfter = std::min(extra, static_cast<int>(after->samples / step));
        for (int k = end; k < end + toneAfter; ++k)
            row[static_cast<std::size_t>(k)].hz = static_cast<float>(last->hz);
    }
    TakeOutSmear(row, step, begin - toneBefore, end + toneAfter, exactFirst ? begin : -1, exactLast ? end : -1);
    return ScanRow(row.begin() + begin, row.begin() + end);
}

void ScanDemodulator::TakeOutSmear(ScanRow& row, double step, int fixedBefore, int fixedFrom, int exactA, int exactB) const
{
    // The pass band moves the phase read at each boundary by every jump of the tone
    // near it, each by its size times the smear at its distance (SmearKernel); the
    // jumps are taken from the samples as read, then again from the samples with the
    // smear out. A sample's correction counts as far as it stands out of the noise (a
    // clean signal: entirely). The phases at the ends that are a tone's are exact, and
    // the tone's samples stay.
    const int total = static_cast<int>(row.size());
    const int span = static_cast<int>(std::ceil(std::min(smear_.Reach(), wide_.Samples(kSmearReachMs)) / step));
    const double rate = wide_.Rate(), radiansPerHz = 2 * std::numbers::pi / rate;
    const double hzPerRadian = wide_.HzPerRadian(false);
    std::vector<float> read(row.size()), shift(row.size() + 1);
    for (int k = 0; k < total; ++k)
        read[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(k)].hz;
    std::vector<float> hz = read;
    const std::vector<float> taps = smear_.Along(step, span);
    std::vector<float> jumps(row.size());
    for (int pass = 0; pass < kSmearPasses; ++pass) {
        for (int m = 1; m < total; ++m)
            jumps[static_cast<std::size_t>(m)] =
                static_cast<float>((hz[static_cast<std::size_t>(m)] - hz[static_cast<std::size_t>(m - 1)]) * radiansPerHz);
        for (int k = 1; k < total; ++k) {
            float s = 0;
            for (int m = std::max(1, k - span), last = std::min(total - 1, k + span); m <= last; ++m)
                s += jumps[static_cast<std::size_t>(m)] * taps[static_cast<std::size_t>(k - m + span)];
            shift[static_cast<std::size_t>(k)] = s;
        }
        if (exactA >= 0)
            shift[static_cast<std::size_t>(exactA)] = 0;
        if (exactB >= 0)
            shift[static_cast<std::size_t>(exactB)] = 0;
        for (int k = std::max(0, fixedBefore); k < std::min(total, fixedFrom); ++k)
            hz[static_cast<std::size_t>(k)] = static_cast<float>(read[static_cast<std::size_t>(k)] -
                (shift[static_cast<std::size_t>(k + 1)] - shift[static_cast<std::size_t>(k)]) / step * hzPerRadian);
    }
    for (int k = std::max(1, fixedBefore); k < std::min(total - 1, fixedFrom); ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double d = read[i] - hz[i];
        const double b = std::abs(taps[static_cast<std::size_t>(span)]) / step;
        const double noise = b * b * (row[i + 1].variance + 4.0 * row[i].variance + row[i - 1].variance);
        const double w = d * d / (d * d + noise + 1e-9);
        row[i].hz = static_cast<float>(read[i] - w * d);
    }
}

}  // namespace kt9
