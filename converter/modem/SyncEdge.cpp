#include "modem/SyncEdge.h"

#include "modem/Baseband.h"
#include "modem/Encoder.h"
#include "modem/SmearKernel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kt9 {

namespace {

constexpr double kClearMs = 0.15;       // the wide stream's smear around a change of tone
constexpr double kMostSideMs = 1.0;     // tone read this long at most on either side
constexpr double kEdgeLeastSnrDb = 20;  // below this the edge as found is kept
constexpr double kMostMoveMs = 0.3;     // an edge further from the one found is some other edge

// How far the jump at `far`, from the tone at `hz` read over [a, b) to the tone heard
// over [beyondA, beyondB), moves that tone's phase as read there: a short gap's far
// end lies within the pass band's smear of the stretch read, and the picture's tone
// beyond it, on average brighter or darker than the gap, would move the edge with it.
double FarJumpShift(const SignalHistory& wide, const SmearKernel& smear, double a, double b, double hz, double far,
    double beyondA, double beyondB)
{
    const auto from = static_cast<std::int64_t>(std::ceil(a));
    const auto to = static_cast<std::int64_t>(std::ceil(b));
    if (to <= from)
        return 0;
    double sum = 0;
    for (std::int64_t n = from; n < to; ++n)
        sum += smear.At(static_cast<double>(n) - far);
    if (sum == 0)
        return 0;
    // The tone beyond as heard is smeared by the same jump, which it takes in part.
    const double side = far > b ? 1 : -1;
    const double heard = 1 + side * (smear.At(beyondB - far) - smear.At(beyondA - far)) / (beyondB - beyondA);
    const double jump = 2 * std::numbers::pi * (wide.OffsetHz(beyondA, beyondB, 0) - hz) / wide.Rate() / heard;
    return side * jump * sum / static_cast<double>(to - from);
}

// The length of one picture sample of `step`, or the whole step where it is a tone.
double SampleMs(const AirMode& timing, const LineStep& step)
{
    return step.kind == LineStep::Scan ? ScanMs(timing, step.plane) / timing.samplesPerColour : step.ms;
}

}  // namespace

std::optional<double> RefineSyncEdge(const SignalHistory& wide, const SmearKernel& smear, const AirMode& timing,
    double leadingEdge, double mistuningHz, double scale)
{
    // The edge between two known tones: from the gap into the sync, or from the sync
    // into the gap after it.
    int syncStep = 0;
    while (syncStep < timing.stepCount && timing.steps[syncStep].kind != LineStep::Sync)
        ++syncStep;
    if (syncStep == timing.stepCount)
        return std::nullopt;
    const LineStep& sync = timing.steps[syncStep];
    auto stepAt = [&](int k) -> const LineStep& { return timing.steps[(k + timing.stepCount) % timing.stepCount]; };
    const LineStep& before = stepAt(syncStep - 1);
    const LineStep& after = stepAt(syncStep + 1);
    // The edge, the tones on either side and how long they last, and the steps beyond them.
    double edge, firstHz, firstMs, secondHz, secondMs;
    const LineStep *outer, *beyond;
    if (before.kind == LineStep::Gap) {
        edge = leadingEdge, firstHz = kBlackHz, firstMs = before.ms, secondHz = kSyncHz, secondMs = sync.ms;
        outer = &stepAt(syncStep - 2), beyond = &stepAt(syncStep + 1);
    } else if (after.kind == LineStep::Gap) {
        edge = leadingEdge + wide.Samples(sync.ms) * scale, firstHz = kSyncHz, firstMs = sync.ms, secondHz = kBlackHz,
        secondMs = after.ms;
        outer = &stepAt(syncStep - 1), beyond = &stepAt(syncStep + 2);
    } else {
        return std::nullopt;
    }
    const double span = wide.Samples(kMostSideMs + kClearMs);
    if (wide.PowersOver(edge - span, edge + span).SnrDb() < kEdgeLeastSnrDb)
        return std::nullopt;

    const double clear = wide.Samples(kClearMs);
    const double one = firstHz + mistuningHz - kCentreHz, two = secondHz + mistuningHz - kCentreHz;
    // The two tones read alike on either side: the edge's own smear then moves both
    // phases alike and leaves where they meet, where a longer stretch on one side
    // would take in more of it there than on the other (a short porch after a sync).
    const double side = wide.Samples(std::min({firstMs, secondMs, kMostSideMs + kClearMs}));
    const double a = edge - side + clear, b = edge + side - clear;
    const std::complex<double> p1 = wide.ToneSum(a, edge - clear, one, edge);
    const std::complex<double> p2 = wide.ToneSum(edge + clear, b, two, edge);
    if (std::abs(p1) == 0 || std::abs(p2) == 0)
        return std::nullopt;
    const double firstStart = edge - wide.Samples(firstMs) * scale, secondEnd = edge + wide.Samples(secondMs) * scale;
    const double outerSample = wide.Samples(SampleMs(timing, *outer)) * scale;
    const double beyondSample = wide.Samples(SampleMs(timing, *beyond)) * scale;
    const double phase1 = std::arg(p1) -
        FarJumpShift(wide, smear, a, edge - clear, one, firstStart, firstStart - outerSample, firstStart);
    const double phase2 = std::arg(p2) -
        FarJumpShift(wide, smear, edge + clear, b, two, secondEnd, secondEnd, secondEnd + beyondSample);
    // Phase at the edge as found: p1 on the first tone, p2 on the second. They meet
    // where arg p1 + w1 t = arg p2 + w2 t, once in every turn of the difference.
    const double w1 = 2 * std::numbers::pi * one / wide.Rate(), w2 = 2 * std::numbers::pi * two / wide.Rate();
    const double turn = 2 * std::numbers::pi / std::abs(w1 - w2);
    double t = (phase2 - phase1) / (w1 - w2);
    t -= turn * std::round(t / turn);
    if (std::abs(t) > wide.Samples(kMostMoveMs))
        return std::nullopt;
    return leadingEdge + t;
}

}  // namespace kt9
