#include "modem/AirModes.h"

#include <algorithm>
#include <cctype>

namespace kt9 {

namespace {

// Shorthands for the step lists below.
constexpr LineStep Sync(double ms) { return {LineStep::Sync, ms, 0, 1200}; }
constexpr LineStep Gap(double ms, double hz = 1500) { return {LineStep::Gap, ms, 0, hz}; }
constexpr LineStep Scan(int plane, double ms = 0) { return {LineStep::Scan, ms, plane, 0}; }

// Planes of the luminance and colour-difference modes.
constexpr int Y = 0, RY = 1, BY = 2, Y2 = 3;

constexpr const char* kMartinSource =
    "JL Barber, Proposal for SSTV mode specifications (Dayton 2000); the OK2MNM SSTV handbook";
constexpr const char* kScottieSource =
    "JL Barber, Proposal for SSTV mode specifications (Dayton 2000); hamnet.co.cc/sstv.html (Scottie timing)";
constexpr const char* kTolvekSource = "the public SSTV handbooks";
constexpr const char* kRobotSource =
    "JL Barber, Proposal for SSTV mode specifications (Dayton 2000); the OK2MNM SSTV handbook";
constexpr const char* kPdSource =
    "JL Barber, Proposal for SSTV mode specifications (Dayton 2000); vk6fh.com/vk6fh/sstvdigital.html "
    "(PD pixel, line and VIS table); classicsstv.com/pd120.php (PD120 640 x 496)";

constexpr LineSteps kMartinLine = {
    Sync(4.862), Gap(0.572), Scan(0), Gap(0.572), Scan(1), Gap(0.572), Scan(2), Gap(0.572)};
// The sync between the blue and the red scan; green, blue, red on air while the
// protocol layout is red, green, blue, hence the planes 1, 2, 0.
constexpr LineSteps kScottieLine = {Gap(1.5), Scan(1), Gap(1.5), Scan(2), Sync(9.0), Gap(1.5), Scan(0)};

// A PD line: one sync, then the luminance of two picture rows around their shared
// colour differences, each scan one pixel time times the width.
constexpr AirMode Pd(const char* name, const char* shortName, int vis, int width, int height, double pixelMs)
{
    const double scan = width * pixelMs;
    return {.name = name,
        .shortName = shortName,
        .vis = vis,
        .programMode = false,
        .layout = Layout::FullRGB,
        .colour = ColourModel::Yuv,
        .width = width,
        .height = height,
        .lines = height / 2,
        .samplesPerColour = width,
        .planes = 4,
        .scanMs = scan,
        .lineMs = 20.0 + 2.08 + 4 * scan,
        .firstSyncMs = 0,
        .stepCount = 6,
        .steps = {Sync(20.0), Gap(2.08), Scan(Y), Scan(RY), Scan(BY), Scan(Y2)},
        .oddStepCount = 0,
        .oddSteps = {},
        .source = kPdSource};
}

// Times in milliseconds. The program's modes first, in the order of its mode dialog.
//
// Martin: sync, porch, then the three scans each followed by a separator; green,
//   blue, red on air and in the protocol layout alike.
// Scottie: one extra sync is sent before the first line.
// Tolvek: sync, porch, then red, green, blue with no gaps. Some senders split the
//   scans 2 : 4 : 2 or use a 5.0 ms sync with a 1.0 ms porch in Tolvek 180; we send
//   the equal scans below. The receiver times lines from the start of the sync, so
//   the shorter sync of the variant costs nothing there.
// Robot: luminance, then colour difference after a separator whose tone tells which
//   one follows (1500 Hz R-Y, 2300 Hz B-Y) and a 1900 Hz porch. Robot 36 sends R-Y on
//   even and B-Y on odd lines, each shared by the line pair.
// PD: see Pd() above.
// clang-format off
const AirMode kModes[] = {
    {.name = "Martin 1", .shortName = "m1", .vis = 44, .programMode = true, .layout = Layout::FullGBR,
     .colour = ColourModel::Rgb, .width = 341, .height = 256, .lines = 256, .samplesPerColour = 341, .planes = 3,
     .scanMs = 146.432, .lineMs = 446.446, .firstSyncMs = 0, .stepCount = 8, .steps = kMartinLine,
     .oddStepCount = 0, .oddSteps = {}, .source = kMartinSource},
    {.name = "Martin 2", .shortName = "m2", .vis = 40, .programMode = true, .layout = Layout::HalfGBR,
     .colour = ColourModel::Rgb, .width = 341, .height = 256, .lines = 256, .samplesPerColour = 170, .planes = 3,
     .scanMs = 73.216, .lineMs = 226.798, .firstSyncMs = 0, .stepCount = 8, .steps = kMartinLine,
     .oddStepCount = 0, .oddSteps = {}, .source = kMartinSource},
    {.name = "Scottie 1", .shortName = "s1", .vis = 60, .programMode = true, .layout = Layout::FullRGB,
     .colour = ColourModel::Rgb, .width = 341, .height = 256, .lines = 256, .samplesPerColour = 341, .planes = 3,
     .scanMs = 138.240, .lineMs = 428.220, .firstSyncMs = 9.0, .stepCount = 7, .steps = kScottieLine,
     .oddStepCount = 0, .oddSteps = {}, .source = kScottieSource},
    {.name = "Scottie 2", .shortName = "s2", .vis = 56, .programMode = true, .layout = Layout::HalfRGB,
     .colour = ColourModel::Rgb, .width = 341, .height = 256, .lines = 256, .samplesPerColour = 170, .planes = 3,
     .scanMs = 88.064, .lineMs = 277.692, .firstSyncMs = 9.0, .stepCount = 7, .steps = kScottieLine,
     .oddStepCount = 0, .oddSteps = {}, .source = kScottieSource},
    {.name = "Scottie DX", .shortName = "sdx", .vis = 76, .programMode = true, .layout = Layout::Wide340RGB,
     .colour = ColourModel::Rgb, .width = 341, .height = 256, .lines = 256, .samplesPerColour = 340, .planes = 3,
     .scanMs = 345.600, .lineMs = 1050.300, .firstSyncMs = 9.0, .stepCount = 7, .steps = kScottieLine,
     .oddStepCount = 0, .oddSteps = {}, .source = kScottieSource},
    {.name = "Tolvek 180", .shortName = "t180", .vis = 55, .programMode = true, .layout = Layout::FullRGB,
     .colour = ColourModel::Rgb, .width = 341, .height = 256, .lines = 256, .samplesPerColour = 341, .planes = 3,
     .scanMs = 235.000, .lineMs = 711.0225, .firstSyncMs = 0, .stepCount = 5,
     .steps = {Sync(5.5225), Gap(0.5), Scan(0), Scan(1), Scan(2)}, .oddStepCount = 0, .oddSteps = {},
     .source = kTolvekSource},
    {.name = "Tolvek 1", .shortName = "t1", .vis = 63, .programMode = true, .layout = Layout::FullRGB,
     .colour = ColourModel::Rgb, .width = 341, .height = 256, .lines = 256, .samplesPerColour = 341, .planes = 3,
     .scanMs = 156.500, .lineMs = 475.52248, .firstSyncMs = 0, .stepCount = 5,
     .steps = {Sync(5.52248), Gap(0.5), Scan(0), Scan(1), Scan(2)}, .oddStepCount = 0, .oddSteps = {},
     .source = kTolvekSource},
    {.name = "Tolvek 2", .shortName = "t2", .vis = 59, .programMode = true, .layout = Layout::FullRGB,
     .colour = ColourModel::Rgb, .width = 341, .height = 256, .lines = 256, .samplesPerColour = 341, .planes = 3,
     .scanMs = 78.128, .lineMs = 240.384, .firstSyncMs = 0, .stepCount = 5,
     .steps = {Sync(5.5), Gap(0.5), Scan(0), Scan(1), Scan(2)}, .oddStepCount = 0, .oddSteps = {},
     .source = kTolvekSource},
    {.name = "Robot 36", .shortName = "r36", .vis = 8, .programMode = false, .layout = Layout::FullRGB,
     .colour = ColourModel::Yuv, .width = 320, .height = 240, .lines = 240, .samplesPerColour = 320, .planes = 3,
     .scanMs = 88.0, .lineMs = 150.0, .firstSyncMs = 0, .stepCount = 6,
     .steps = {Sync(9.0), Gap(3.0), Scan(Y), Gap(4.5, 1500), Gap(1.5, 1900), Scan(RY, 44.0)}, .oddStepCount = 6,
     .oddSteps = {Sync(9.0), Gap(3.0), Scan(Y), Gap(4.5, 2300), Gap(1.5, 1900), Scan(BY, 44.0)},
     .source = kRobotSource},
    {.name = "Robot 72", .shortName = "r72", .vis = 12, .programMode = false, .layout = Layout::FullRGB,
     .colour = ColourModel::Yuv, .width = 320, .height = 240, .lines = 240, .samplesPerColour = 320, .planes = 3,
     .scanMs = 138.0, .lineMs = 300.0, .firstSyncMs = 0, .stepCount = 9,
     .steps = {Sync(9.0), Gap(3.0), Scan(Y), Gap(4.5, 1500), Gap(1.5, 1900), Scan(RY, 69.0), Gap(4.5, 2300),
               Gap(1.5, 1500), Scan(BY, 69.0)},
     .oddStepCount = 0, .oddSteps = {}, .source = kRobotSource},
    Pd("PD50", "pd50", 93, 320, 256, 0.286),
    Pd("PD90", "pd90", 99, 320, 256, 0.532),
    Pd("PD120", "pd120", 95, 640, 496, 0.190),
    Pd("PD160", "pd160", 98, 512, 400, 0.382),
    Pd("PD180", "pd180", 96, 640, 496, 0.286),
    Pd("PD240", "pd240", 97, 640, 496, 0.382),
    Pd("PD290", "pd290", 94, 800, 616, 0.286),
};
// clang-format on

constexpr std::size_t kProgramModes = 8;

// The 2 : 4 : 2 split of the Tolvek 1 and 2 scans (red, green, blue) that some
// senders use; the line time is the same.
AirMode Split242(const AirMode& mode, double redMs)
{
    AirMode variant = mode;
    variant.steps[2].ms = redMs;
    variant.steps[3].ms = 2 * redMs;
    variant.steps[4].ms = redMs;
    return variant;
}
const AirMode kVariants[] = {Split242(kModes[6], 117.375), Split242(kModes[7], 58.596)};

bool SameName(std::string_view a, std::string_view b)
{
    auto next = [](std::string_view s, std::size_t& i) {
        while (i < s.size() && s[i] == ' ')
            ++i;
        return i < s.size() ? std::tolower(static_cast<unsigned char>(s[i++])) : -1;
    };
    std::size_t i = 0, j = 0;
    for (;;) {
        const int x = next(a, i), y = next(b, j);
        if (x != y)
            return false;
        if (x < 0)
            return true;
    }
}

double StepMs(const AirMode& mode, const LineStep& step)
{
    return step.kind == LineStep::Scan && step.ms == 0 ? mode.scanMs : step.ms;
}

// The scan of `plane` in either step list (the even one first), and where it starts.
const LineStep* FindScan(const AirMode& mode, int plane, double* start)
{
    for (const std::span<const LineStep> steps : {StepsOfLine(mode, 0), StepsOfLine(mode, 1)}) {
        double t = 0;
        for (const LineStep& s : steps) {
            if (s.kind == LineStep::Scan && s.plane == plane) {
                if (start)
                    *start = t;
                return &s;
            }
            t += StepMs(mode, s);
        }
    }
    return nullptr;
}

}  // namespace

std::span<const AirMode> AirModes() { return std::span<const AirMode>(kModes, kProgramModes); }
std::span<const AirMode> AllAirModes() { return kModes; }

const AirMode* FindAirMode(std::string_view nameOrShort)
{
    if (nameOrShort.find_first_not_of(' ') == std::string_view::npos)
        return nullptr;
    for (const AirMode& m : kModes)
        if (SameName(nameOrShort, m.name) || SameName(nameOrShort, m.shortName))
            return &m;
    return nullptr;
}

const AirMode* FindAirModeByVis(int vis)
{
    for (const AirMode& m : kModes)
        if (m.vis == vis)
            return &m;
    return nullptr;
}

std::span<const LineStep> StepsOfLine(const AirMode& mode, int line)
{
    if (line % 2 == 1 && mode.oddStepCount > 0)
        return std::span<const LineStep>(mode.oddSteps.data(), static_cast<std::size_t>(mode.oddStepCount));
    return std::span<const LineStep>(mode.steps.data(), static_cast<std::size_t>(mode.stepCount));
}

int ProtocolLineBytes(const AirMode& mode) { return 3 * mode.samplesPerColour; }
int DecodedLineBytes(const AirMode& mode) { return mode.planes * mode.samplesPerColour; }

Colour PlaneColour(Layout layout, int plane)
{
    static constexpr Colour kGbr[3] = {Colour::Green, Colour::Blue, Colour::Red};
    static constexpr Colour kRgb[3] = {Colour::Red, Colour::Green, Colour::Blue};
    const bool gbr = layout == Layout::FullGBR || layout == Layout::HalfGBR;
    return gbr ? kGbr[plane] : kRgb[plane];
}

int PixelsPerSample(Layout layout) { return layout == Layout::HalfGBR || layout == Layout::HalfRGB ? 2 : 1; }

double TransmissionMs(const AirMode& mode) { return 910 + mode.firstSyncMs + mode.lines * mode.lineMs; }

double SyncStartMs(const AirMode& mode)
{
    double t = 0;
    for (const LineStep& s : StepsOfLine(mode, 0)) {
        if (s.kind == LineStep::Sync)
            return t;
        t += StepMs(mode, s);
    }
    return 0;
}

double SyncMs(const AirMode& mode)
{
    for (const LineStep& s : StepsOfLine(mode, 0))
        if (s.kind == LineStep::Sync)
            return s.ms;
    return 0;
}

double GapBeforeSyncMs(const AirMode& mode)
{
    const std::span<const LineStep> steps = StepsOfLine(mode, 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].kind != LineStep::Sync)
            continue;
        const LineStep& before = steps[(i + steps.size() - 1) % steps.size()];
        return before.kind == LineStep::Gap ? before.ms : 0;
    }
    return 0;
}

double ScanStartMs(const AirMode& mode, int plane)
{
    double start = 0;
    FindScan(mode, plane, &start);
    return start;
}

double ScanMs(const AirMode& mode, int plane)
{
    const LineStep* scan = FindScan(mode, plane, nullptr);
    return scan ? StepMs(mode, *scan) : 0;
}

const AirMode* ReceiveVariant(const AirMode& mode)
{
    for (const AirMode& v : kVariants)
        if (v.vis == mode.vis)
            return &v;
    return nullptr;
}

}  // namespace kt9
