#include "modem/SyncFinder.h"

#include "modem/Baseband.h"
#include "modem/Encoder.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

constexpr double kSmoothMs = 1.0;          // frequency averaged over this for the syncness
constexpr double kNoiseMs = 64;            // noise measured over this around a pulse
constexpr double kTopHz = 1450;            // syncness 0 at and above ...
constexpr double kSpanHz = 200;            // ... and 1 at 200 Hz below
constexpr double kSharpMs = 0.25;          // frequency averaged over this for the edge
constexpr double kBeforeMs = 0.5;          // leading edge: the frequency this long before it ...
constexpr double kAfterMs = 0.5;           // ... against as long after it
constexpr double kLeastEdge = 0.35;        // least rise of syncness at a leading edge
constexpr double kSmoothBeforeMs = 1.0;    // the syncness this long before the edge
constexpr double kFineSnrDb = 12;          // below this SNR in the band the edge is placed coarsely
constexpr double kNearMs = 0.6;            // the frequency step is looked for this close around it
constexpr double kFullSync = 0.7;          // mean syncness of a pulse known to be there
constexpr double kLeastBody = 0.5;         // mean syncness over the pulse
constexpr double kPulseEndsBy = 1.25;      // a whole pulse has ended by this many times its length ...
constexpr double kAfterPulseMs = 1.0;      // ... and this long after that holds ...
constexpr double kNoSync = 0.25;           // ... no more mean syncness than this
constexpr double kPeriodTolerance = 0.01;  // pulses one line time apart, give or take this
constexpr std::size_t kPulsesKept = 64;    // pulses remembered while looking for a lock

}  // namespace

double SyncFinder::NoiseAround(double position) const
{
    // The lower of the two sides: where the signal starts or stops, the side with
    // silence in it would read the change of level as noise.
    const double half = history_.Samples(kNoiseMs / 2);
    return std::min(
        history_.PowersOver(position - half, position).noise, history_.PowersOver(position, position + half).noise);
}

double SyncFinder::Syncness(double position, double noise, double mistuningHz) const
{
    const double half = history_.Samples(kSmoothMs / 2);
    const double hz = kCentreHz + history_.OffsetHz(position - half, position + half, noise, true) - mistuningHz;
    return std::clamp((kTopHz - hz) / kSpanHz, 0.0, 1.0);
}

std::optional<double> SyncFinder::Measure(
    double guess, double window, double syncMs, double gapBeforeMs, double mistuningHz) const
{
    const SignalHistory& h = history_;
    auto samples = [&](double ms) { return std::max(2, static_cast<int>(std::lround(h.Samples(ms)))); };
    const int before = samples(kBeforeMs), after = samples(std::min(kAfterMs, 0.8 * syncMs));
    const int smoothBefore = samples(kSmoothBeforeMs);
    const int body = samples(0.8 * syncMs);
    const double first = std::floor(guess - window) - std::max(before, smoothBefore);
    const int count = static_cast<int>(2 * window) + std::max(before, smoothBefore) + body + 2;
    const double noise = NoiseAround(guess);
    // The syncness per position, as running sums.
    std::vector<double> sync(static_cast<std::size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i)
        sync[i + 1] = sync[i] + Syncness(first + i, noise, mistuningHz);
    auto mean = [](const std::vector<double>& v, int a, int b) { return (v[b] - v[a]) / (b - a); };

    // Found by the syncness: a pulse after something that is none. After a scan it is
    // placed by the frequency itself, close around that: the syncness would place
    // the edge by the level of the picture before it.
    const int lo = std::max(before, smoothBefore), hi = count - body - 1;
    int found = -1;
    double foundScore = 0;
    for (int p = lo; p <= hi; ++p) {
        const double inside = mean(sync, p, p + body);
        if (inside < kLeastBody)
            continue;
        const double score = inside - mean(sync, p - smoothBefore, p);
        if (found < 0 || score > foundScore)
            found = p, foundScore = score;
    }
    if (found < 0 || foundScore < kLeastEdge)
        return std::nullopt;
    // Where a gap leads into the sync, the syncness rises from the gap's known tone
    // and places the edge well. In strong noise the frequency over a fraction of a
    // millisecond says little, and the pulse as a whole places it better too.
    if (gapBeforeMs > 0 ||
        h.PowersOver(guess - h.Samples(kNoiseMs / 2), guess + h.Samples(kNoiseMs / 2)).SnrDb() < kFineSnrDb)
        return first + found - 0.5;
    // The frequency over a short stretch per position, as running sums (clipped to
    // the signal's range, so that noise clicks weigh little).
    const double sharp = h.Samples(kSharpMs / 2);
    std::vector<double> hz(sync.size(), 0);
    for (int i = 0; i < count; ++i) {
        const double f = kCentreHz + h.OffsetHz(first + i - sharp, first + i + sharp, noise) - mistuningHz;
        hz[i + 1] = hz[i] + std::clamp(f, kSyncHz - 50, kWhiteHz + 50);
    }
    const int near = samples(kNearMs);
    std::vector<double> step(static_cast<std::size_t>(count), 0);
    int best = found;
    for (int p = std::max(lo, found - near); p <= std::min(hi, found + near); ++p) {
        step[p] = mean(hz, p - before, p) - mean(hz, p, p + after);
        if (step[p] > step[best])
            best = p;
    }
    double at = best;
    if (best > std::max(lo, found - near) && best < std::min(hi, found + near)) {
        const double a = step[best - 1], b = step[best], c = step[best + 1];
        const double d = a - 2 * b + c;
        if (d < 0)
            at += std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
    }
    // The step sits between the last position before it and the first after it.
    return first + at - 0.5;
}

bool SyncFinder::HoldsSyncTone(double start, double syncMs, double mistuningHz) const
{
    if (start - history_.Samples(kNoiseMs) < static_cast<double>(history_.Begin()))
        return false;
    const double noise = NoiseAround(start);
    const int steps = 8;
    double sum = 0;
    for (int i = 0; i < steps; ++i)
        sum += Syncness(start + history_.Samples(syncMs * (0.1 + 0.8 * (i + 0.5) / steps)), noise, mistuningHz);
    return sum / steps >= kFullSync;
}

bool SyncFinder::HoldsWholePulse(double start, double syncMs, double mistuningHz) const
{
    if (!HoldsSyncTone(start, syncMs, mistuningHz))
        return false;
    const double after = start + history_.Samples(kPulseEndsBy * syncMs);
    if (after + history_.Samples(kAfterPulseMs) > static_cast<double>(history_.End()))
        return false;
    const double noise = NoiseAround(start);
    const int steps = 4;
    double sum = 0;
    for (int i = 0; i < steps; ++i)
        sum += Syncness(after + history_.Samples(kAfterPulseMs * (i + 0.5) / steps), noise, mistuningHz);
    return sum / steps < kNoSync;
}

double SyncFinder::LookAheadMs(double syncMs) { return std::max(syncMs, kNoiseMs / 2) + 1; }

void SyncFinder::SkipTo(double position)
{
    next_ = position;
    inPulse_ = false;
    pulses_.clear();
}

std::optional<std::vector<double>> SyncFinder::ScanForLock(
    double syncMs, double gapBeforeMs, double period, int least, int most)
{
    const SignalHistory& h = history_;
    const double width = h.Samples(syncMs);
    const double end = static_cast<double>(h.End()) - h.Samples(LookAheadMs(syncMs) + 1.5);
    next_ = std::max(next_, std::ceil(static_cast<double>(h.Begin()) + h.Samples(kSmoothMs)));
    while (next_ < end) {
        const double n = next_;
        next_ += 1;
        if (std::abs(n - noiseAt_) > h.Samples(kNoiseMs / 4)) {
            noise_ = NoiseAround(n);
            noiseAt_ = n;
        }
        const double s = Syncness(n, noise_, 0);
        if (!inPulse_) {
            if (s > 0.6)
                inPulse_ = true, pulseStart_ = n;
            continue;
        }
        if (s >= 0.4)
            continue;
        inPulse_ = false;
        const double w = n - pulseStart_;
        if (w < 0.6 * width || w > 1.6 * width)
            continue;
        const auto start = Measure(pulseStart_, h.Samples(1.5), syncMs, gapBeforeMs, 0);
        if (!start)
            continue;
        pulses_.push_back(*start);
        if (pulses_.size() > kPulsesKept)
            pulses_.erase(pulses_.begin());

        // A chain back from this pulse, each link one line time long.
        std::vector<double> chain{*start};
        for (std::size_t i = pulses_.size() - 1; i-- > 0 && static_cast<int>(chain.size()) < most;) {
            const double gap = chain.back() - pulses_[i];
            if (std::abs(gap - period) <= kPeriodTolerance * period)
                chain.push_back(pulses_[i]);
            else if (gap > (1 + kPeriodTolerance) * period)
                break;
        }
        if (static_cast<int>(chain.size()) >= least) {
            std::reverse(chain.begin(), chain.end());
            return chain;
        }
    }
    return std::nullopt;
}

double SyncFinder::MistuningOf(const std::vector<double>& starts, double syncMs) const
{
    if (starts.empty())
        return 0;
    std::vector<double> tones;
    for (double s : starts) {
        const double a = s + history_.Samples(0.2 * syncMs), b = s + history_.Samples(0.8 * syncMs);
        tones.push_back(kCentreHz + history_.OffsetHz(a, b, NoiseAround(s)) - kSyncHz);
    }
    std::nth_element(tones.begin(), tones.begin() + tones.size() / 2, tones.end());
    return tones[tones.size() / 2];
}

}  // namespace kt9
