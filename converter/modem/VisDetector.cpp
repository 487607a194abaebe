#include "modem/VisDetector.h"

#include "modem/Baseband.h"
#include "modem/Encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace kt9 {

namespace {

constexpr double kBitMs = 30;
constexpr double kEdgeMs = 4;  // left out at both ends of every bit
constexpr double kLeaderMs = 300;
constexpr double kMaxMistuningHz = 250;
constexpr double kSyncToleranceHz = 150;   // start and stop bit against leader - 700 Hz
constexpr double kLeastSteadiness = 0.25;  // share of the leader's power in one steady tone
constexpr double kSyncOverBlack = 3;       // start and stop bits: sync tone energy against black
constexpr double kScorePerBitHz = 100;     // a bit with both tones alike scores like this deviation
constexpr double kStepMs = 2;              // coarse grid of candidates
constexpr double kFineStepMs = 0.125;      // fine grid around a coarse hit
constexpr double kHalfBitSteps = kBitMs / 2 / kStepMs;
constexpr double kNoiseEveryMs = 32;   // the noise around the header measured anew this often
constexpr double kWeakBitShare = 0.1;  // a bit whose stronger tone holds less of the usual is faded

}  // namespace

void VisDetector::NoiseNear(double startBit)
{
    if (std::abs(startBit - noiseAt_) >= history_.Samples(kNoiseEveryMs)) {
        noiseAt_ = startBit;
        noiseMeasured_ = false;
    }
}

double VisDetector::NoiseNow()
{
    const SignalHistory& h = history_;
    if (!noiseMeasured_) {
        const double from = noiseAt_ - h.Samples(kLeaderMs) + 2 * h.Samples(kEdgeMs);
        noise_ = h.SteadyNoise(from, noiseAt_ + 10 * h.Samples(kBitMs));
        noiseMeasured_ = true;
    }
    return noise_;
}

bool VisDetector::SyncBitsAboveCentre(double startBit) const
{
    // The noise's share is taken from the real part of the products alone: a bit read
    // at or above the centre without it (a positive angle) reads there with it too,
    // and the sync tone lies below the centre however far the sender is mistuned.
    static_assert(kSyncHz + kMaxMistuningHz + kSyncToleranceHz < kCentreHz);
    const SignalHistory& h = history_;
    const double bit = h.Samples(kBitMs), edge = h.Samples(kEdgeMs);
    auto above = [&](int k) { return h.OffsetHz(startBit + k * bit + edge, startBit + (k + 1) * bit - edge, 0, true) > 0; };
    return above(0) || above(9);
}

std::optional<VisDetector::Reading> VisDetector::Read(double startBit, bool coarse, double noise) const
{
    const SignalHistory& h = history_;
    const double bit = h.Samples(kBitMs), edge = h.Samples(kEdgeMs);
    const double leadA = startBit - h.Samples(kLeaderMs) + 2 * edge, leadB = startBit - edge;
    auto hz = [&](double a, double b) { return kCentreHz + h.OffsetHz(a, b, noise, true); };
    // The start and stop bits must be the sync tone over the whole bit and in the
    // middle of three pieces of it, each piece weighed alike: over the whole bit
    // the stronger part outweighs a faded one, and through fast fades a place half
    // a bit off, across the leader's edge, could pass.
    auto bitHz = [&](int k) { return hz(startBit + k * bit + edge, startBit + (k + 1) * bit - edge); };
    auto middlePieceHz = [&](int k) {
        const double a = startBit + k * bit + edge, piece = (bit - 2 * edge) / 3;
        std::array<double, 3> pieces{};
        for (int i = 0; i < 3; ++i)
            pieces[i] = hz(a + i * piece, a + (i + 1) * piece);
        std::sort(pieces.begin(), pieces.end());
        return pieces[1];
    };
    // The cheap tests first: most places fail the first of them.
    const double leader = hz(leadA, leadB);
    const double mistuning = leader - kLeaderHz;
    if (std::abs(mistuning) > kMaxMistuningHz)
        return std::nullopt;
    const double syncHz = kSyncHz + mistuning;
    auto isSync = [&](double tone) { return std::abs(tone - syncHz) <= kSyncToleranceHz; };
    const double start = bitHz(0);
    if (!isSync(start))
        return std::nullopt;
    const double stop = bitHz(9);
    if (!isSync(stop) || !isSync(middlePieceHz(0)) || !isSync(middlePieceHz(9)))
        return std::nullopt;
    double score = (start - syncHz) * (start - syncHz) + (stop - syncHz) * (stop - syncHz);
    if (coarse)
        return Reading{0, score, mistuning};

    // In strong noise frequencies wander; the tones must also hold the energy: the
    // leader a steady tone throughout, the start and stop bits the sync tone rather
    // than the black level a picture may show for as long.
    const double pieces = 8, piece = (leadB - leadA) / pieces;
    double steady = 0;
    for (int k = 0; k < pieces; ++k) {
        const double a = leadA + k * piece, b = a + piece;
        const Powers p = h.PowersOver(a, b);
        steady += h.ToneEnergy(a, b, leader - kCentreHz) / std::max(1e-30, (p.signal + p.noise) * piece * piece);
    }
    if (steady / pieces < kLeastSteadiness)
        return std::nullopt;
    for (int k : {0, 9}) {
        const double a = startBit + k * bit + edge, b = startBit + (k + 1) * bit - edge;
        // ... and more than either data tone: the one tone lies within the tolerance,
        // and a stop bit faded away must not pass on the parity bit beside it.
        const double sync = h.ToneEnergy(a, b, syncHz - kCentreHz);
        if (sync < kSyncOverBlack * h.ToneEnergy(a, b, kBlackHz + mistuning - kCentreHz) ||
            sync < h.ToneEnergy(a, b, kVisOneHz + mistuning - kCentreHz) ||
            sync < h.ToneEnergy(a, b, kVisZeroHz + mistuning - kCentreHz))
            return std::nullopt;
    }

    // Each data bit: whichever of its two tones holds more energy over the bit.
    int code = 0, ones = 0;
    std::array<double, 8> stronger{};
    for (int k = 0; k < 8; ++k) {
        const double a = startBit + (k + 1) * bit + edge, b = startBit + (k + 2) * bit - edge;
        const double one = h.ToneEnergy(a, b, kVisOneHz + mistuning - kCentreHz);
        const double zero = h.ToneEnergy(a, b, kVisZeroHz + mistuning - kCentreHz);
        const bool isOne = one > zero;
        stronger[k] = std::max(one, zero);
        // How much of each half of the bit lies on the other tone, each half weighed
        // alike: a bit read across its edge has one half on the other tone however
        // faded that half is.
        double against = 0;
        for (const double from : {a, 0.5 * (a + b)}) {
            const double to = from + 0.5 * (b - a);
            const double halfOne = h.ToneEnergy(from, to, kVisOneHz + mistuning - kCentreHz);
            const double halfZero = h.ToneEnergy(from, to, kVisZeroHz + mistuning - kCentreHz);
            against += 0.5 * (isOne ? halfZero : halfOne) / std::max(halfOne + halfZero, 1e-30);
        }
        score += kScorePerBitHz * kScorePerBitHz * against;
        ones += isOne;
        if (isOne && k < 7)
            code |= 1 << k;
    }
    if (ones % 2)
        return std::nullopt;  // even parity over data and parity bit
    // White noise keeps every bit's energy alike; a fade takes whole bits away.
    std::array<double, 8> sorted = stronger;
    std::nth_element(sorted.begin(), sorted.begin() + 4, sorted.end());
    unsigned weakBits = 0;
    for (int k = 0; k < 8; ++k)
        if (stronger[k] < kWeakBitShare * sorted[4])
            weakBits |= 1u << k;
    return Reading{code, score, mistuning, weakBits};
}

double VisDetector::StartEdge(double near) const
{
    // The bits are read away from their edges, so the reading places the header only
    // roughly; the step from the leader down to the start bit places it exactly.
    const SignalHistory& h = history_;
    const double side = h.Samples(kEdgeMs), reach = h.Samples(kEdgeMs + 1);
    const double noise = h.PowersOver(near - h.Samples(kLeaderMs), near).noise;
    double best = near, bestStep = -1e9;
    for (double x = near - reach; x <= near + reach; x += 1) {
        const double step = h.OffsetHz(x - side, x, noise) - h.OffsetHz(x, x + side, noise);
        if (step > bestStep)
            bestStep = step, best = x;
    }
    return best;
}

bool VisDetector::Counts(const AirMode& mode, const AirMode* only, bool receiveOnlyToo)
{
    return !only || &mode == only || (!mode.programMode && receiveOnlyToo);
}

std::vector<const AirMode*> VisDetector::SpelledByWeakBits(const Reading& reading)
{
    // The parity bit flips with an odd number of data bits; a code differing from the
    // reading in weak bits alone is as good a reading of the header.
    std::vector<const AirMode*> modes;
    for (const AirMode& m : AllAirModes()) {
        const unsigned data = static_cast<unsigned>(m.vis ^ reading.code) & 0x7F;
        const unsigned differ = data | (std::popcount(data) % 2 ? 0x80u : 0u);
        if (data != 0 && (differ & ~reading.weakBits) == 0)
            modes.push_back(&m);
    }
    return modes;
}

std::optional<VisHit> VisDetector::Scan(const AirMode* only, bool receiveOnlyToo)
{
    const SignalHistory& h = history_;
    const double span = h.Samples(10 * kBitMs);
    const double step = h.Samples(kStepMs);
    // How far the reading around a coarse candidate reaches on either side.
    const double reach = (std::ceil(kHalfBitSteps) + 1) * step;
    const double earliest = static_cast<double>(h.Begin()) + h.Samples(kLeaderMs) + reach;
    if (next_ < earliest)
        next_ = earliest;
    while (next_ + reach + span <= static_cast<double>(h.End())) {
        const double t = next_;
        next_ += step;
        NoiseNear(t);
        if (SyncBitsAboveCentre(t) || !Read(t, true, NoiseNow()))
            continue;
        // A coarse hit: read around it, half a bit either way on the coarse grid,
        // then on a finer grid around the best reading, and keep the best (the
        // leader's edge places the header exactly afterwards). Through fast fades a
        // place half a bit off may pass the coarse test first, its bits read across
        // their edges. A code some mode has beats one none has, whatever their
        // scores: such a place read off by part of a bit has a code at random. The
        // candidates read here are not looked at again.
        const double noise = NoiseNow();
        std::optional<Reading> best;
        double bestAt = t;
        auto better = [](const Reading& r, const Reading& than) {
            const bool known = FindAirModeByVis(r.code), thanKnown = FindAirModeByVis(than.code);
            return known != thanKnown ? known : r.score < than.score;
        };
        auto readAround = [&](double centre, double within, double by) {
            for (double x = centre - within; x <= centre + within; x += by) {
                auto r = Read(x, false, noise);
                if (r && (!best || better(*r, *best))) {
                    best = r;
                    bestAt = x;
                }
            }
        };
        readAround(t, std::ceil(kHalfBitSteps) * step, step);
        if (!best)
            continue;
        readAround(bestAt, step, h.Samples(kFineStepMs));
        next_ = t + reach;
        // A header that may as well announce a mode that counts goes to the line
        // timing, which may make it one that does not.
        const AirMode* mode = FindAirModeByVis(best->code);
        std::vector<const AirMode*> alternatives;
        if (mode)
            alternatives = SpelledByWeakBits(*best);
        auto counts = [&](const AirMode* m) { return Counts(*m, only, receiveOnlyToo); };
        if (mode && !counts(mode) && std::none_of(alternatives.begin(), alternatives.end(), counts))
            continue;
        const double startBit = StartEdge(bestAt);
        next_ = startBit + span;
        return VisHit{mode, best->code, startBit + span, best->mistuningHz, std::move(alternatives)};
    }
    return std::nullopt;
}

}  // namespace kt9
