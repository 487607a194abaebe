#include "modem/SyncEdge.h"

#include "modem/Baseband.h"
#include "modem/Encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kt9 {

namespace {

constexpr double kClearMs = 0.15;       // the wide stream's smear around a change of tone
constexpr double kMostSideMs = 1.0;     // tone read this long at most on either side
constexpr double kEdgeLeastSnrDb = 20;  // below this the edge as found is kept
constexpr double kMostMoveMs = 0.3;     // an edge further from the one found is some other edge

}  // namespace

std::optional<double> RefineSyncEdge(
    const SignalHistory& wide, const AirMode& timing, double leadingEdge, double mistuningHz, double scale)
{
    // The edge between two known tones: from the gap into the sync, or from the sync
    // into the gap after it.
    int syncStep = 0;
    while (syncStep < timing.stepCount && timing.steps[syncStep].kind != LineStep::Sync)
        ++syncStep;
    if (syncStep == timing.stepCount)
        return std::nullopt;
    const LineStep& sync = timing.steps[syncStep];
    const LineStep& before = timing.steps[(syncStep + timing.stepCount - 1) % timing.stepCount];
    const LineStep& after = timing.steps[(syncStep + 1) % timing.stepCount];
    double edge, firstHz, firstMs, secondHz, secondMs;
    if (before.kind == LineStep::Gap) {
        edge = leadingEdge, firstHz = kBlackHz, firstMs = before.ms, secondHz = kSyncHz, secondMs = sync.ms;
    } else if (after.kind == LineStep::Gap) {
        edge = leadingEdge + wide.Samples(sync.ms) * scale, firstHz = kSyncHz, firstMs = sync.ms, secondHz = kBlackHz,
        secondMs = after.ms;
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
    // Phase at the edge as found: p1 on the first tone, p2 on the second. They meet
    // where arg p1 + w1 t = arg p2 + w2 t, once in every turn of the difference.
    const double w1 = 2 * std::numbers::pi * one / wide.Rate(), w2 = 2 * std::numbers::pi * two / wide.Rate();
    const double turn = 2 * std::numbers::pi / std::abs(w1 - w2);
    double t = (std::arg(p2) - std::arg(p1)) / (w1 - w2);
    t -= turn * std::round(t / turn);
    if (std::abs(t) > wide.Samples(kMostMoveMs))
        return std::nullopt;
    return leadingEdge + t;
}

}  // namespace kt9
