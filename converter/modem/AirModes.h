#pragma once
// The eight SSTV modes as they sound on air: one data table, the fields explained
// once here, the values and their sources in AirModes.cpp.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kt9 {

// How the samples of one line lie in the converter's byte protocol.
enum class Layout { FullGBR, HalfGBR, FullRGB, HalfRGB, Wide340RGB };

enum class Colour { Red, Green, Blue };

// One step of a line on air, in the order it is sent.
struct LineStep {
    enum Kind : std::uint8_t { Sync, Gap, Scan };
    Kind kind;
    double ms;   // duration; a Scan of 0 lasts AirMode::scanMs. Sync 1200 Hz, Gap 1500 Hz.
    int plane;   // Scan: which plane of the protocol line is scanned (0, 1, 2). Others: unused.
};

struct AirMode {
    const char* name;        // as the program's mode dialog spells it ("Martin1", "Scottie DX", …)
    const char* shortName;   // m1 m2 s1 s2 sdx t180 t1 t2
    int vis;                 // 7-bit VIS code
    Layout layout;
    int samplesPerColour;    // samples of one colour scan on the protocol grid: 341, 170 or 340
    double scanMs;           // duration of one colour scan (as sent)
    double lineMs;           // duration of one line: the sum of its steps
    double firstSyncMs;      // an extra sync pulse sent once before the first line (0: none)
    int stepCount;
    std::array<LineStep, 8> steps;
};

inline constexpr int kLinesPerPicture = 256;

const std::vector<AirMode>& AirModes();

// Case-insensitive; blanks are ignored, so "Martin1", "martin 1" and "m1" all match.
const AirMode* FindAirMode(std::string_view nameOrShort);
const AirMode* FindAirModeByVis(int vis);

// Samples of one protocol line: 3 * samplesPerColour (1023, 510 or 1020).
int ProtocolLineBytes(const AirMode&);

// The colour carried by plane 0, 1 or 2 of a protocol line.
Colour PlaneColour(Layout, int plane);

// Picture pixels one protocol sample stands for: 2 in the half layouts, else 1.
int PixelsPerSample(Layout);

// Timing derived from the steps, in milliseconds from the start of a line.
double SyncStartMs(const AirMode&);   // start of the line's sync pulse
double SyncMs(const AirMode&);        // its duration
double GapBeforeSyncMs(const AirMode&); // the gap right before the sync (0: a scan)
double ScanStartMs(const AirMode&, int plane);
double ScanMs(const AirMode&, int plane);

// The same mode as some senders time it differently (the Tolvek 1 and 2 scans split
// 2 : 4 : 2), for the receiver to tell apart; null where there is none.
const AirMode* ReceiveVariant(const AirMode&);

}  // namespace kt9
