#include "core/ModeTable.h"

#include "core/ConverterLink.h"
#include "core/Globals.h"

#include <algorithm>
#include <array>

namespace {

// One row per mode. `record` is the command sequence that sets the converter
// to the mode; `watchdogMs` must outlast the lines left when the watchdog
// starts at line 230 (26 lines on air, given per row).
// clang-format off
const std::array<ModeInfo, 8> Modes = {{
    // 446.4 ms lines: 26 lines take 11.6 s
    {.modeId = 1, .buttonName = "SpeedM1", .caption = "Martin1", .label = " M1",
     .watchdogMs = 14000, .stopsWatchdog = true, .syncLossLimit = 100, .layout = LineLayout::FullGBR,
     .record = {0xFF, 0x21, 0xFE, 0x7C, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x04, 0x01,
                0xFF, 0x24, 0xFB, 0xF6, 0xFF, 0x25, 0x35, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    // 226.8 ms lines: 5.9 s
    {.modeId = 2, .buttonName = "SpeedM2", .caption = "Martin 2", .label = " M2",
     .watchdogMs = 8000, .stopsWatchdog = true, .syncLossLimit = 200, .layout = LineLayout::HalfGBR,
     .record = {0xFF, 0x21, 0xFE, 0x7A, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x02, 0x00,
                0xFF, 0x24, 0xFA, 0xEC, 0xFF, 0x25, 0x14, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    // 428.2 ms lines: 11.1 s
    {.modeId = 3, .buttonName = "SpeedS1", .caption = "Scottie1", .label = " S1",
     .watchdogMs = 14000, .stopsWatchdog = true, .syncLossLimit = 100, .layout = LineLayout::FullRGB,
     .record = {0xFF, 0x21, 0xFE, 0x90, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x04, 0x01,
                0xFF, 0x24, 0xED, 0x35, 0xFF, 0x25, 0x3C, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    // 277.7 ms lines: 7.2 s
    {.modeId = 4, .buttonName = "SpeedS2", .caption = "Scottie 2", .label = " S2",
     .watchdogMs = 8000, .stopsWatchdog = false, .syncLossLimit = 200, .layout = LineLayout::HalfRGB,
     .record = {0xFF, 0x21, 0xFE, 0x24, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x02, 0x00,
                0xFF, 0x24, 0xF0, 0x59, 0xFF, 0x25, 0x1D, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    // 1050.3 ms lines: 27.3 s, more than 25 s
    {.modeId = 5, .buttonName = "SpeedSDX", .caption = "Scottie DX", .label = "SDX",
     .watchdogMs = 30000, .stopsWatchdog = false, .syncLossLimit = 300, .layout = LineLayout::Wide340RGB,
     .record = {0xFF, 0x21, 0xFC, 0x60, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x04, 0x01,
                0xFF, 0x24, 0xF9, 0xCC, 0xFF, 0x25, 0x33, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    // 711.0 ms lines: 18.5 s
    {.modeId = 8, .buttonName = "SpeedT180", .caption = "Tolvek 180", .label = "180",
     .watchdogMs = 25000, .stopsWatchdog = false, .syncLossLimit = 200, .layout = LineLayout::FullRGB,
     .record = {0xFF, 0x21, 0xFD, 0x90, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x04, 0x01,
                0xFF, 0x24, 0xF8, 0x84, 0xFF, 0x25, 0xED, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    // 475.5 ms lines: 12.4 s
    {.modeId = 9, .buttonName = "SpeedT120", .caption = "Tolvek 1", .label = " T1",
     .watchdogMs = 14000, .stopsWatchdog = false, .syncLossLimit = 100, .layout = LineLayout::FullRGB,
     .record = {0xFF, 0x21, 0xFE, 0xA7, 0xFF, 0x22, 0xEE, 0x14, 0xFF, 0x23, 0x04, 0x00,
                0xFF, 0x24, 0xFC, 0x99, 0xFF, 0x25, 0xEB, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    // 240.4 ms lines: 6.3 s
    {.modeId = 10, .buttonName = "SpeedT60", .caption = "Tolvek 2", .label = " T2",
     .watchdogMs = 8000, .stopsWatchdog = false, .syncLossLimit = 200, .layout = LineLayout::FullRGB,
     .record = {0xFF, 0x21, 0xFD, 0xF4, 0xFF, 0x22, 0xEE, 0x14, 0xFF, 0x23, 0x04, 0x00,
                0xFF, 0x24, 0xFB, 0x3B, 0xFF, 0x25, 0xEC, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
}};
// clang-format on

const LayoutInfo FullGBRInfo{.samplesPerColour = 341,
    .redStart = 682,
    .greenStart = 0,
    .blueStart = 341,
    .pixelsPerSample = 1,
    .txBytes = 1024,
    .rxLeastBytes = 1010,
    .rxMaxCount = 1029};
const LayoutInfo HalfGBRInfo{.samplesPerColour = 170,
    .redStart = 340,
    .greenStart = 0,
    .blueStart = 170,
    .pixelsPerSample = 2,
    .txBytes = 511,
    .rxLeastBytes = 480,
    .rxMaxCount = 520};
const LayoutInfo FullRGBInfo{.samplesPerColour = 341,
    .redStart = 0,
    .greenStart = 341,
    .blueStart = 682,
    .pixelsPerSample = 1,
    .txBytes = 1024,
    .rxLeastBytes = 1010,
    .rxMaxCount = 1029};
const LayoutInfo HalfRGBInfo{.samplesPerColour = 170,
    .redStart = 0,
    .greenStart = 170,
    .blueStart = 340,
    .pixelsPerSample = 2,
    .txBytes = 511,
    .rxLeastBytes = 480,
    .rxMaxCount = 520};
const LayoutInfo Wide340RGBInfo{.samplesPerColour = 340,
    .redStart = 0,
    .greenStart = 340,
    .blueStart = 680,
    .pixelsPerSample = 1,
    .txBytes = 1023,
    .rxLeastBytes = 1010,
    .rxMaxCount = 1029};

ModeControls* Controls = nullptr;

}  // namespace

const LayoutInfo& InfoOf(LineLayout layout)
{
    switch (layout) {
    case LineLayout::FullGBR:
        return FullGBRInfo;
    case LineLayout::HalfGBR:
        return HalfGBRInfo;
    case LineLayout::FullRGB:
        return FullRGBInfo;
    case LineLayout::HalfRGB:
        return HalfRGBInfo;
    case LineLayout::Wide340RGB:
        return Wide340RGBInfo;
    }
    return FullGBRInfo;
}

const ModeInfo* FindMode(std::int16_t modeId)
{
    auto it = std::find_if(Modes.begin(), Modes.end(), [&](const ModeInfo& m) { return m.modeId == modeId; });
    return it == Modes.end() ? nullptr : &*it;
}

std::optional<LineLayout> LayoutOfMode(std::int16_t modeId)
{
    if (const ModeInfo* mode = FindMode(modeId))
        return mode->layout;
    return std::nullopt;
}

const ModeInfo& Martin1() { return Modes.front(); }

void SetModeControls(ModeControls* controls) { Controls = controls; }

void SelectMode(std::int16_t modeId)
{
    const ModeInfo* mode = FindMode(modeId);
    if (!mode || ModeId == modeId)
        return;
    ModeId = mode->modeId;
    ModeRecord = &mode->record;
    SendCommand(mode->record.data(), int(mode->record.size()));
    if (Controls) {
        Controls->SetModeCaption(QString::fromLatin1(mode->label));
        if (mode->stopsWatchdog)
            Controls->StopWatchdog();
        Controls->SetWatchdogInterval(mode->watchdogMs);
    }
    SyncLossLimit = mode->syncLossLimit;
}
