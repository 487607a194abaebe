#pragma once
// The SSTV modes as they sound on air: one data table, the fields explained once
// here, the values and their sources in AirModes.cpp. The first eight are the modes
// the program selects; the others the box only receives and hands over.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace kt9 {

// How the samples of one line lie in the converter's byte protocol.
enum class Layout { FullGBR, HalfGBR, FullRGB, HalfRGB, Wide340RGB };

enum class Colour { Red, Green, Blue };

// What the scans of a line carry: red, green and blue, or luminance and the two
// colour differences (Y, R-Y, B-Y in studio range).
enum class ColourModel { Rgb, Yuv };

// One step of a line on air, in the order it is sent.
struct LineStep {
    enum Kind : std::uint8_t { Sync, Gap, Scan };
    Kind kind;
    double ms;  // duration; a Scan of 0 lasts AirMode::scanMs. Sync 1200 Hz.
    int plane;  // Scan: which plane of the decoded line it fills. Others: unused.
    double hz;  // Gap: its tone (1500 Hz porches and separators, some 1900 or 2300 Hz)
};

inline constexpr int kMaxSteps = 10;
using LineSteps = std::array<LineStep, kMaxSteps>;

struct AirMode {
    const char* name;       // in kt9modem's messages: "Martin 1", "Scottie DX", "PD120", …
    const char* shortName;  // m1 m2 s1 s2 sdx t180 t1 t2, r36 r72 pd50 … pd290
    int vis;                // 7-bit VIS code
    bool programMode;       // one of the eight the program selects
    Layout layout;          // the program's modes: how a line lies in the byte protocol
    ColourModel colour;
    int width, height;     // the picture as received (the program's modes: 341 x 256)
    int lines;             // lines on air, one sync each (PD: a line carries two rows)
    int samplesPerColour;  // samples of one scan: the protocol grid's 341, 170 or 340 in
                           // the program's modes, the picture width in the others
    int planes;            // scans a decoded line holds: 3, or 4 in PD (Y, R-Y, B-Y, Y)
    double scanMs;         // duration of a scan that gives no duration of its own
    double lineMs;         // duration of one line: the sum of its steps
    double firstSyncMs;    // an extra sync pulse sent once before the first line (0: none)
    int stepCount;
    LineSteps steps;
    int oddStepCount;  // odd lines sent differently (Robot 36); 0: as the even ones
    LineSteps oddSteps;
    const char* source;  // where the timings come from
};

// The lines the program's modes deliver.
inline constexpr int kLinesPerPicture = 256;

// The program's eight modes.
std::span<const AirMode> AirModes();
// Those and the modes the box only receives.
std::span<const AirMode> AllAirModes();

// Case-insensitive; blanks are ignored, so "Martin 1", "martin1" and "m1" all match.
const AirMode* FindAirMode(std::string_view nameOrShort);
const AirMode* FindAirModeByVis(int vis);

// The steps of line `line` (even and odd lines differ in Robot 36).
std::span<const LineStep> StepsOfLine(const AirMode&, int line);

// Samples of one protocol line: 3 * samplesPerColour (1023, 510 or 1020).
int ProtocolLineBytes(const AirMode&);
// Samples of one decoded line: planes * samplesPerColour.
int DecodedLineBytes(const AirMode&);

// The colour carried by plane 0, 1 or 2 of a protocol line.
Colour PlaneColour(Layout, int plane);

// Picture pixels one protocol sample stands for: 2 in the half layouts, else 1.
int PixelsPerSample(Layout);

// Air time of a whole transmission with its VIS, in milliseconds.
double TransmissionMs(const AirMode&);

// Timing derived from the steps, in milliseconds from the start of a line.
double SyncStartMs(const AirMode&);      // start of the line's sync pulse
double SyncMs(const AirMode&);           // its duration
double GapBeforeSyncMs(const AirMode&);  // the gap right before the sync (0: a scan)
double ScanStartMs(const AirMode&, int plane);
double ScanMs(const AirMode&, int plane);

// The same mode as some senders time it differently (the Tolvek 1 and 2 scans split
// 2 : 4 : 2), for the receiver to tell apart; null where there is none.
const AirMode* ReceiveVariant(const AirMode&);

}  // namespace kt9
