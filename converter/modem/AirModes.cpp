#include "modem/AirModes.h"

#include <cctype>

namespace kt9 {

namespace {

// Shorthands for the step lists below.
constexpr LineStep Sync(double ms) { return {LineStep::Sync, ms, 0}; }
constexpr LineStep Gap(double ms) { return {LineStep::Gap, ms, 0}; }
constexpr LineStep Scan(int plane, double ms = 0) { return {LineStep::Scan, ms, plane}; }

// The commonly published timings of these modes: the 2000 mode proposal for the
// Martin and Scottie families, the public SSTV handbooks, and where they agree, the
// open decoders. Times in milliseconds.
//
// Martin: sync, porch, then the three scans each followed by a separator; green,
//   blue, red on air and in the protocol layout alike.
// Scottie: the sync sits between the blue and the red scan, and one extra sync is
//   sent before the first line. Green, blue, red on air, while the protocol layout
//   is red, green, blue, hence the plane numbers 1, 2, 0.
// Tolvek: sync, porch, then red, green, blue with no gaps. Some senders split the
//   scans 2 : 4 : 2 or use a 5.0 ms sync with a 1.0 ms porch in Tolvek 180; we send
//   the equal scans below. The receiver times lines from the start of the sync, so
//   the shorter sync of the variant costs nothing there.
const std::vector<AirMode> kModes = {
    {"Martin1", "m1", 44, Layout::FullGBR, 341, 146.432, 446.446, 0, 8,
     {Sync(4.862), Gap(0.572), Scan(0), Gap(0.572), Scan(1), Gap(0.572), Scan(2), Gap(0.572)}},
    {"Martin 2", "m2", 40, Layout::HalfGBR, 170, 73.216, 226.798, 0, 8,
     {Sync(4.862), Gap(0.572), Scan(0), Gap(0.572), Scan(1), Gap(0.572), Scan(2), Gap(0.572)}},
    {"Scottie1", "s1", 60, Layout::FullRGB, 341, 138.240, 428.220, 9.0, 7,
     {Gap(1.5), Scan(1), Gap(1.5), Scan(2), Sync(9.0), Gap(1.5), Scan(0)}},
    {"Scottie 2", "s2", 56, Layout::HalfRGB, 170, 88.064, 277.692, 9.0, 7,
     {Gap(1.5), Scan(1), Gap(1.5), Scan(2), Sync(9.0), Gap(1.5), Scan(0)}},
    {"Scottie DX", "sdx", 76, Layout::Wide340RGB, 340, 345.600, 1050.300, 9.0, 7,
     {Gap(1.5), Scan(1), Gap(1.5), Scan(2), Sync(9.0), Gap(1.5), Scan(0)}},
    {"Tolvek 180", "t180", 55, Layout::FullRGB, 341, 235.000, 711.0225, 0, 5,
     {Sync(5.5225), Gap(0.5), Scan(0), Scan(1), Scan(2)}},
    {"Tolvek 1", "t1", 63, Layout::FullRGB, 341, 156.500, 475.52248, 0, 5,
     {Sync(5.52248), Gap(0.5), Scan(0), Scan(1), Scan(2)}},
    {"Tolvek 2", "t2", 59, Layout::FullRGB, 341, 78.128, 240.384, 0, 5,
     {Sync(5.5), Gap(0.5), Scan(0), Scan(1), Scan(2)}},
};

// The 2 : 4 : 2 split of the Tolvek 1 and 2 scans (red, green, blue) that some
// senders use; the line time is the same.
const std::vector<AirMode> kVariants = {
    {"Tolvek 1", "t1", 63, Layout::FullRGB, 341, 156.500, 475.52248, 0, 5,
     {Sync(5.52248), Gap(0.5), Scan(0, 117.375), Scan(1, 234.75), Scan(2, 117.375)}},
    {"Tolvek 2", "t2", 59, Layout::FullRGB, 341, 78.128, 240.384, 0, 5,
     {Sync(5.5), Gap(0.5), Scan(0, 58.596), Scan(1, 117.192), Scan(2, 58.596)}},
};

bool SameName(std::string_view a, std::string_view b) {
    auto next = [](std::string_view s, std::size_t& i) {
        while (i < s.size() && s[i] == ' ') ++i;
        return i < s.size() ? std::tolower(static_cast<unsigned char>(s[i++])) : -1;
    };
    std::size_t i = 0, j = 0;
    for (;;) {
        const int x = next(a, i), y = next(b, j);
        if (x != y) return false;
        if (x < 0) return true;
    }
}

double StepMs(const AirMode& mode, const LineStep& step) {
    return step.kind == LineStep::Scan && step.ms == 0 ? mode.scanMs : step.ms;
}

}  // namespace

const std::vector<AirMode>& AirModes() { return kModes; }

const AirMode* FindAirMode(std::string_view nameOrShort) {
    if (nameOrShort.find_first_not_of(' ') == std::string_view::npos) return nullptr;
    for (const AirMode& m : kModes)
        if (SameName(nameOrShort, m.name) || SameName(nameOrShort, m.shortName)) return &m;
    return nullptr;
}

const AirMode* FindAirModeByVis(int vis) {
    for (const AirMode& m : kModes)
        if (m.vis == vis) return &m;
    return nullptr;
}

int ProtocolLineBytes(const AirMode& mode) { return 3 * mode.samplesPerColour; }

Colour PlaneColour(Layout layout, int plane) {
    static constexpr Colour kGbr[3] = {Colour::Green, Colour::Blue, Colour::Red};
    static constexpr Colour kRgb[3] = {Colour::Red, Colour::Green, Colour::Blue};
    const bool gbr = layout == Layout::FullGBR || layout == Layout::HalfGBR;
    return gbr ? kGbr[plane] : kRgb[plane];
}

int PixelsPerSample(Layout layout) {
    return layout == Layout::HalfGBR || layout == Layout::HalfRGB ? 2 : 1;
}

double SyncStartMs(const AirMode& mode) {
    double t = 0;
    for (int i = 0; i < mode.stepCount; ++i) {
        if (mode.steps[i].kind == LineStep::Sync) return t;
        t += StepMs(mode, mode.steps[i]);
    }
    return 0;
}

double SyncMs(const AirMode& mode) {
    for (int i = 0; i < mode.stepCount; ++i)
        if (mode.steps[i].kind == LineStep::Sync) return mode.steps[i].ms;
    return 0;
}

double GapBeforeSyncMs(const AirMode& mode) {
    for (int i = 0; i < mode.stepCount; ++i) {
        if (mode.steps[i].kind != LineStep::Sync) continue;
        const LineStep& before = mode.steps[(i + mode.stepCount - 1) % mode.stepCount];
        return before.kind == LineStep::Gap ? before.ms : 0;
    }
    return 0;
}

double ScanStartMs(const AirMode& mode, int plane) {
    double t = 0;
    for (int i = 0; i < mode.stepCount; ++i) {
        const LineStep& s = mode.steps[i];
        if (s.kind == LineStep::Scan && s.plane == plane) return t;
        t += StepMs(mode, s);
    }
    return 0;
}

double ScanMs(const AirMode& mode, int plane) {
    for (int i = 0; i < mode.stepCount; ++i)
        if (mode.steps[i].kind == LineStep::Scan && mode.steps[i].plane == plane) return StepMs(mode, mode.steps[i]);
    return 0;
}

const AirMode* ReceiveVariant(const AirMode& mode) {
    for (const AirMode& v : kVariants)
        if (v.vis == mode.vis) return &v;
    return nullptr;
}

}  // namespace kt9
