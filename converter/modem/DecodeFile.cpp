#include "modem/Decoder.h"

#include "modem/AirLines.h"

namespace kt9 {

namespace {

struct Attempt {
    std::optional<DecodedPicture> picture;
    bool viaVis = false;
    int syncs = 0;
};

using Progress = std::function<void(double)>;

// Collects the pictures of one run as they come.
struct Collector {
    Attempt current;
    std::vector<ProtocolLine> grid;
    const AirMode* mode = nullptr;

    void Start(const DecoderEvent& e) {
        current = {};
        current.viaVis = e.viaVis;
        mode = e.mode;
        grid.assign(static_cast<std::size_t>(e.mode->lines), {});
    }
    // The picture that just ended.
    Attempt End(int lines, int syncs) {
        current.syncs = syncs;
        if (mode && lines > 0)
            current.picture = DecodedPicture{mode, LinesToPicture(grid, *mode), lines, std::move(grid), current.viaVis};
        mode = nullptr;
        return std::move(current);
    }
};

// `before` and `share`: the part of the whole job this run stands for.
// `forced`: the user named the mode, so no VIS of another one counts. With
// `untilVis` the run goes on past a picture found by its syncs: a VIS heard after a
// sync-lock guess shows that guess to have been something else, and its picture wins.
Attempt Run(const std::vector<float>& samples, double rate, const AirMode* mode, bool forced, bool untilVis,
            const Progress& progress, double before, double share) {
    Decoder decoder(rate);
    if (mode) decoder.SetCurrentMode(*mode);
    else decoder.SetAnyVis(true);
    decoder.SetOnlyCurrentVis(forced);
    Attempt first;
    Collector collector;
    bool done = false;
    auto drain = [&] {
        while (auto e = decoder.Poll()) {
            if (done) continue;
            switch (e->kind) {
            case DecoderEvent::PictureStart:
                collector.Start(*e);
                break;
            case DecoderEvent::Line:
                if (collector.mode) collector.grid[e->lineIndex] = std::move(e->samples);
                break;
            case DecoderEvent::PictureEnd: {
                Attempt ended = collector.End(e->lineIndex, decoder.SyncsFound());
                if (!ended.picture) break;
                if (ended.viaVis || !first.picture) first = std::move(ended);
                done = first.viaVis || !untilVis;
                break;
            }
            case DecoderEvent::UnknownVis:
                break;
            }
        }
    };
    constexpr std::size_t kChunk = 1 << 14;
    for (std::size_t i = 0; i < samples.size() && !done; i += kChunk) {
        decoder.Push(samples.data() + i, std::min(kChunk, samples.size() - i));
        drain();
        if (progress) progress(before + share * static_cast<double>(i) / static_cast<double>(samples.size()));
    }
    if (!done) {
        decoder.Finish();
        drain();
    }
    return first;
}

}  // namespace

std::optional<DecodedPicture> DecodeSamples(const std::vector<float>& samples, double sampleRate,
                                            const AirMode* forced, const Progress& progress) {
    if (forced) return Run(samples, sampleRate, forced, true, true, progress, 0, 1).picture;
    const double modes = static_cast<double>(AirModes().size());
    Attempt byVis = Run(samples, sampleRate, nullptr, false, true, progress, 0, 1 / (modes + 1));
    if (byVis.picture && byVis.viaVis) return byVis.picture;
    // No VIS anywhere: the mode whose syncs lock best.
    Attempt best;
    double done = 1 / (modes + 1);
    for (const AirMode& mode : AirModes()) {
        Attempt a = Run(samples, sampleRate, &mode, true, false, progress, done, 1 / (modes + 1));
        done += 1 / (modes + 1);
        if (a.picture && a.syncs > best.syncs) best = std::move(a);
    }
    return best.picture;
}

}  // namespace kt9
