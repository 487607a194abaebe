#pragma once
// Turns picture lines into SSTV audio.

#include "modem/AirModes.h"
#include "modem/ProtocolLine.h"

#include <QImage>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kt9 {

// Peak level of the audio we send (full scale is 1).
inline constexpr float kAirLevel = 0.5f;

// Phase-continuous FM: the phase runs on across every change of frequency, and each
// change falls at its exact time instead of the nearest sample, so long transmissions
// keep their timing at any sample rate.
class ToneWriter {
public:
    explicit ToneWriter(double sampleRate, float level = kAirLevel);
    void Tone(double hz, double ms, std::vector<float>& out);
    double SampleRate() const { return rate_; }

private:
    double rate_;
    float level_;
    double cycles_ = 0;      // phase at time_, in cycles, kept in [0, 1)
    double time_ = 0;        // end of what is scheduled, in samples (fractional)
    std::int64_t next_ = 0;  // index of the next sample to write
};

class Encoder {
public:
    Encoder(const AirMode&, double sampleRate);
    // Appends the VIS header (and the extra first sync of the modes that have one).
    void Vis(std::vector<float>& out);
    // Appends the next line; `line` holds DecodedLineBytes(mode) samples (more are
    // ignored, fewer throw std::invalid_argument).
    void Line(const ProtocolLine& line, std::vector<float>& out);
    // Appends the FSK ID of `callSign` (see FskId.h), which must be a valid one.
    void FskId(std::string_view callSign, std::vector<float>& out);
    double SampleRate() const { return tone_.SampleRate(); }
    const AirMode& Mode() const { return mode_; }

private:
    const AirMode& mode_;
    ToneWriter tone_;
    int lineNumber_ = 0;  // lines sent: even and odd lines differ in some modes
};

// Tone frequencies.
inline constexpr double kSyncHz = 1200;
inline constexpr double kBlackHz = 1500;
inline constexpr double kWhiteHz = 2300;
inline constexpr double kLeaderHz = 1900;
inline constexpr double kVisOneHz = 1100;
inline constexpr double kVisZeroHz = 1300;
double LevelHz(int value);  // 0..255 -> 1500..2300 Hz

// The whole transmission of a picture: VIS, all lines and, when `fskId` is given, the
// FSK ID. A picture of another size than the mode's is stretched to it first.
std::vector<float> EncodePicture(const QImage& picture, const AirMode&, double sampleRate, std::string_view fskId = {});

}  // namespace kt9
