#include "modem/Decoder.h"

#include "modem/AirLines.h"
#include "modem/PictureCallSign.h"

namespace kt9 {

namespace {

struct Attempt {
    std::optional<DecodedPicture> picture;
    bool viaVis = false;
    int syncs = 0;
    std::size_t startAt = 0;  // input samples taken when the picture started
    std::size_t endAt = 0;    // and when it ended
};

constexpr std::size_t kChunk = 1 << 14;

using Progress = std::function<void(double)>;

// Collects the pictures of one run as they come.
struct Collector {
    Attempt current;
    std::vector<ProtocolLine> grid;
    const AirMode* mode = nullptr;

    void Start(const DecoderEvent& e, std::size_t taken)
    {
        current = {};
        current.viaVis = e.viaVis;
        current.startAt = taken;
        mode = e.mode;
        grid.assign(static_cast<std::size_t>(e.mode->lines), {});
    }
    // The picture that just ended.
    Attempt End(int lines, int syncs, std::size_t taken)
    {
        current.syncs = syncs;
        current.endAt = taken;
        if (mode && lines > 0)
            current.picture =
                DecodedPicture{mode, LinesToPicture(grid, *mode), lines, std::move(grid), current.viaVis, {}};
        mode = nullptr;
        return std::move(current);
    }
};

// `before` and `share`: the part of the whole job this run stands for.
// `forced`: the user named the mode, so no VIS of another one counts. With
// `untilVis` the run goes on past a picture found by its syncs: a VIS heard after a
// sync-lock guess shows that guess to have been something else, and its picture wins.
Attempt Run(const std::vector<float>& samples, double rate, const AirMode* mode, bool forced, bool untilVis,
    const Progress& progress, double before, double share)
{
    Decoder decoder(rate);
    if (mode)
        decoder.SetCurrentMode(*mode);
    else
        decoder.SetAnyVis(true);
    decoder.SetOnlyCurrentVis(forced);
    Attempt first;
    Collector collector;
    bool done = false;
    std::size_t taken = 0;
    auto drain = [&] {
        while (auto e = decoder.Poll()) {
            if (done)
                continue;
            switch (e->kind) {
            case DecoderEvent::PictureStart:
                collector.Start(*e, taken);
                break;
            case DecoderEvent::Line:
                if (collector.mode)
                    collector.grid[e->lineIndex] = std::move(e->samples);
                break;
            case DecoderEvent::PictureEnd: {
                Attempt ended = collector.End(e->lineIndex, decoder.SyncsFound(), taken);
                if (!ended.picture)
                    break;
                if (ended.viaVis || !first.picture)
                    first = std::move(ended);
                done = first.viaVis || !untilVis;
                break;
            }
            case DecoderEvent::UnknownVis:
                break;
            }
        }
    };
    for (std::size_t i = 0; i < samples.size() && !done; i += kChunk) {
        taken = std::min(i + kChunk, samples.size());
        decoder.Push(samples.data() + i, taken - i);
        drain();
        if (progress)
            progress(before + share * static_cast<double>(i) / static_cast<double>(samples.size()));
    }
    if (!done) {
        decoder.Finish();
        drain();
    }
    return first;
}

Attempt BestAttempt(
    const std::vector<float>& samples, double sampleRate, const AirMode* forced, const Progress& progress)
{
    if (forced)
        return Run(samples, sampleRate, forced, true, true, progress, 0, 1);
    const double modes = static_cast<double>(AirModes().size());
    Attempt byVis = Run(samples, sampleRate, nullptr, false, true, progress, 0, 1 / (modes + 1));
    if (byVis.picture && byVis.viaVis)
        return byVis;
    // No VIS anywhere: the mode whose syncs lock best.
    Attempt best;
    double done = 1 / (modes + 1);
    for (const AirMode& mode : AirModes()) {
        Attempt a = Run(samples, sampleRate, &mode, true, false, progress, done, 1 / (modes + 1));
        done += 1 / (modes + 1);
        if (a.picture && a.syncs > best.syncs)
            best = std::move(a);
    }
    return best;
}

// The call sign of the ID that follows the picture the attempt found.
std::string CallSignAfter(const std::vector<float>& samples, double sampleRate, const Attempt& attempt)
{
    PictureCallSign names(sampleRate);
    names.PictureStarted();
    std::size_t at = attempt.startAt;
    auto feed = [&](std::size_t until) {
        for (; at < until; at = std::min(at + kChunk, until))
            names.Push(samples.data() + at, std::min(kChunk, until - at));
    };
    feed(attempt.endAt);
    names.PictureEnded();
    while (names.Waiting() > 0 && at < samples.size())
        feed(std::min(at + kChunk, samples.size()));
    names.Finish();
    return names.Poll().value_or(std::string());
}

}  // namespace

std::optional<DecodedPicture> DecodeSamples(
    const std::vector<float>& samples, double sampleRate, const AirMode* forced, const Progress& progress)
{
    Attempt best = BestAttempt(samples, sampleRate, forced, progress);
    if (best.picture)
        best.picture->callSign = CallSignAfter(samples, sampleRate, best);
    return best.picture;
}

}  // namespace kt9
