#include "modem/ScanDemodulator.h"

#include "modem/Angle.h"
#include "modem/ComplexProduct.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>
#include <numbers>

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
// The detail stream is made over a line and this much beyond its ends (a path's delay
// moves the scans), and a scan wants it this many samples beyond its own ends.
constexpr double kDetailMarginMs = 5;
constexpr double kDetailAroundSamples = 3;
// The picture stream's smear of a jump is taken out as far as this from it: further,
// it moves the phase by a few microseconds' worth at most.
constexpr double kSmearReachMs = 0.4;
constexpr int kSmearPasses = 2;  // the jumps as read, then as read with the smear out
constexpr float kMirrorLeastJumpHz = 50;  // jumps whose mirror is taken out: a smaller one's is lost in the rounding
// Samples shorter than this are read on with the front end made anew (PictureReplica),
// the smear's inverse reaching this many boundaries either way, where the signal's
// size at the boundaries stays within this share of its mean.
constexpr double kReplicaBelowMs = 0.3;
constexpr int kReplicaInverseSpan = 8;
constexpr double kReplicaLeastSize = 0.5;
constexpr double kInverseStepShare = 0.01;  // the smear's inverse worked out anew for a step this much off
constexpr std::size_t kInversesKept = 4;
// The samples at a scan's ends are read again this many times by remaking the signal,
// each time taking this share of what is left.
constexpr int kRemakePasses = 2;  // more take a little more out at the syncs, and add some in long samples
constexpr double kRemakeGain = 0.5;
// The receive band's blur left in a row read with the picture stream's detail
// and smoothed: measured on pictures of random samples and two photographs at 20 dB.
constexpr double kReceiveSmearMs = 0.06;
// A steady tone beside a scan (a sync, a porch) is read from kToneClearMs past the
// jump to kToneMostMs, where it lasts long enough for kToneLeastMs of it.
constexpr double kToneClearMs = 0.15;
constexpr double kToneMostMs = 1.0;
constexpr double kToneLeastMs = 0.1;
constexpr double kToneMostOffHz = 40;  // ... and heard within this of its pitch (else it is some other tone)

// A correction `d` of a sample as far as it stands out of the noise `variance` it is
// read with: a clean signal takes all of it, noise none of its own.
template <typename T> T OutOfNoise(T d, T variance) { return d * d / (d * d + variance + T(1e-9)) * d; }

// A difference of phases within one turn either way.
double Wrapped(double radians) { return std::remainder(radians, 2 * std::numbers::pi); }

// Reads one stream's samples of a scan in turn. A sample's end is, mostly to the last
// bit, the next one's start: the running sum of products there is then looked up once.
class SampleReader {
public:
    SampleReader(const SignalHistory& source, double noise, bool longLag)
        : source_(source), noise_(noise), longLag_(longLag), scale_(source.HzPerRadian(longLag)),
          // Measured on white noise: the long-lag products' error is about three times what
          // independent noise samples would leave, as the narrow band's noise is correlated.
          spread_(scale_ * scale_ * (longLag ? 3.0 * source.Lag() : 1) * noise)
    {
    }

    // The products over [a, b), the noise's share taken out.
    std::complex<double> Products(double a, double b)
    {
        const std::complex<double> toA = ProductsTo(a);
        return source_.ProductsBetween(toA, ProductsTo(b), a, b, noise_, longLag_);
    }

    // The sample [a, b) from its products `p` and their angle; `phases`, in the wide
    // stream: the phase at a and at b.
    ScanSample Sample(double a, double b, std::complex<double> p, double angle, const double* phases) const
    {
        const double step = b - a;
        // The angle's error: the noise over the signal power, over the products summed.
        const double variance = spread_ / std::max(std::sqrt(std::norm(p)) * step, 1e-12);
        // The wide stream is read by its phase advance: exact where the sum of products
        // blurs, and its noise, at the ends, cancels between neighbours as they are smoothed.
        const double hz = phases ? source_.PhaseAdvance(a, b, phases[0], phases[1], angle) / step : angle;
        return {static_cast<float>(hz * scale_), static_cast<float>(std::min(variance, kMostVarianceHz2))};
    }

private:
    std::complex<double> ProductsTo(double x)
    {
        if (x != lastX_) {
            lastX_ = x;
            lastSum_ = source_.ProductsTo(x, longLag_);
        }
        return lastSum_;
    }

    const SignalHistory& source_;
    double noise_;
    bool longLag_;
    double scale_;
    double spread_;  // the noise's share of a sample's variance, over its products' size and length
    double lastX_ = std::numeric_limits<double>::quiet_NaN();
    std::complex<double> lastSum_;
};

}  // namespace

void ScanDemodulator::MeasureNoise(double a, double b)
{
    snrDb_ = narrow_.PowersOver(a, b).SnrDb();
    // By the wide stream's own measure: whatever else it lets in, beside the noise,
    // counts against it.
    const double wideSnrDb = wide_.PowersOver(a, b).SnrDb();
    source_ = wideSnrDb >= kWideAboveDb ? &wide_ : &narrow_;
    withDetail_ = source_ == &narrow_ && wideSnrDb >= kDetailAboveDb;
    longLag_ = snrDb_ < kLongLagBelowDb;
    noise_ = source_->SteadyNoise(a, b);
    if (withDetail_) {
        const double margin = wide_.Samples(kDetailMarginMs);
        detail_ = &detailStream_.Over(wide_, a - margin, b + margin);
        detailNoise_ = detail_->SteadyNoise(a, b);
    }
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
    return EdgeTone{hz, Angle(sum)};
}

ScanRow ScanDemodulator::Read(
    double t0, double t1, int count, const SteadyTone* before, const SteadyTone* after, DetailReadings* readings) const
{
    const double step = (t1 - t0) / count;
    if (source_ == &wide_)
        return ReadSharp(t0, step, count, before, after);
    ScanRow row(static_cast<std::size_t>(count));
    // The long-lag products of a sample reach half a lag beyond it on either side:
    // near the scan's ends they would take in the tone of the step beyond, so the
    // samples there take the short ones, noisier but weighed so.
    const double reach = longLag_ ? 0.5 * (source_->Lag() + 1) : 0;
    const bool detail = withDetail_ && step < wide_.Samples(kDetailBelowMs);
    // The detail stream as made for the line, or made anew where the scan lies beyond
    // it (or the syncs' edges have had it since).
    if (detail && (static_cast<double>(detail_->Begin()) > t0 - kDetailAroundSamples ||
                      static_cast<double>(detail_->End()) < t1 + kDetailAroundSamples))
        detail_ = &detailStream_.Over(wide_, t0, t1);
    if (readings) {
        readings->narrow.assign(detail ? row.size() : 0, ScanSample{});
        readings->wide.assign(detail ? row.size() : 0, ScanSample{});
    }
    // The angles of the products and the detail stream's phases at the samples'
    // boundaries, taken together: first the values, then their angles, then the samples.
    SampleReader narrow(narrow_, noise_, false), narrowLong(narrow_, noise_, true);
    SampleReader wide(detail ? *detail_ : wide_, detailNoise_, false);
    const auto n = static_cast<std::size_t>(count);
    const std::size_t wideAt = n, phasesAt = 2 * n;
    angles_.Resize(detail ? 3 * n + 1 : n);
    auto narrowOf = [&](double a, double b) -> SampleReader& {
        return longLag_ && a - reach >= t0 && b + reach <= t1 ? narrowLong : narrow;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double a = t0 + static_cast<double>(i) * step, b = a + step;
        angles_.Put(i, narrowOf(a, b).Products(a, b));
        if (detail)
            angles_.Put(wideAt + i, wide.Products(a, b));
    }
    if (detail)
        for (std::size_t k = 0; k <= n; ++k)
            angles_.Put(phasesAt + k, detail_->ValueOf(t0 + static_cast<double>(k) * step));
    angles_.Take();
    for (std::size_t i = 0; i < n; ++i) {
        const double a = t0 + static_cast<double>(i) * step, b = a + step;
        const ScanSample s = narrowOf(a, b).Sample(a, b, angles_.Value(i), angles_[i], nullptr);
        if (detail) {
            const ScanSample w =
                wide.Sample(a, b, angles_.Value(wideAt + i), angles_[wideAt + i], angles_.Angles() + phasesAt + i);
            row[i] = WithDetail(s, w);
            if (readings)
                readings->narrow[i] = s, readings->wide[i] = w;
        } else {
            row[i] = s;
        }
    }
    return row;
}

namespace {

// The signal's size at all of `values` within kReplicaLeastSize of its mean: the tones
// go on past both ends, as the stream made anew takes them to (not so at the end of a
// picture or in a deep fade).
bool Steady(const std::vector<std::complex<double>>& values)
{
    double mean = 0, least = std::numeric_limits<double>::infinity();
    for (const std::complex<double>& v : values) {
        mean += std::norm(v);
        least = std::min(least, std::norm(v));
    }
    mean /= static_cast<double>(values.size());
    return least >= kReplicaLeastSize * kReplicaLeastSize * mean;
}

// A jump of kMirrorLeastJumpHz or more between samples `begin` .. `end` of `row`:
// without one, the first-order models leave nothing worth the stream made anew.
bool HasJump(const ScanRow& row, int begin, int end)
{
    for (auto k = static_cast<std::size_t>(begin + 1); k < static_cast<std::size_t>(end); ++k)
        if (std::abs(row[k].hz - row[k - 1].hz) >= kMirrorLeastJumpHz)
            return true;
    return false;
}

}  // namespace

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
    // The products of the samples and the values at their boundaries, then all their
    // angles together.
    const auto n = static_cast<std::size_t>(total), valuesAt = n;
    SampleReader read(wide_, noise_, false);
    angles_.Resize(2 * n + 1);
    values_.resize(n + 1);
    for (std::size_t k = 0; k < n; ++k)
        angles_.Put(k, read.Products(from + static_cast<double>(k) * step, from + static_cast<double>(k + 1) * step));
    for (std::size_t k = 0; k <= n; ++k) {
        values_[k] = wide_.ValueOf(from + static_cast<double>(k) * step);
        angles_.Put(valuesAt + k, values_[k]);
    }
    angles_.Take();
    std::vector<double> phases(angles_.Angles() + valuesAt, angles_.Angles() + valuesAt + n + 1);
    const std::optional<EdgeTone> first = ToneAt(before, t0, -1), last = ToneAt(after, t0 + count * step, 1);
    const bool exactFirst = first && first->phase, exactLast = last && last->phase;
    if (exactFirst)
        phases[static_cast<std::size_t>(begin)] = *first->phase;
    if (exactLast)
        phases[static_cast<std::size_t>(end)] = *last->phase;
    ScanRow row(n);
    for (std::size_t k = 0; k < n; ++k)
        row[k] = read.Sample(from + static_cast<double>(k) * step, from + static_cast<double>(k + 1) * step,
            angles_.Value(k), angles_[k], &phases[k]);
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
    TakeOutMirror(row, from, step, phases[0], begin - toneBefore, end + toneAfter, exactFirst ? begin : -1,
        exactLast ? end : -1);
    // The linear smear leaves most at the ends, where a scan meets a sync or another
    // scan with the largest jumps: there the samples are read again by remaking the
    // signal. The first ones only where another scan lies before: beyond a porch lies
    // the raw sync, which the samples as read do not hold.
    const int window = 1 + static_cast<int>(std::ceil(reach / step));
    for (int pass = 0; pass < kRemakePasses; ++pass) {
        RefineByRemaking(row, from, step, std::max(begin, end - window), end - 1);
        if (!first)
            RefineByRemaking(row, from, step, begin, std::min(end, begin + window) - 1);
    }
    if (step < wide_.Samples(kReplicaBelowMs) && Steady(values_) && HasJump(row, begin, end))
        TakeOutFrontEnd(row, from, step, phases, begin - toneBefore, end + toneAfter, exactFirst ? begin : -1,
            exactLast ? end : -1);
    return ScanRow(row.begin() + begin, row.begin() + end);
}

const std::vector<double>& ScanDemodulator::Remade(
    const ScanRow& row, double from, double step, int a, int b, double phase0) const
{
    std::vector<float>& hz = replicaHz_;
    hz.resize(static_cast<std::size_t>(b - a));
    for (int k = a; k < b; ++k)
        hz[static_cast<std::size_t>(k - a)] = row[static_cast<std::size_t>(k)].hz;
    replica_.PhasesAt(from + a * step, step, hz, phase0, replicaPhases_);
    return replicaPhases_;
}

void ScanDemodulator::RefineByRemaking(ScanRow& row, double from, double step, int firstSample, int lastSample) const
{
    // The stream the samples as now read give, made anew as far as the front end
    // reaches around them, the tone run on from the phase read at the first boundary.
    const int total = static_cast<int>(row.size());
    const double radiansPerHz = 2 * std::numbers::pi / wide_.Rate(), hzPerRadian = wide_.HzPerRadian(false);
    const double frontReach = static_cast<double>(front_.PictureTaps().size()) / 2 +
        static_cast<double>(front_.DecimatorTaps().size()) / (2.0 * front_.Decimation());
    const int margin = 1 + static_cast<int>(std::ceil(frontReach / step));
    const int a = std::max(0, firstSample - margin), b = std::min(total, lastSample + 1 + margin);
    double phase0 = Angle(values_[static_cast<std::size_t>(firstSample)]);
    for (int k = a; k < firstSample; ++k)
        phase0 -= row[static_cast<std::size_t>(k)].hz * radiansPerHz * step;
    const std::vector<double>& remade = Remade(row, from, step, a, b, phase0);
    // How far the stream read at each boundary turns from the remade one: a sample's
    // error is the difference at its two boundaries. A sample's change counts as far
    // as it stands out of its noise (a clean signal: entirely); the step is damped, as
    // a sample at a jump moves the phase read less than its own turn.
    const auto off = [&](int k) {
        return Wrapped(Angle(values_[static_cast<std::size_t>(k)]) - remade[static_cast<std::size_t>(k - a)]);
    };
    for (int k = firstSample; k <= lastSample; ++k) {
        auto& sample = row[static_cast<std::size_t>(k)];
        const double d = kRemakeGain * (off(k + 1) - off(k)) / step * hzPerRadian;
        sample.hz += static_cast<float>(OutOfNoise(d, static_cast<double>(sample.variance)));
    }
}

namespace {

// e^(-ia) for the small turns of a tone from one sample to the next: the mirror it
// makes is a few thousandths of the signal, so a few millionths do.
std::complex<float> TurnBack(float a) { return Turn(-a); }

}  // namespace

void ScanDemodulator::TakeOutMirror(
    ScanRow& row, double from, double step, double phase0, int fixedBefore, int fixedFrom, int exactA, int exactB) const
{
    // The audio is real: beside the tone lies its mirror image, whose side bands at
    // every jump reach into the picture band below 0 Hz of the audio and move the
    // phase read there by how the two happen to lie. The tone's phase as now read
    // makes its mirror (the conjugate, turned by twice the mixing tone), which the
    // same pass band takes in as it took in the real one; its share of the phase at
    // each boundary is taken out. Only around the jumps large enough for it to matter:
    // elsewhere the mirror lies in the stop band.
    const int total = static_cast<int>(row.size());
    const double radiansPerHz = 2 * std::numbers::pi / wide_.Rate(), hzPerRadian = wide_.HzPerRadian(false);
    std::vector<double> boundary(static_cast<std::size_t>(total + 1));  // phases by the samples as read
    boundary[0] = phase0;
    for (int k = 0; k < total; ++k)
        boundary[static_cast<std::size_t>(k + 1)] =
            boundary[static_cast<std::size_t>(k)] + row[static_cast<std::size_t>(k)].hz * radiansPerHz * step;
    const int centre = static_cast<int>(front_.PictureTaps().size()) / 2;
    const int reach = static_cast<int>(std::ceil((centre + 2) / step));  // boundaries a jump's mirror reaches
    std::vector<char> near(static_cast<std::size_t>(total + 1), 0);
    for (int k = 1; k < total; ++k)
        if (const auto i = static_cast<std::size_t>(k); std::abs(row[i].hz - row[i - 1].hz) >= kMirrorLeastJumpHz)
            std::fill(near.begin() + std::max(1, k - reach), near.begin() + std::min(total - 1, k + reach) + 1, 1);
    std::vector<double> shift(static_cast<std::size_t>(total + 1), 0.0);
    for (int k = 1; k < total;) {
        if (!near[static_cast<std::size_t>(k)]) {
            ++k;
            continue;
        }
        int last = k;
        while (last + 1 < total && near[static_cast<std::size_t>(last + 1)])
            ++last;
        MirrorShifts(row, boundary, from, step, k, last, shift);
        k = last + 1;
    }
    if (exactA >= 0)
        shift[static_cast<std::size_t>(exactA)] = 0;
    if (exactB >= 0)
        shift[static_cast<std::size_t>(exactB)] = 0;
    for (int k = std::max(1, fixedBefore); k < std::min(total - 1, fixedFrom); ++k)
        row[static_cast<std::size_t>(k)].hz -= static_cast<float>(
            (shift[static_cast<std::size_t>(k + 1)] - shift[static_cast<std::size_t>(k)]) / step * hzPerRadian);
}

const std::vector<double>& ScanDemodulator::InverseFor(double step) const
{
    // The line clock moves the step a little from line to line, and the inverse hardly
    // changes with it; a mode's scans have one or two steps.
    for (const auto& [made, inverse] : inverses_)
        if (std::abs(step - made) <= kInverseStepShare * step)
            return inverse;
    if (inverses_.size() == kInversesKept)
        inverses_.pop_front();
    return inverses_.emplace_back(step, smear_.Inverse(step, kReplicaInverseSpan)).second;
}

void ScanDemodulator::TakeOutFrontEnd(ScanRow& row, double from, double step, const std::vector<double>& phases,
    int fixedBefore, int fixedFrom, int exactA, int exactB) const
{
    // Every boundary's phase moves by what still parts the stream heard from the one
    // made anew there, through the smear's inverse (the finest patterns come through
    // the pass band weakened: undone at once, rather than a share in each of several
    // passes), and the samples between follow. A sample's change counts as far as it
    // stands out of the noise (a clean signal: entirely). The whole scan is made anew,
    // not only around its large jumps: a gradient is smeared too, and where the
    // boundaries taken out ended, their ends would stand out as steps. The ends that are
    // a tone's stay, as do the outermost samples, whose outer boundary the stream made
    // anew reads without the tones beyond.
    const int total = static_cast<int>(row.size());
    const std::vector<double>& remade = Remade(row, from, step, 0, total, phases[0]);
    std::vector<double>& left = replicaLeft_;
    left.resize(row.size() + 1);
    for (int k = 0; k <= total; ++k) {
        const auto i = static_cast<std::size_t>(k);
        left[i] = k == exactA || k == exactB ? 0 : Wrapped(phases[i] - remade[i]);
    }
    const std::vector<double>& inverse = InverseFor(step);
    std::vector<double>& moved = replicaMoved_;
    moved.resize(row.size() + 1);
    for (int k = 0; k <= total; ++k) {
        double sum = 0;
        for (int d = std::max(-kReplicaInverseSpan, k - total), last = std::min(kReplicaInverseSpan, k); d <= last; ++d)
            sum += inverse[static_cast<std::size_t>(d + kReplicaInverseSpan)] * left[static_cast<std::size_t>(k - d)];
        moved[static_cast<std::size_t>(k)] = k == exactA || k == exactB ? 0 : sum;
    }
    const double hzPerStep = wide_.HzPerRadian(false) / step;
    for (int k = std::max(1, fixedBefore); k < std::min(total - 1, fixedFrom); ++k) {
        const auto i = static_cast<std::size_t>(k);
        const auto d = static_cast<float>((moved[i + 1] - moved[i]) * hzPerStep);
        row[i].hz += OutOfNoise(d, row[i].variance);
    }
}

void ScanDemodulator::MirrorShifts(const ScanRow& row, const std::vector<double>& boundary, double from, double step,
    int firstBoundary, int lastBoundary, std::vector<double>& shift) const
{
    const int total = static_cast<int>(row.size());
    const double radiansPerHz = 2 * std::numbers::pi / wide_.Rate();
    // The mirror at whole samples, as far as the filter reads around the boundaries.
    const int length = static_cast<int>(mirrorBand_.Length());
    const int centre = static_cast<int>(front_.PictureTaps().size()) / 2;
    const auto first = static_cast<std::int64_t>(std::floor(from + firstBoundary * step)) - 1;
    const auto outputs =
        static_cast<std::size_t>(std::floor(from + lastBoundary * step) + 3 - static_cast<double>(first));
    const std::int64_t start = first - (length - 1 - centre);
    const std::size_t reads = outputs + static_cast<std::size_t>(length) - 1;
    mirror_.resize(reads);
    mirrored_.resize(outputs);
    const auto turnOn = std::complex<float>(front_.MirrorTurn(1) * std::conj(front_.MirrorTurn(0)));
    constexpr std::size_t kExactEvery = 64;  // the turns run on, set exactly this often
    // The tone's phase at each whole sample, sample by sample: its turn from one to the
    // next is its own pitch's (one turn for all of a sample's stretch), or two pitches'
    // where a boundary lies between.
    const double at0 = static_cast<double>(start);
    int k = std::clamp(static_cast<int>(std::floor((at0 - from) / step)), 0, total - 1);
    double phase = boundary[static_cast<std::size_t>(k)] +
        (at0 - from - k * step) * row[static_cast<std::size_t>(k)].hz * radiansPerHz;
    double edge = k + 1 < total ? from + (k + 1) * step : std::numeric_limits<double>::infinity();
    auto steadyTurn = [&] {
        return Times(TurnBack(static_cast<float>(row[static_cast<std::size_t>(k)].hz * radiansPerHz)), turnOn);
    };
    std::complex<float> m, steady = steadyTurn();
    for (std::size_t i = 0; i < reads; ++i) {
        const double n = at0 + static_cast<double>(i);
        if (i > 0 && n <= edge) {
            phase += row[static_cast<std::size_t>(k)].hz * radiansPerHz;
            m = Times(m, steady);
        } else if (i > 0) {
            double advance = (edge - (n - 1)) * row[static_cast<std::size_t>(k)].hz;
            while (k + 1 < total && from + (k + 1) * step < n) {
                ++k;
                const double next = k + 1 < total ? std::min(n, from + (k + 1) * step) : n;
                advance += (next - std::max(n - 1, from + k * step)) * row[static_cast<std::size_t>(k)].hz;
            }
            edge = k + 1 < total ? from + (k + 1) * step : std::numeric_limits<double>::infinity();
            advance *= radiansPerHz;
            phase += advance;
            m = Times(Times(m, TurnBack(static_cast<float>(advance))), turnOn);
            steady = steadyTurn();
        }
        if (i % kExactEvery == 0)
            m = std::complex<float>(std::polar(1.0, -phase) * front_.MirrorTurn(n));
        mirror_[i] = m;
    }
    mirrorBand_.Filter(mirror_.data(), mirrored_.size(), mirrored_.data());
    for (int b = firstBoundary; b <= lastBoundary; ++b) {
        const std::complex<double> leak = CubicAt(mirrored_, first, from + b * step);
        const std::complex<double> z = values_[static_cast<std::size_t>(b)];
        if (const double size = std::sqrt(std::norm(z)); size > 0)
            shift[static_cast<std::size_t>(b)] = (leak * std::conj(z)).imag() / size;
    }
}

void ScanDemodulator::TakeOutSmear(
    ScanRow& row, double step, int fixedBefore, int fixedFrom, int exactA, int exactB) const
{
    // The pass band moves the phase read at each boundary by every jump of the tone
    // near it, each by its size times the smear at its distance (SmearKernel); the
    // jumps are taken from the samples as read, then again from the samples with the
    // smear out. A sample's correction counts as far as it stands out of the noise (a
    // clean signal: entirely). The phases at the ends that are a tone's are exact, and
    // the tone's samples stay.
    const int total = static_cast<int>(row.size());
    const int span = static_cast<int>(std::ceil(std::min(smear_.Reach(), wide_.Samples(kSmearReachMs)) / step));
    const auto radiansPerHz = static_cast<float>(2 * std::numbers::pi / wide_.Rate());
    const auto hzPerStep = static_cast<float>(wide_.HzPerRadian(false) / step);
    std::vector<float>& read = smearRead_;
    std::vector<float>& hz = smearHz_;
    std::vector<float>& shift = smearShift_;
    std::vector<float>& jumps = smearJumps_;
    read.resize(row.size());
    shift.assign(row.size() + 1, 0.0f);
    jumps.assign(row.size(), 0.0f);
    for (int k = 0; k < total; ++k)
        read[static_cast<std::size_t>(k)] = row[static_cast<std::size_t>(k)].hz;
    hz = read;
    const std::vector<float> taps = smear_.Along(step, span);
    for (int pass = 0; pass < kSmearPasses; ++pass) {
        for (int m = 1; m < total; ++m)
            jumps[static_cast<std::size_t>(m)] =
                (hz[static_cast<std::size_t>(m)] - hz[static_cast<std::size_t>(m - 1)]) * radiansPerHz;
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
            hz[static_cast<std::size_t>(k)] = read[static_cast<std::size_t>(k)] -
                (shift[static_cast<std::size_t>(k + 1)] - shift[static_cast<std::size_t>(k)]) * hzPerStep;
    }
    const float b = std::abs(taps[static_cast<std::size_t>(span)]) / static_cast<float>(step);
    for (int k = std::max(1, fixedBefore); k < std::min(total - 1, fixedFrom); ++k) {
        const auto i = static_cast<std::size_t>(k);
        const float d = read[i] - hz[i];
        const float noise = b * b * (row[i + 1].variance + 4 * row[i].variance + row[i - 1].variance);
        row[i].hz = read[i] - OutOfNoise(d, noise);
    }
}

void Unsmear(std::span<float> hz, const ScanRow& row, double share)
{
    // A pass band smooths the phase at each jump of the tone over a while, which moves
    // the phase at a sample's boundary by that time times the jump: each sample is
    // read with that time over its length of its neighbours' difference from it.
    std::vector<float> out(hz.size());
    for (std::size_t i = 1; i + 1 < hz.size(); ++i) {
        const double d = share * (hz[i + 1] - 2.0 * hz[i] + hz[i - 1]);
        const double noise = share * share * (row[i + 1].variance + 4.0 * row[i].variance + row[i - 1].variance);
        out[i] = static_cast<float>(hz[i] - OutOfNoise(d, noise));
    }
    for (std::size_t i = 1; i + 1 < hz.size(); ++i)
        hz[i] = out[i];
}

double ReceiveBandSmear(double sampleMs) { return kReceiveSmearMs / sampleMs; }

}  // namespace kt9
