// The eight SSTV modes: their converter records, line layouts, watchdog
// intervals and the selection that switches between them.
#pragma once

#include "core/ModeRecord.h"
#include "core/Watchdog.h"

#include <QString>

#include <cstdint>
#include <optional>

enum class LineLayout { FullGBR, HalfGBR, FullRGB, HalfRGB, Wide340RGB };

struct LayoutInfo {
    int samplesPerColour;  // 341, 170 or 340
    int redStart, greenStart, blueStart;
    int pixelsPerSample;  // 1 or 2
    int txBytes;          // bytes per transmitted line, end byte included
    int rxLeastBytes;     // fewer data bytes make a short line
    int rxMaxCount;       // highest value of RxCount
};

struct ModeInfo {
    std::int16_t modeId;
    const char* buttonName;  // "SpeedM1"
    const char* caption;     // "Martin1"
    const char* label;       // " M1"
    int watchdogMs;
    bool stopsWatchdog;
    std::int16_t syncLossLimit;
    LineLayout layout;
    ModeRecordBytes record;
};

const LayoutInfo& InfoOf(LineLayout layout);
// The mode with this ModeId, or null for 6, 7 and anything else.
const ModeInfo* FindMode(std::int16_t modeId);
// The line layout of the current ModeId, or nothing.
std::optional<LineLayout> LayoutOfMode(std::int16_t modeId);
const ModeInfo& Martin1();

// What a mode switch changes on the main window: its mode button caption and
// the end-of-picture watchdog. The main window installs itself.
class ModeControls : public Watchdog {
public:
    virtual void SetModeCaption(const QString& label) = 0;
};
void SetModeControls(ModeControls* controls);

// Selects a mode as its dialog button does (nothing when it is current).
void SelectMode(std::int16_t modeId);
