#include "modem/Decoder.h"

#include "modem/Baseband.h"
#include "modem/DetailStream.h"
#include "modem/Encoder.h"
#include "modem/HeaderTiming.h"
#include "modem/LineClock.h"
#include "modem/LockEvidence.h"
#include "modem/RowSmoother.h"
#include "modem/ScanDemodulator.h"
#include "modem/SignalHistory.h"
#include "modem/SyncEdge.h"
#include "modem/SyncFinder.h"
#include "modem/VisDetector.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace kt9 {

namespace {

constexpr double kKeepSeconds = 8;              // audio kept: a few lines of the longest mode and a VIS
constexpr int kForgetAfter = 3;                 // ... forgotten down to that once this many times as much is held
constexpr double kClicksBelowDb = 10;           // SNR in the receive band below which the FM noise clicks
constexpr int kSyncsForNarrowSearch = 8;        // syncs found before the search narrows around the fit
constexpr int kLockPulses = 4;                  // sync pulses in a row that lock without a VIS
constexpr int kLookBackMisses = 3;              // pulses missed in a row that end the look back before a lock
constexpr double kLookBackToleranceMs = 1;      // how far from its place by the line time, per line
constexpr double kLookBackLeastLevel = 2;       // power over a line against its noise: as much signal as noise
constexpr double kLookBackMarginMs = 70;        // audio a pulse needs before it to be measured
constexpr double kFirstWindowMs = 12;           // where sync 0 may lie around its place after the VIS
constexpr double kMostStartWindow = 0.25;       // ... at most, in lines, while no sync has been found
constexpr double kFlushMs = 20;                 // silence that pushes the last audio through the filters
constexpr double kMarginMs = 3;                 // audio needed past a stretch before it is read
constexpr int kLinesForTiming = 16;             // lines that decide between a mode's timings (the first
                                                // line waits for them)
constexpr double kBoundarySideMs = 1.0;         // the tone this long on either side of a scan boundary
constexpr double kVariantMargin = 1.5;          // a variant's boundaries must stand out this much more ...
constexpr double kVariantLeastSharpness = 1.6;  // ... and this much against the scans around them
constexpr double kVariantLeastSnrDb = 10;       // SNR in the band below which no variant is taken
constexpr double kMostPathDelayMs = 3;          // a sync further off the fit than a path's echo is not followed
constexpr double kSyncNoiseMsAt20Db = 0.6;      // how far noise moves a sync at most (measured), at 20 dB SNR
                                                // over the pulse; as the noise's amplitude at other SNRs
constexpr double kEchoAboveDb = 10;             // a sync's steady part this much cleaner than its line: an echo
                                                // garbles the line, not noise (white noise: 1 line in 100)
constexpr double kLongEchoAboveDb = 5;          // ... and its part after kShortEchoMs this much less steady still
constexpr double kShortEchoMs = 1;              // an echo this long throws no sample of a mode far off
constexpr double kEchoMemoryLines = 8;          // lines over which that evidence is weighed ...
constexpr double kEchoShare = 0.2;              // ... and the share of them that shows an echo for all
constexpr double kEchoStretchMs = kMostPathDelayMs / 2;  // how far to either side a long echo garbles a sample
// The tones around a sync its edge is read from: the gaps on either side and a sample
// beyond them.
constexpr double kSyncEdgeAroundMs = 10;

bool CarriesPlane(const AirMode& mode, int line, int plane)
{
    const std::span<const LineStep> steps = StepsOfLine(mode, line);
    return std::any_of(
        steps.begin(), steps.end(), [&](const LineStep& s) { return s.kind == LineStep::Scan && s.plane == plane; });
}

// A line's scans as read, by plane (empty where it has none); in a line read with the
// picture stream's detail, then the receive band's and the picture stream's readings
// joined in them, by plane.
using LineRows = std::vector<ScanRow>;
// Which of a line's rows of a plane.
enum class Reading { AsRead, ReceiveBand, PictureStream };

}  // namespace

struct Decoder::Impl {
    explicit Impl(double rate)
        : front(rate),
          history(front.Rate(), front.NoiseLag()),
          pictureHistory(front.Rate(), front.PictureNoiseLag()),
          detail(front),
          vis(history),
          syncs(history),
          scans(history, pictureHistory, detail, front),
          fullScalePower(FullScaleTonePower(rate, true))
    {
        // What is held before forgetting, and a picture's line or two beyond.
        const auto most = static_cast<std::size_t>((kForgetAfter * kKeepSeconds + 2) * history.Rate());
        history.Reserve(most);
        pictureHistory.Reserve(most);
    }

    // How the noise let a line be read.
    struct LineNoise {
        double snrDb;     // in the receive band
        bool withDetail;  // read in the receive band with the picture stream's detail
    };

    struct Picture {
        const AirMode* mode;
        double mistuningHz;
        LineClock clock;
        double firstWindow;             // search window until the first syncs are found, samples
        const AirMode* timing = mode;   // the line as this sender times it (mode or its variant)
        int nextSync = 0;               // next sync to look for
        int missed = 0;                 // syncs not found since the last one found
        std::optional<double> snrDb{};  // over the last line read
        int nextLine = 0;               // next line to read
        // Each line waits until kRowsAround more have been read, to be smoothed with
        // the lines on both sides of it. The lines read last, the newest last.
        std::deque<LineRows> recent = {};
        std::deque<LineNoise> recentNoise = {};
        double echoShare = 0;  // of the lines read lately, those that showed a long echo
        int delivered = 0;     // next line to deliver
    };

    Baseband front;
    SignalHistory history;
    SignalHistory pictureHistory;
    DetailStream detail;
    VisDetector vis;
    SyncFinder syncs;
    ScanDemodulator scans;
    double fullScalePower;  // of the band in use
    const AirMode* current = &AirModes().front();
    bool anyVis = false;
    bool filterOn = true;
    bool onlyCurrentVis = false;
    bool finished = false;
    std::optional<Picture> picture;
    std::optional<VisHit> doubtfulHeader;  // waits for the line timing after it
    int lastSyncsFound = 0;
    std::deque<DecoderEvent> events;
    std::vector<std::complex<float>> scratch, pictureScratch;

    double MsToSamples(double ms) const { return history.Samples(ms); }
    double Scale() const { return picture->clock.Period() / picture->clock.Nominal(); }
    double LineStart(int line) const
    {
        return picture->clock.SyncAt(line) - MsToSamples(SyncStartMs(*picture->timing)) * Scale();
    }
    double LineEnd(int line) const { return LineStart(line) + MsToSamples(picture->mode->lineMs) * Scale(); }

    void Process();
    struct EarlierSync {
        int linesBack;  // lines before the chain's first pulse
        double position;
    };
    std::vector<EarlierSync> SyncsBefore(const std::vector<double>& chain, const AirMode& mode, double mistuning) const;
    void StartPicture(const AirMode& mode, bool viaVis, double mistuning, double firstSync, double window);
    void StartAtHeader(const VisHit& hit, const AirMode& mode);
    void Advance(double usableEnd, bool final);
    void EndPicture();
    double SyncWindow() const;
    // The mean over the scan boundaries of `timing` of how sharply each stands out.
    double BoundarySharpness(const AirMode& timing, int lines) const;
    void ChooseTiming(int lines);
    // The steady tone of a step as heard (none for a scan).
    std::optional<SteadyTone> ToneOf(const LineStep& step) const;
    // How far the line at `at` arrives off the clock by the syncs around it;
    // `noise`: the noise power there.
    double PathDelay(double at, double noise) const;
    // Whether line `line`, once read, shows a long echo.
    bool EchoSeen(int line) const;
    LineRows ReadLine(int line);
    // The row of `plane` `d` rows below line `line` in the picture (d < 0: above) as
    // read, or the reading of it asked for, null where none is kept or that line does
    // not carry the plane.
    const ScanRow* RowNear(int line, int plane, int d, Reading reading = Reading::AsRead) const;
    void Deliver();
    void Trim();
};

void Decoder::Impl::StartPicture(const AirMode& mode, bool viaVis, double mistuning, double firstSync, double window)
{
    if (mode.programMode)
        current = &mode;  // sync lock stays with the program's modes
    picture.emplace(Picture{&mode, mistuning, LineClock(MsToSamples(mode.lineMs), firstSync), window});
    events.push_back({DecoderEvent::PictureStart, &mode, viaVis, mistuning, 0, {}});
}

std::vector<Decoder::Impl::EarlierSync> Decoder::Impl::SyncsBefore(
    const std::vector<double>& chain, const AirMode& mode, double mistuning) const
{
    // Back line by line from the chain by its own line time, as long as the pulses
    // go on (a few lost in a row to a fade allowed) and the audio is still held. A
    // pulse counts only where the line time puts it, only if it is whole and only
    // with signal after it: the VIS's low bits or noise before the picture must not
    // add lines to it.
    const double period = (chain.back() - chain.front()) / static_cast<double>(chain.size() - 1);
    const double window = 0.012 * period;
    const double reach = MsToSamples(kLookBackMarginMs);
    const int most = kLinesPerPicture - static_cast<int>(chain.size());
    std::vector<EarlierSync> found;
    double last = chain.front();
    int lastBack = 0;
    for (int back = 1; back - lastBack <= kLookBackMisses && back <= most; ++back) {
        const double guess = last - (back - lastBack) * period;
        if (guess - window - reach < static_cast<double>(history.Begin()))
            break;
        const auto at = syncs.Measure(guess, window, SyncMs(mode), GapBeforeSyncMs(mode), mistuning);
        if (!at || std::abs(*at - guess) > MsToSamples(kLookBackToleranceMs) * (back - lastBack) ||
            !syncs.HoldsWholePulse(*at, SyncMs(mode), mistuning))
            continue;
        // ... and a line of signal after it, not noise alone.
        const Powers line = history.PowersOver(*at, *at + period);
        if (line.signal + line.noise < kLookBackLeastLevel * history.SteadyNoise(*at, *at + period))
            continue;
        found.push_back({back, *at});
        last = *at;
        lastBack = back;
    }
    return found;
}

void Decoder::Impl::EndPicture()
{
    while (picture->delivered < picture->nextLine)
        Deliver();
    lastSyncsFound = picture->clock.Found();
    events.push_back({DecoderEvent::PictureEnd, picture->mode, false, picture->mistuningHz, picture->nextLine, {}});
    const double end = picture->nextLine > 0 ? LineEnd(picture->nextLine - 1) : static_cast<double>(history.End());
    picture.reset();
    syncs.SkipTo(end);
}

double Decoder::Impl::SyncWindow() const
{
    const Picture& p = *picture;
    // Wide until enough syncs agree, so that false pulses early on cannot pull the
    // search away from the true ones; widening again while syncs go missing, so that
    // a fit gone slightly off finds its way back.
    const double line = MsToSamples(p.mode->lineMs);
    const double wide = std::max(p.firstWindow, 0.012 * line);
    // While no sync at all has been found, the start itself may be off (a VIS whose
    // edges a fade moved): the search widens with each line missed.
    if (p.clock.Found() == 0)
        return std::min(wide * (1 + p.missed), kMostStartWindow * line);
    if (p.clock.Found() < kSyncsForNarrowSearch)
        return wide;
    const double narrow = std::max({MsToSamples(kMostPathDelayMs), 0.0025 * line, 4 * p.clock.Spread()});
    return std::min(wide, narrow * (1 + 0.5 * p.missed));
}

double Decoder::Impl::BoundarySharpness(const AirMode& timing, int lines) const
{
    // Where one scan ends and the next begins, the tone jumps from the right edge of
    // one colour to the left edge of the next, against how much it moves over the
    // same span a few milliseconds to either side, inside the scans: a texture moves
    // it everywhere, a scan boundary only where the sender put one, in every line.
    const double side = MsToSamples(kBoundarySideMs) * Scale();
    auto jump = [&](double b, double noise) {
        return std::abs(history.OffsetHz(b, b + side, noise, true) - history.OffsetHz(b - side, b, noise, true));
    };
    std::vector<double> at, around;
    for (int line = 0; line < lines; ++line) {
        const double start = LineStart(line);
        const double noise = history.PowersOver(start, LineEnd(line)).noise;
        const std::span<const LineStep> steps = StepsOfLine(timing, line);
        std::size_t boundary = 0;
        for (std::size_t i = 1; i < steps.size(); ++i) {
            if (steps[i].kind != LineStep::Scan || steps[i - 1].kind != LineStep::Scan)
                continue;
            if (boundary == at.size())
                at.push_back(0), around.push_back(0);
            const double b = start + MsToSamples(ScanStartMs(timing, steps[i].plane)) * Scale();
            at[boundary] += jump(b, noise);
            for (int k : {-2, -1, 1, 2})
                around[boundary] += jump(b + 2 * k * side, noise) / 4;
            ++boundary;
        }
    }
    // Each boundary against its own surroundings, so that one amid strong texture does
    // not outweigh the others.
    double sum = 0;
    for (std::size_t i = 0; i < at.size(); ++i)
        sum += around[i] > 0 ? at[i] / around[i] : 0;
    return at.empty() ? 0 : sum / static_cast<double>(at.size());
}

void Decoder::Impl::ChooseTiming(int lines)
{
    // Some senders split the scans of this mode differently: the split whose scan
    // boundaries stand out as jumps of the tone, where its timing puts them in every
    // line, is the one on air. A picture's own edges and texture make such jumps
    // too, now and then where a boundary of the other split lies, and a picture whose
    // colours meet evenly at a boundary hides it: so the lines weighed are many, and
    // the usual split stays unless the other's boundaries stand out clearly, and
    // clearly more than the usual's (below the texture around them they show no
    // split at all). In strong noise they cannot be told from the noise.
    const AirMode* variant = ReceiveVariant(*picture->mode);
    if (!variant || lines <= 0)
        return;
    if (history.PowersOver(LineStart(0), LineEnd(lines - 1)).SnrDb() < kVariantLeastSnrDb)
        return;
    const double other = BoundarySharpness(*variant, lines);
    if (other > kVariantLeastSharpness &&
        other > kVariantMargin * std::max(1.0, BoundarySharpness(*picture->mode, lines)))
        picture->timing = variant;
}

std::optional<SteadyTone> Decoder::Impl::ToneOf(const LineStep& step) const
{
    if (step.kind == LineStep::Scan)
        return std::nullopt;
    const double hz = step.kind == LineStep::Sync ? kSyncHz : step.hz;
    return SteadyTone{hz + picture->mistuningHz - kCentreHz, MsToSamples(step.ms) * Scale()};
}

double Decoder::Impl::PathDelay(double at, double noise) const
{
    // A fading path's stronger echo moves the whole line; the syncs on either side
    // say how far, read between them. Noise moves a sync a little too, the more the
    // weaker the pulse: what it explains is not followed, or the lines would jitter
    // against each other.
    const LineClock& clock = picture->clock;
    const int before = static_cast<int>(std::floor((at - clock.SyncAt(0)) / clock.Period()));
    const double most = MsToSamples(kMostPathDelayMs);
    auto delay = [&](int line) -> std::optional<double> {
        const auto r = clock.Residual(line);
        if (!r || std::abs(*r) > most)
            return std::nullopt;
        const double sync = clock.SyncAt(line) + *r;
        const Powers p = history.PowersOver(sync, sync + MsToSamples(SyncMs(*picture->mode)));
        const double snr = std::max(p.signal + p.noise - noise, 1e-30) / std::max(noise, 1e-30);
        const double noiseMoves = MsToSamples(kSyncNoiseMsAt20Db) * std::sqrt(100 / snr);
        if (std::abs(*r) < noiseMoves)
            return 0.0;
        // An echo moves the lines from one on, so a neighbour's sync moved the same way
        // bears it out; one sync off alone between two on the clock was misread (a
        // picture's content beside it), and following it would tear a clean line.
        auto bearsOut = [&](int other) {
            const auto n = clock.Residual(other);
            return n && *n * *r > 0 && std::abs(*n) >= 0.25 * std::abs(*r);
        };
        return bearsOut(line - 1) || bearsOut(line + 1) ? *r : 0.0;
    };
    const auto a = delay(before), b = delay(before + 1);
    if (a && b) {
        const double f = (at - clock.SyncAt(before)) / clock.Period();
        return *a + (*b - *a) * f;
    }
    return a ? *a : b ? *b : 0.0;
}

bool Decoder::Impl::EchoSeen(int line) const
{
    // After an echo has arrived, a sync is one steady tone again: its noise is the
    // channel's, where the line's tone, changing all the time, meets its own echo. An
    // echo long enough to throw samples far off leaves the sync's first part, where
    // the tone before it still arrives, far less steady than the rest.
    const LineClock& clock = picture->clock;
    const auto r = clock.Residual(line);
    if (!r)
        return false;
    const double sync = clock.SyncAt(line) + *r, pulse = MsToSamples(SyncMs(*picture->mode));
    const double settledFrom = sync + std::min(MsToSamples(kMostPathDelayMs), pulse / 2);
    const double settled = history.PowersOver(settledFrom, sync + pulse).SnrDb();
    const double first = history.PowersOver(sync + MsToSamples(kShortEchoMs), settledFrom).SnrDb();
    return settled > scans.SnrDb() + kEchoAboveDb && settled > first + kLongEchoAboveDb;
}

LineRows Decoder::Impl::ReadLine(int line)
{
    const AirMode& mode = *picture->timing;
    const double scale = Scale();
    const double start = LineStart(line);
    scans.MeasureNoise(start, LineEnd(line));
    const double noise = history.SteadyNoise(start, LineEnd(line));
    const auto planes = static_cast<std::size_t>(mode.planes);
    LineRows rows(planes);
    const std::span<const LineStep> steps = StepsOfLine(mode, line);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const LineStep& s = steps[k];
        if (s.kind != LineStep::Scan)
            continue;
        // The steps on either side, from the lines before and after at the ends (none
        // before the first line or after the last).
        std::optional<SteadyTone> before, after;
        if (k > 0)
            before = ToneOf(steps[k - 1]);
        else if (line > 0)
            before = ToneOf(StepsOfLine(mode, line - 1).back());
        if (k + 1 < steps.size())
            after = ToneOf(steps[k + 1]);
        else if (line + 1 < mode.lines)
            after = ToneOf(StepsOfLine(mode, line + 1).front());
        const double scan = start + MsToSamples(ScanStartMs(mode, s.plane)) * scale;
        const double end = scan + MsToSamples(ScanMs(mode, s.plane)) * scale;
        DetailReadings readings;
        rows[s.plane] = scans.Read(scan + PathDelay(scan, noise), end + PathDelay(end, noise), mode.samplesPerColour,
            before ? &*before : nullptr, after ? &*after : nullptr, &readings);
        if (readings.narrow.empty())
            continue;
        rows.resize(3 * planes);
        rows[planes + s.plane] = std::move(readings.narrow);
        rows[2 * planes + s.plane] = std::move(readings.wide);
    }
    return rows;
}

const ScanRow* Decoder::Impl::RowNear(int line, int plane, int d, Reading reading) const
{
    const Picture& p = *picture;
    if (p.mode->planes == 4 && (plane == 0 || plane == 3)) {
        // PD: planes 0 and 3 are the luminance of two picture rows, so the rows
        // around one alternate between the two planes.
        const int row = 2 * line + (plane == 3 ? 1 : 0) + d;
        line = row >= 0 ? row / 2 : -1;
        plane = row % 2 ? 3 : 0;
    } else if (CarriesPlane(*p.mode, line + 1, plane)) {
        line += d;
    } else {
        // Robot 36: a colour difference every other line, so its neighbours are two
        // lines away; those four away are not kept.
        if (std::abs(2 * d) > kRowsAround)
            return nullptr;
        line += 2 * d;
    }
    const int k = line - (p.nextLine - static_cast<int>(p.recent.size()));  // recent.front() is the oldest
    if (line < 0 || k < 0 || k >= static_cast<int>(p.recent.size()))
        return nullptr;
    const LineRows& rows = p.recent[static_cast<std::size_t>(k)];
    const auto at = static_cast<std::size_t>(plane + static_cast<int>(reading) * p.mode->planes);
    return at < rows.size() && !rows[at].empty() ? &rows[at] : nullptr;
}

void Decoder::Impl::Deliver()
{
    Picture& p = *picture;
    const int line = p.delivered++;
    const AirMode& mode = *p.mode;
    const int n = mode.samplesPerColour;
    // The program's modes hand out even values, as the byte protocol carries them.
    const int step = mode.programMode ? 2 : 1;
    ProtocolLine out(static_cast<std::size_t>(DecodedLineBytes(mode)), 128);
    // A plane the line does not carry (the other colour difference in Robot 36)
    // stays at its middle. Only rows that carry the same plane smooth it, so in
    // Robot 36 a colour difference has neighbours two lines away and none next to it.
    std::vector<RowsAround> rows(static_cast<std::size_t>(mode.planes));
    for (int plane = 0; plane < mode.planes; ++plane)
        for (int d = -kRowsAround; d <= kRowsAround; ++d)
            rows[plane][d + kRowsAround] = RowNear(line, plane, d);
    const std::size_t age = static_cast<std::size_t>(line - (p.nextLine - static_cast<int>(p.recent.size())));
    const std::optional<LineNoise> noise =
        age < p.recentNoise.size() ? std::optional(p.recentNoise[age]) : std::nullopt;
    if (noise && noise->withDetail) {
        for (int plane = 0; plane < mode.planes; ++plane) {
            RowsAround narrow, wide;
            for (int d = -kRowsAround; d <= kRowsAround; ++d) {
                narrow[d + kRowsAround] = RowNear(line, plane, d, Reading::ReceiveBand);
                wide[d + kRowsAround] = RowNear(line, plane, d, Reading::PictureStream);
            }
            if (narrow[kRowsAround] && wide[kRowsAround])
                p.recent[age][static_cast<std::size_t>(plane)] = WithDetailAcross(narrow, wide);
        }
    }
    // An echo lasts for many lines, where the evidence of single lines comes and goes;
    // the line's own SNR tells whether its noise clicks.
    Impulses impulses;
    if (p.echoShare > kEchoShare) {
        const double sampleMs = ScanMs(mode, 0) / n;
        impulses = {Impulses::Echo, std::max(1, static_cast<int>(std::lround(kEchoStretchMs / sampleMs)))};
    } else if (noise && noise->snrDb < kClicksBelowDb) {
        impulses = {Impulses::Clicks};
    }
    std::vector<std::vector<float>> hz(rows.size());
    if (mode.colour == ColourModel::Rgb && mode.planes == 3) {
        const auto smoothed = SmoothColourRows({rows[0], rows[1], rows[2]}, impulses);
        hz.assign(smoothed.begin(), smoothed.end());
    } else {
        for (std::size_t plane = 0; plane < rows.size(); ++plane)
            if (rows[plane][kRowsAround])
                hz[plane] = SmoothRow(rows[plane], impulses);
    }
    // Smoothing keeps the edges that stand out of the noise, but as blurred as the
    // receive band read them: the blur comes out after it, where the noise is down.
    if (noise && noise->withDetail)
        for (int plane = 0; plane < mode.planes; ++plane)
            if (!hz[plane].empty())
                Unsmear(hz[plane], *rows[plane][kRowsAround], ReceiveBandSmear(ScanMs(mode, plane) / n));
    for (int plane = 0; plane < mode.planes; ++plane) {
        if (hz[plane].empty())
            continue;
        for (int i = 0; i < n; ++i) {
            const double v = (kCentreHz + hz[plane][i] - p.mistuningHz - kBlackHz) * 255.0 / (kWhiteHz - kBlackHz);
            // The program's modes to the nearest even value, the others to the nearest.
            const double level = std::clamp(v / step, 0.0, std::floor(255.0 / step));
            out[plane * n + i] = static_cast<std::uint8_t>(step * static_cast<int>(std::nearbyint(level)));
        }
    }
    events.push_back({DecoderEvent::Line, p.mode, false, p.mistuningHz, line, std::move(out)});
}

void Decoder::Impl::Advance(double usableEnd, bool final)
{
    Picture& p = *picture;
    const int lines = p.mode->lines;
    const double syncMs = SyncMs(*p.mode);
    const double reach = MsToSamples(SyncFinder::LookAheadMs(syncMs));
    for (;;) {
        bool progress = false;
        // Syncs wanted past a line before it is read; before the first line of a mode
        // with a variant, those of all the lines that decide between its timings.
        const int lead = p.nextLine == 0 && ReceiveVariant(*p.mode) ? kLinesForTiming
                         : p.clock.Found() >= 3                     ? 2
                                                                    : 4;
        // No further: a line is then read with the same syncs however the audio
        // arrives, in one piece or in many.
        if (p.nextSync < lines && p.nextSync < p.nextLine + lead) {
            const double guess = p.clock.SyncAt(p.nextSync);
            const double window = SyncWindow();
            if (guess + window + reach <= usableEnd) {
                if (auto at = syncs.Measure(guess, window, syncMs, GapBeforeSyncMs(*p.mode), p.mistuningHz)) {
                    // Where the lines are read with the detail stream's detail, so is the
                    // sync's edge: it keeps less of the noise.
                    const bool withDetail = scans.AddsDetail();
                    const double around = MsToSamples(kSyncEdgeAroundMs);
                    const SignalHistory& stream = withDetail ? detail.Over(pictureHistory, *at - around,
                                                                   *at + MsToSamples(syncMs) * Scale() + around)
                                                             : pictureHistory;
                    const std::optional<double> edge =
                        RefineSyncEdge(stream, withDetail ? front.DetailSmear() : front.PictureSmear(), *p.timing, *at,
                            p.mistuningHz, Scale());
                    p.clock.Add(p.nextSync, edge.value_or(*at));
                    p.missed = 0;
                } else {
                    ++p.missed;
                }
                ++p.nextSync;
                progress = true;
            } else if (final) {
                ++p.nextSync;  // no audio there: the fit runs on
                progress = true;
            }
        }
        if (p.nextLine < lines) {
            const bool timed = p.nextSync >= std::min(lines, p.nextLine + lead);
            // At the end of the input a line may end with the audio.
            const double margin = final ? 0 : MsToSamples(kMarginMs);
            if (timed && LineEnd(p.nextLine) + margin <= usableEnd + 1) {
                if (p.nextLine == 0) {
                    int heard = 1;  // lines whose audio is all there, to judge the timing by
                    while (heard < kLinesForTiming && LineEnd(heard) + margin <= usableEnd + 1)
                        ++heard;
                    ChooseTiming(heard);
                }
                p.recent.push_back(ReadLine(p.nextLine));
                p.recentNoise.push_back({scans.SnrDb(), scans.AddsDetail()});
                p.echoShare += ((EchoSeen(p.nextLine) ? 1 : 0) - p.echoShare) / kEchoMemoryLines;
                if (p.recent.size() > 2 * kRowsAround + 1)
                    p.recent.pop_front(), p.recentNoise.pop_front();
                p.snrDb = history.PowersOver(LineStart(p.nextLine), LineEnd(p.nextLine)).SnrDb();
                ++p.nextLine;
                if (p.nextLine - p.delivered > kRowsAround)
                    Deliver();
                progress = true;
            } else if (timed && final && p.nextSync >= lines) {
                break;  // the audio ended inside this line
            }
        }
        if (p.nextLine >= lines || !progress)
            break;
    }
    if (p.nextLine >= lines || final)
        EndPicture();
}

void Decoder::Impl::StartAtHeader(const VisHit& hit, const AirMode& mode)
{
    // Senders differ on the extra first sync: sync 0 is looked for with and
    // without it, and line 0 is timed from the syncs, never from the VIS.
    const double guess = hit.end + MsToSamples(mode.firstSyncMs / 2 + SyncStartMs(mode));
    const double window = MsToSamples(kFirstWindowMs + mode.firstSyncMs / 2);
    StartPicture(mode, true, hit.mistuningHz, guess, window);
    // A sync right after the stop bit has no leading edge of its own.
    if (mode.firstSyncMs == 0 && SyncStartMs(mode) == 0)
        picture->nextSync = 1;
}

void Decoder::Impl::Process()
{
    for (;;) {
        if (doubtfulHeader) {
            // No line is read before a few syncs are in, so waiting for them costs
            // the picture nothing.
            if (!finished && static_cast<double>(history.End()) < HeaderTimingEnd(history, *doubtfulHeader))
                break;
            const VisHit header = *doubtfulHeader;
            doubtfulHeader.reset();
            const AirMode& mode = ModeByLineTiming(syncs, history, header);
            if (VisDetector::Counts(mode, anyVis ? nullptr : current, !onlyCurrentVis))
                StartAtHeader(header, mode);
            continue;
        }
        const auto hit = vis.Scan(anyVis ? nullptr : current, !onlyCurrentVis);
        if (picture) {
            if (hit)
                Advance(hit->end - MsToSamples(910), true);
            else
                Advance(static_cast<double>(history.End()), finished);
        }
        if (hit && !hit->mode) {
            events.push_back({DecoderEvent::UnknownVis, nullptr, true, hit->mistuningHz, hit->code, {}});
            continue;
        }
        if (hit && !hit->alternatives.empty()) {
            doubtfulHeader = hit;
            continue;
        }
        if (hit) {
            StartAtHeader(*hit, *hit->mode);
            continue;
        }
        if (!picture && !finished) {
            const AirMode& mode = *current;
            const double period = MsToSamples(mode.lineMs);
            if (auto chain = syncs.ScanForLock(
                    SyncMs(mode), GapBeforeSyncMs(mode), period, kLockPulses, LockEvidence::MostPulses(mode.lineMs))) {
                const double mistuning = syncs.MistuningOf(*chain, SyncMs(mode));
                const LockEvidence evidence =
                    WeighLock(history, *chain, SyncMs(mode), period, mistuning, fullScalePower);
                if (!evidence.IsPicture())
                    continue;  // the pulses stay for the next chain
                // The first line's sync may have merged with a stop bit before it.
                const double before = chain->front() - (*chain)[1] + chain->front();
                if (syncs.HoldsSyncTone(before, SyncMs(mode), mistuning))
                    chain->insert(chain->begin(), before);
                // A lock comes a few lines late where a fade took the first pulses (and
                // the VIS): the lines before it that the kept audio still holds count.
                const std::vector<EarlierSync> earlier = SyncsBefore(*chain, mode, mistuning);
                const int back = earlier.empty() ? 0 : earlier.back().linesBack;
                StartPicture(mode, false, mistuning, chain->front() - back * period, 0);
                for (const EarlierSync& e : earlier)
                    picture->clock.Add(back - e.linesBack, e.position);
                const int found = static_cast<int>(chain->size());
                for (int k = 0; k < found; ++k)
                    picture->clock.Add(back + k, (*chain)[k]);
                picture->nextSync = back + found;
                continue;
            }
        }
        break;
    }
    Trim();
}

void Decoder::Impl::Trim()
{
    // Forgetting moves what is kept: with twice the kept audio between, each sample
    // moves half a time.
    const auto keep = static_cast<std::int64_t>(kKeepSeconds * history.Rate());
    if (history.End() - history.Begin() < kForgetAfter * keep)
        return;
    double from = static_cast<double>(history.End() - keep);
    if (picture)
        from = std::min(from, LineStart(picture->nextLine) - MsToSamples(100));
    vis.BeforeForget();
    history.Forget(static_cast<std::int64_t>(from));
    pictureHistory.Forget(static_cast<std::int64_t>(from));
}

Decoder::Decoder(double sampleRate) : impl_(std::make_unique<Impl>(sampleRate)) {}
Decoder::~Decoder() = default;

void Decoder::SetCurrentMode(const AirMode& mode)
{
    if (impl_->current == &mode)
        return;
    if (impl_->picture && impl_->picture->mode != &mode)
        impl_->EndPicture();
    impl_->current = &mode;
    impl_->syncs.SkipTo(static_cast<double>(impl_->history.End()));
}

void Decoder::SetAnyVis(bool on) { impl_->anyVis = on; }
void Decoder::SetOnlyCurrentVis(bool on) { impl_->onlyCurrentVis = on; }

void Decoder::SetFilter(bool on)
{
    if (on == impl_->filterOn)
        return;
    impl_->filterOn = on;
    impl_->front.SetNarrow(on);
    impl_->fullScalePower = FullScaleTonePower(SampleRate(), on);
    impl_->history.SetNoiseLag(impl_->front.NoiseLag());
    impl_->pictureHistory.SetNoiseLag(impl_->front.PictureNoiseLag());
}

void Decoder::Push(const float* samples, std::size_t count)
{
    if (impl_->finished)
        return;
    impl_->scratch.clear();
    impl_->pictureScratch.clear();
    impl_->front.Push(samples, count, impl_->scratch, impl_->pictureScratch);
    impl_->history.Append(impl_->scratch.data(), impl_->scratch.size());
    impl_->pictureHistory.Append(impl_->pictureScratch.data(), impl_->pictureScratch.size());
    impl_->Process();
}

void Decoder::Finish()
{
    if (impl_->finished)
        return;
    // Flush what the front end's filters still hold.
    const std::vector<float> tail(static_cast<std::size_t>(kFlushMs / 1000 * SampleRate()), 0.0f);
    Push(tail.data(), tail.size());
    impl_->finished = true;
    impl_->Process();
}

std::optional<DecoderEvent> Decoder::Poll()
{
    if (impl_->events.empty())
        return std::nullopt;
    DecoderEvent e = std::move(impl_->events.front());
    impl_->events.pop_front();
    return e;
}

void Decoder::Reset()
{
    Impl& d = *impl_;
    d.front.Reset();
    d.history.Clear();
    d.pictureHistory.Clear();
    d.vis.SkipTo(0);
    d.syncs.SkipTo(0);
    d.picture.reset();
    d.doubtfulHeader.reset();
    d.events.clear();
    d.finished = false;
    d.lastSyncsFound = 0;
}

double Decoder::SampleRate() const { return impl_->front.InputRate(); }

std::optional<double> Decoder::PictureSnrDb() const { return impl_->picture ? impl_->picture->snrDb : std::nullopt; }

int Decoder::SyncsFound() const { return impl_->picture ? impl_->picture->clock.Found() : impl_->lastSyncsFound; }

}  // namespace kt9
