#include "Decoder.h"

#include "Baseband.h"
#include "Encoder.h"
#include "LineClock.h"
#include "SignalHistory.h"
#include "SyncFinder.h"
#include "VisDetector.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace kt9 {

namespace {

constexpr double kKeepSeconds = 8;      // audio kept: a few lines of the longest mode and a VIS
constexpr int kSyncsForNarrowSearch = 8; // syncs found before the search narrows around the fit
constexpr int kLockPulses = 4;          // sync pulses in a row that lock without a VIS
constexpr double kFirstWindowMs = 12;   // where sync 0 may lie around its place after the VIS
constexpr double kFlushMs = 20;         // silence that pushes the last audio through the filters
constexpr double kMarginMs = 3;         // audio needed past a stretch before it is read
constexpr int kLinesForTiming = 4;      // lines that decide between a mode's timings
constexpr double kBoundarySideMs = 1.0; // the tone this long on either side of a scan boundary
constexpr double kVariantMargin = 1.5;  // a variant's boundaries must jump this much more
constexpr double kVariantLeastSnrDb = 10; // SNR in the band below which no variant is taken
constexpr double kLongLagBelowDb = 25;  // below this SNR in the band, picture samples are read
                                        // with the long-lag products and smoothed

// How much of the neighbouring signal each picture sample averages over, by the
// signal-to-noise ratio in the band: none when clean, more in noise (up to 3 ms).
double SmoothingMs(double snrDb) {
    return std::clamp(0.2 * (kLongLagBelowDb - snrDb), 0.0, 3.0);
}

}  // namespace

struct Decoder::Impl {
    explicit Impl(double rate)
        : front(rate), history(front.Rate(), front.NoiseLag()), vis(history), syncs(history) {}

    struct Picture {
        const AirMode* mode;
        double mistuningHz;
        LineClock clock;
        double firstWindow;   // search window until the first syncs are found, samples
        const AirMode* timing = mode;   // the line as this sender times it (mode or its variant)
        int nextSync = 0;     // next sync to look for
        int missed = 0;       // syncs not found since the last one found
        int nextLine = 0;     // next line to deliver
    };

    Baseband front;
    SignalHistory history;
    VisDetector vis;
    SyncFinder syncs;
    const AirMode* current = &AirModes().front();
    bool anyVis = false;
    bool onlyCurrentVis = false;
    bool finished = false;
    std::optional<Picture> picture;
    int lastSyncsFound = 0;
    std::deque<DecoderEvent> events;
    std::vector<std::complex<float>> scratch;

    double MsToSamples(double ms) const { return history.Samples(ms); }
    double Scale() const { return picture->clock.Period() / picture->clock.Nominal(); }
    double LineStart(int line) const {
        return picture->clock.SyncAt(line) - MsToSamples(SyncStartMs(*picture->timing)) * Scale();
    }
    double LineEnd(int line) const { return LineStart(line) + MsToSamples(picture->mode->lineMs) * Scale(); }

    void Process();
    void StartPicture(const AirMode& mode, bool viaVis, double mistuning, double firstSync, double window);
    void Advance(double usableEnd, bool final);
    void EndPicture();
    double SyncWindow() const;
    double BoundaryJumps(const AirMode& timing, int lines) const;
    void ChooseTiming(int lines);
    ProtocolLine ReadLine(int line) const;
    void Trim();
};

void Decoder::Impl::StartPicture(const AirMode& mode, bool viaVis, double mistuning, double firstSync,
                                 double window) {
    if (mode.programMode) current = &mode;   // sync lock stays with the program's modes
    picture.emplace(Picture{&mode, mistuning, LineClock(MsToSamples(mode.lineMs), firstSync), window});
    events.push_back({DecoderEvent::PictureStart, &mode, viaVis, mistuning, 0, {}});
}

void Decoder::Impl::EndPicture() {
    lastSyncsFound = picture->clock.Found();
    events.push_back({DecoderEvent::PictureEnd, picture->mode, false, picture->mistuningHz, picture->nextLine, {}});
    const double end = picture->nextLine > 0 ? LineEnd(picture->nextLine - 1) : static_cast<double>(history.End());
    picture.reset();
    syncs.SkipTo(end);
}

double Decoder::Impl::SyncWindow() const {
    const Picture& p = *picture;
    // Wide until enough syncs agree, so that false pulses early on cannot pull the
    // search away from the true ones; widening again while syncs go missing, so that
    // a fit gone slightly off finds its way back.
    const double line = MsToSamples(p.mode->lineMs);
    const double wide = std::max(p.firstWindow, 0.012 * line);
    if (p.clock.Found() < kSyncsForNarrowSearch) return wide;
    const double narrow = std::max({MsToSamples(1.5), 0.0025 * line, 4 * p.clock.Spread()});
    return std::min(wide, narrow * (1 + 0.5 * p.missed));
}

double Decoder::Impl::BoundaryJumps(const AirMode& timing, int lines) const {
    // Where one scan ends and the next begins, the tone jumps from the right edge of
    // one colour to the left edge of the next; inside a scan it runs on smoothly.
    const double side = MsToSamples(kBoundarySideMs) * Scale();
    double sum = 0;
    for (int line = 0; line < lines; ++line) {
        const double start = LineStart(line);
        const Powers powers = history.PowersOver(start, LineEnd(line));
        const std::span<const LineStep> steps = StepsOfLine(timing, line);
        for (std::size_t i = 1; i < steps.size(); ++i) {
            if (steps[i].kind != LineStep::Scan || steps[i - 1].kind != LineStep::Scan) continue;
            const double b = start + MsToSamples(ScanStartMs(timing, steps[i].plane)) * Scale();
            sum += std::abs(history.OffsetHz(b, b + side, powers.noise, true) -
                            history.OffsetHz(b - side, b, powers.noise, true));
        }
    }
    return sum;
}

void Decoder::Impl::ChooseTiming(int lines) {
    // Some senders split the scans of this mode differently: the split whose scan
    // boundaries show the tone jumping is the one on air. In strong noise the jumps
    // cannot be told from the noise, and the usual split stays.
    const AirMode* variant = ReceiveVariant(*picture->mode);
    if (!variant || lines <= 0) return;
    if (history.PowersOver(LineStart(0), LineEnd(lines - 1)).SnrDb() < kVariantLeastSnrDb) return;
    if (BoundaryJumps(*variant, lines) > kVariantMargin * BoundaryJumps(*picture->mode, lines)) picture->timing = variant;
}

ProtocolLine Decoder::Impl::ReadLine(int line) const {
    const AirMode& mode = *picture->timing;
    const double scale = Scale();
    const double start = LineStart(line);
    const double length = MsToSamples(mode.lineMs) * scale;
    const Powers powers = history.PowersOver(start, start + length);
    const double snr = powers.SnrDb();
    const double smooth = MsToSamples(SmoothingMs(snr)) * scale;
    const bool longLag = snr < kLongLagBelowDb;
    const int n = mode.samplesPerColour;
    // The program's modes hand out even values, as the byte protocol carries them.
    const int keep = mode.programMode ? 0xFE : 0xFF;
    ProtocolLine out(static_cast<std::size_t>(DecodedLineBytes(mode)), 128);
    for (const LineStep& s : StepsOfLine(mode, line)) {
        if (s.kind != LineStep::Scan) continue;
        const int plane = s.plane;
        const double step = MsToSamples(ScanMs(mode, plane)) * scale / n;
        const double scan = start + MsToSamples(ScanStartMs(mode, plane)) * scale;
        const double scanEnd = scan + n * step;
        for (int i = 0; i < n; ++i) {
            const double centre = scan + (i + 0.5) * step;
            const double half = std::max(0.5 * step, smooth);
            const double a = std::max(scan, centre - half), b = std::min(scanEnd, centre + half);
            const double hz = kCentreHz + history.OffsetHz(a, b, powers.noise, longLag) - picture->mistuningHz;
            const double v = std::clamp((hz - kBlackHz) * 255.0 / (kWhiteHz - kBlackHz), 0.0, 255.0);
            out[plane * n + i] = static_cast<std::uint8_t>(static_cast<int>(std::nearbyint(v)) & keep);
        }
    }
    return out;
}

void Decoder::Impl::Advance(double usableEnd, bool final) {
    Picture& p = *picture;
    const int lines = p.mode->lines;
    const double syncMs = SyncMs(*p.mode);
    const double reach = MsToSamples(SyncFinder::LookAheadMs(syncMs));
    for (;;) {
        bool progress = false;
        if (p.nextSync < lines) {
            const double guess = p.clock.SyncAt(p.nextSync);
            const double window = SyncWindow();
            if (guess + window + reach <= usableEnd) {
                if (auto at = syncs.Measure(guess, window, syncMs, GapBeforeSyncMs(*p.mode), p.mistuningHz)) {
                    p.clock.Add(p.nextSync, *at);
                    p.missed = 0;
                } else {
                    ++p.missed;
                }
                ++p.nextSync;
                progress = true;
            } else if (final) {
                ++p.nextSync;   // no audio there: the fit runs on
                progress = true;
            }
        }
        if (p.nextLine < lines) {
            const int lead = p.clock.Found() >= 3 ? 2 : 4;   // syncs wanted past the line
            const bool timed = p.nextSync >= std::min(lines, p.nextLine + lead);
            // At the end of the input a line may end with the audio.
            const double margin = final ? 0 : MsToSamples(kMarginMs);
            if (timed && LineEnd(p.nextLine) + margin <= usableEnd + 1) {
                if (p.nextLine == 0) {
                    int heard = 1;   // lines whose audio is all there, to judge the timing by
                    while (heard < kLinesForTiming && LineEnd(heard) + margin <= usableEnd + 1) ++heard;
                    ChooseTiming(heard);
                }
                events.push_back({DecoderEvent::Line, p.mode, false, p.mistuningHz, p.nextLine, ReadLine(p.nextLine)});
                ++p.nextLine;
                progress = true;
            } else if (timed && final && p.nextSync >= lines) {
                break;   // the audio ended inside this line
            }
        }
        if (p.nextLine >= lines || !progress) break;
    }
    if (p.nextLine >= lines || final) EndPicture();
}

void Decoder::Impl::Process() {
    for (;;) {
        const auto hit = vis.Scan(anyVis ? nullptr : current, !onlyCurrentVis);
        if (picture) {
            if (hit) Advance(hit->end - MsToSamples(910), true);
            else Advance(static_cast<double>(history.End()), finished);
        }
        if (hit && !hit->mode) {
            events.push_back({DecoderEvent::UnknownVis, nullptr, true, hit->mistuningHz, hit->code, {}});
            continue;
        }
        if (hit) {
            const AirMode& mode = *hit->mode;
            // Senders differ on the extra first sync: sync 0 is looked for with and
            // without it, and line 0 is timed from the syncs, never from the VIS.
            const double guess = hit->end + MsToSamples(mode.firstSyncMs / 2 + SyncStartMs(mode));
            const double window = MsToSamples(kFirstWindowMs + mode.firstSyncMs / 2);
            StartPicture(mode, true, hit->mistuningHz, guess, window);
            // A sync right after the stop bit has no leading edge of its own.
            if (mode.firstSyncMs == 0 && SyncStartMs(mode) == 0) picture->nextSync = 1;
            continue;
        }
        if (!picture && !finished) {
            const AirMode& mode = *current;
            const double period = MsToSamples(mode.lineMs);
            if (auto chain = syncs.ScanForLock(SyncMs(mode), GapBeforeSyncMs(mode), period, kLockPulses)) {
                const double mistuning = syncs.MistuningOf(*chain, SyncMs(mode));
                // The first line's sync may have merged with a stop bit before it.
                const double before = chain->front() - (*chain)[1] + chain->front();
                if (syncs.HoldsSyncTone(before, SyncMs(mode), mistuning)) chain->insert(chain->begin(), before);
                StartPicture(mode, false, mistuning, chain->front(), 0);
                const int found = static_cast<int>(chain->size());
                for (int k = 0; k < found; ++k) picture->clock.Add(k, (*chain)[k]);
                picture->nextSync = found;
                continue;
            }
        }
        break;
    }
    Trim();
}

void Decoder::Impl::Trim() {
    const auto keep = static_cast<std::int64_t>(kKeepSeconds * history.Rate());
    if (history.End() - history.Begin() < 2 * keep) return;
    double from = static_cast<double>(history.End() - keep);
    if (picture) from = std::min(from, LineStart(picture->nextLine) - MsToSamples(100));
    history.Forget(static_cast<std::int64_t>(from));
}

Decoder::Decoder(double sampleRate) : impl_(std::make_unique<Impl>(sampleRate)) {}
Decoder::~Decoder() = default;

void Decoder::SetCurrentMode(const AirMode& mode) {
    if (impl_->current == &mode) return;
    if (impl_->picture && impl_->picture->mode != &mode) impl_->EndPicture();
    impl_->current = &mode;
    impl_->syncs.SkipTo(static_cast<double>(impl_->history.End()));
}

void Decoder::SetAnyVis(bool on) { impl_->anyVis = on; }
void Decoder::SetOnlyCurrentVis(bool on) { impl_->onlyCurrentVis = on; }

void Decoder::SetFilter(bool on) {
    impl_->front.SetNarrow(on);
    impl_->history.SetNoiseLag(impl_->front.NoiseLag());
}

void Decoder::Push(const float* samples, std::size_t count) {
    if (impl_->finished) return;
    impl_->scratch.clear();
    impl_->front.Push(samples, count, impl_->scratch);
    impl_->history.Append(impl_->scratch.data(), impl_->scratch.size());
    impl_->Process();
}

void Decoder::Finish() {
    if (impl_->finished) return;
    // Flush what the front end's filters still hold.
    const std::vector<float> tail(static_cast<std::size_t>(kFlushMs / 1000 * SampleRate()), 0.0f);
    Push(tail.data(), tail.size());
    impl_->finished = true;
    impl_->Process();
}

std::optional<DecoderEvent> Decoder::Poll() {
    if (impl_->events.empty()) return std::nullopt;
    DecoderEvent e = std::move(impl_->events.front());
    impl_->events.pop_front();
    return e;
}

void Decoder::Reset() {
    Impl& d = *impl_;
    d.front.Reset();
    d.history.Clear();
    d.vis.SkipTo(0);
    d.syncs.SkipTo(0);
    d.picture.reset();
    d.events.clear();
    d.finished = false;
    d.lastSyncsFound = 0;
}

double Decoder::SampleRate() const { return impl_->front.InputRate(); }

int Decoder::SyncsFound() const {
    return impl_->picture ? impl_->picture->clock.Found() : impl_->lastSyncsFound;
}

}  // namespace kt9
