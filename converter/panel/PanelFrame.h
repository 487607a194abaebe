// What the serving loop hands the front panel, one frame at a time: the box's
// state and how the air sounded since the frame before. Plain data, copied
// from one thread to the other.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>

namespace kt9 {

// The waterfall's band and its resolution.
inline constexpr double kPanelLowHz = 800;
inline constexpr double kPanelHighHz = 2600;
inline constexpr double kPanelBinHz = 10;
inline constexpr int kPanelBins = 181;
// Below this the waterfall is black and the meters empty, dB of full scale.
inline constexpr float kPanelFloorDb = -100;

inline constexpr double PanelBinHz(int bin) { return kPanelLowHz + bin * kPanelBinHz; }

enum class BoxActivity : std::uint8_t { Idle, Waiting, Receiving, Transmitting };

// Mode names point into the mode table, which lives as long as the program.
struct PanelState {
    bool programConnected = false;
    BoxActivity activity = BoxActivity::Idle;
    const char* mode = "";  // receiving: the picture's; else the mode selected
    int line = 0;           // lines received or aired so far
    bool pttOn = false;
    std::optional<double> mistuningHz;      // of the picture now or last heard
    std::optional<double> snrDb;            // of the picture now heard
    const char* lastPictureMode = nullptr;  // the last picture that ended
    std::time_t lastPictureTime = 0;        // its end, UTC
};

using PanelRow = std::array<float, kPanelBins>;

struct PanelFrame {
    PanelState state;
    float inputPeak = 0;  // since the frame before, full scale is 1
    float inputRms = 0;
    float outputPeak = 0;
    std::uint64_t clips = 0;  // input clippings so far
    PanelRow bandDb{};        // of the latest air; all kPanelFloorDb when none came
};

}  // namespace kt9
