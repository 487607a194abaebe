#include "modem/HeaderTiming.h"

#include <algorithm>

namespace kt9 {

namespace {

constexpr int kLinesOfLongest = 3;     // the check spans this many lines of the longest mode
constexpr double kWindowMs = 12;       // where a sync may lie around its place by the line time
constexpr double kClockShare = 0.006;  // ... and further by the sender's clock, per line
constexpr double kLeastShare = 0.75;   // another mode must find this share of its syncs ...
constexpr double kMargin = 0.5;        // ... and this much more than the announced one

double SpanMs(const VisHit& hit)
{
    double longest = hit.mode->lineMs;
    for (const AirMode* m : hit.alternatives)
        longest = std::max(longest, m->lineMs);
    return kLinesOfLongest * longest;
}

// The share of the syncs the mode's timing puts within the span that are there.
double SyncsBorneOut(const SyncFinder& syncs, const SignalHistory& history, const VisHit& hit, const AirMode& mode)
{
    const double line = history.Samples(mode.lineMs), syncMs = SyncMs(mode);
    const double reach = history.Samples(SyncFinder::LookAheadMs(syncMs));
    const double spanEnd = hit.end + history.Samples(SpanMs(hit));
    // Sync 0 is looked for with and without the extra first sync, as a picture starts.
    double last = hit.end + history.Samples(mode.firstSyncMs / 2 + SyncStartMs(mode));
    double window = history.Samples(kWindowMs + mode.firstSyncMs / 2);
    int expected = 0, found = 0, linesOn = 0;
    for (double guess = last; guess < spanEnd && guess + window + reach <= static_cast<double>(history.End());) {
        ++expected;
        ++linesOn;
        if (const auto at = syncs.Measure(guess, window, syncMs, GapBeforeSyncMs(mode), hit.mistuningHz)) {
            ++found;
            last = *at;
            linesOn = 0;
        }
        guess = last + (linesOn + 1) * line;
        window = history.Samples(kWindowMs) + kClockShare * (linesOn + 1) * line;
    }
    return expected > 0 ? static_cast<double>(found) / expected : 0;
}

}  // namespace

double HeaderTimingEnd(const SignalHistory& history, const VisHit& hit)
{
    return hit.end + history.Samples(SpanMs(hit) + 2 * kWindowMs + 100);
}

const AirMode& ModeByLineTiming(const SyncFinder& syncs, const SignalHistory& history, const VisHit& hit)
{
    const double announced = SyncsBorneOut(syncs, history, hit, *hit.mode);
    const AirMode* best = hit.mode;
    double bestShare = announced;
    for (const AirMode* m : hit.alternatives) {
        const double share = SyncsBorneOut(syncs, history, hit, *m);
        if (share > bestShare)
            best = m, bestShare = share;
    }
    return bestShare >= kLeastShare && bestShare >= announced + kMargin ? *best : *hit.mode;
}

}  // namespace kt9
