#include "ModeTable.h"

#include "ConverterLink.h"

#include <algorithm>
#include <array>

namespace {

// Scottie DX waits 30 s: the watchdog starts at line 230 and the remaining
// 26 lines take 26 × 1050.3 ms on air, more than 25 s.
const std::array<ModeInfo, 8> Modes = {{
    {1, "SpeedM1", "Martin1", " M1", 14000, true, 100, LineLayout::FullGBR,
     {0xFF, 0x21, 0xFE, 0x7C, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x04, 0x01,
      0xFF, 0x24, 0xFB, 0xF6, 0xFF, 0x25, 0x35, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    {2, "SpeedM2", "Martin 2", " M2", 8000, true, 200, LineLayout::HalfGBR,
     {0xFF, 0x21, 0xFE, 0x7A, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x02, 0x00,
      0xFF, 0x24, 0xFA, 0xEC, 0xFF, 0x25, 0x14, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    {3, "SpeedS1", "Scottie1", " S1", 14000, true, 100, LineLayout::FullRGB,
     {0xFF, 0x21, 0xFE, 0x90, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x04, 0x01,
      0xFF, 0x24, 0xED, 0x35, 0xFF, 0x25, 0x3C, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    {4, "SpeedS2", "Scottie 2", " S2", 8000, false, 200, LineLayout::HalfRGB,
     {0xFF, 0x21, 0xFE, 0x24, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x02, 0x00,
      0xFF, 0x24, 0xF0, 0x59, 0xFF, 0x25, 0x1D, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    {5, "SpeedSDX", "Scottie DX", "SDX", 30000, false, 300, LineLayout::Wide340RGB,
     {0xFF, 0x21, 0xFC, 0x60, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x04, 0x01,
      0xFF, 0x24, 0xF9, 0xCC, 0xFF, 0x25, 0x33, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    {8, "SpeedT180", "Tolvek 180", "180", 25000, false, 200, LineLayout::FullRGB,
     {0xFF, 0x21, 0xFD, 0x90, 0xFF, 0x22, 0xF1, 0x80, 0xFF, 0x23, 0x04, 0x01,
      0xFF, 0x24, 0xF8, 0x84, 0xFF, 0x25, 0xED, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    {9, "SpeedT120", "Tolvek 1", " T1", 14000, false, 100, LineLayout::FullRGB,
     {0xFF, 0x21, 0xFE, 0xA7, 0xFF, 0x22, 0xEE, 0x14, 0xFF, 0x23, 0x04, 0x00,
      0xFF, 0x24, 0xFC, 0x99, 0xFF, 0x25, 0xEB, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
    {10, "SpeedT60", "Tolvek 2", " T2", 8000, false, 200, LineLayout::FullRGB,
     {0xFF, 0x21, 0xFD, 0xF4, 0xFF, 0x22, 0xEE, 0x14, 0xFF, 0x23, 0x04, 0x00,
      0xFF, 0x24, 0xFB, 0x3B, 0xFF, 0x25, 0xEC, 0x00, 0xFF, 0x06, 0xFF, 0x08}},
}};

// Samples per colour, red / green / blue plane starts, pixels per sample,
// bytes sent per line, least data bytes of a whole line, highest RxCount.
const LayoutInfo FullGBRInfo{341, 682, 0, 341, 1, 1024, 1010, 1029};
const LayoutInfo HalfGBRInfo{170, 340, 0, 170, 2, 511, 480, 520};
const LayoutInfo FullRGBInfo{341, 0, 341, 682, 1, 1024, 1010, 1029};
const LayoutInfo HalfRGBInfo{170, 0, 170, 340, 2, 511, 480, 520};
const LayoutInfo Wide340RGBInfo{340, 0, 340, 680, 1, 1023, 1010, 1029};

ModeControls* Controls = nullptr;

}  // namespace

const LayoutInfo& InfoOf(LineLayout layout)
{
    switch (layout) {
    case LineLayout::FullGBR: return FullGBRInfo;
    case LineLayout::HalfGBR: return HalfGBRInfo;
    case LineLayout::FullRGB: return FullRGBInfo;
    case LineLayout::HalfRGB: return HalfRGBInfo;
    case LineLayout::Wide340RGB: return Wide340RGBInfo;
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

const ModeInfo& Martin1()
{
    return Modes.front();
}

void SetModeControls(ModeControls* controls)
{
    Controls = controls;
}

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
