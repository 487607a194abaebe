#include "Decoder.h"

#include "AirLines.h"

namespace kt9 {

namespace {

struct Attempt {
    std::optional<DecodedPicture> picture;
    bool viaVis = false;
    int syncs = 0;
};

using Progress = std::function<void(double)>;

// `done` and `share`: the part of the whole job this run stands for.
// `forced`: the user named the mode, so no VIS of another one counts.
Attempt Run(const std::vector<float>& samples, double rate, const AirMode* mode, bool forced, const Progress& progress,
            double before, double share) {
    Decoder decoder(rate);
    if (mode) decoder.SetCurrentMode(*mode);
    else decoder.SetAnyVis(true);
    decoder.SetOnlyCurrentVis(forced);
    Attempt result;
    std::vector<ProtocolLine> grid;
    const AirMode* pictureMode = nullptr;
    int lines = 0;
    bool done = false;
    auto drain = [&] {
        while (auto e = decoder.Poll()) {
            if (done) continue;
            switch (e->kind) {
            case DecoderEvent::PictureStart:
                pictureMode = e->mode;
                result.viaVis = e->viaVis;
                grid.assign(static_cast<std::size_t>(e->mode->lines), {});
                break;
            case DecoderEvent::Line:
                grid[e->lineIndex] = std::move(e->samples);
                break;
            case DecoderEvent::PictureEnd:
                lines = e->lineIndex;
                result.syncs = decoder.SyncsFound();
                done = true;
                break;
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
    if (pictureMode && lines > 0)
        result.picture =
            DecodedPicture{pictureMode, LinesToPicture(grid, *pictureMode), lines, std::move(grid), result.viaVis};
    return result;
}

}  // namespace

std::optional<DecodedPicture> DecodeSamples(const std::vector<float>& samples, double sampleRate,
                                            const AirMode* forced, const Progress& progress) {
    if (forced) return Run(samples, sampleRate, forced, true, progress, 0, 1).picture;
    const double modes = static_cast<double>(AirModes().size());
    Attempt byVis = Run(samples, sampleRate, nullptr, false, progress, 0, 1 / (modes + 1));
    if (byVis.picture && byVis.viaVis) return byVis.picture;
    // No VIS: the mode whose syncs lock best.
    Attempt best;
    double done = 1 / (modes + 1);
    for (const AirMode& mode : AirModes()) {
        Attempt a = Run(samples, sampleRate, &mode, true, progress, done, 1 / (modes + 1));
        done += 1 / (modes + 1);
        if (a.picture && a.syncs > best.syncs) best = std::move(a);
    }
    return best.picture;
}

}  // namespace kt9
