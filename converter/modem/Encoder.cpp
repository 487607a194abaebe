/*
 * Turns a mode's timings and a picture's samples into one unbroken run of audio. Header, lines and
 * call sign all pass through the same ToneWriter, which carries phase and fractional time from
 * tone to tone, so the order of the calls is the order on the air. The line counter never goes
 * back, so one Encoder serves one transmission.
 */
#include "modem/Encoder.h"

#include "modem/AirLines.h"
#include "modem/FskId.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>

namespace kt9 {

ToneWriter::ToneWriter(double sampleRate, float level) : rate_(sampleRate), level_(level) {}

// next_ stays at time_ rounded up, so a tone gets the samples whose index lies in [time_, end). At
// 11025 Hz a first tone of 30 ms lasts 330.75 samples: it writes 331, and the next tone begins
// 0.25 samples into its own phase.
void ToneWriter::Tone(double hz, double ms, std::vector<float>& out)
{
    const double end = time_ + ms * rate_ / 1000.0;
    const double step = hz / rate_;  // cycles per sample
    const std::int64_t count = static_cast<std::int64_t>(std::ceil(end)) - next_;
    if (count > 0) {
        // One exact phase per tone, then a rotation per sample: cheap and drift-free
        // over the few thousand samples a tone lasts.
        const double first = cycles_ + step * (static_cast<double>(next_) - time_);
        std::complex<double> z = std::polar(1.0, 2 * std::numbers::pi * first);
        const std::complex<double> w = std::polar(1.0, 2 * std::numbers::pi * step);
        for (std::int64_t n = 0; n < count; ++n) {
            out.push_back(level_ * static_cast<float>(z.imag()));
            z *= w;
        }
        next_ += count;
    }
    // Taken from the stored phase, not from z, so rounding in the rotation ends with the tone; a
    // tone too short to get a sample still moves phase and time.
    const double c = cycles_ + step * (end - time_);
    cycles_ = c - std::floor(c);
    time_ = end;
}

double LevelHz(int value) { return kBlackHz + (kWhiteHz - kBlackHz) * value / 255.0; }

// Keeps a reference to the mode, which must outlive the encoder.
Encoder::Encoder(const AirMode& mode, double sampleRate) : mode_(mode), tone_(sampleRate) {}

void Encoder::Vis(std::vector<float>& out)
{
    constexpr double kBitMs = 30;
    tone_.Tone(kLeaderHz, 300, out);
    tone_.Tone(kSyncHz, 10, out);
    tone_.Tone(kLeaderHz, 300, out);
    tone_.Tone(kSyncHz, kBitMs, out);  // start bit
    int ones = 0;
    // Lowest bit first: 44 (0101100) goes out as 0011010, and its three ones make the parity bit a
    // one.
    for (int bit = 0; bit < 7; ++bit) {
        const bool one = (mode_.vis >> bit) & 1;
        ones += one;
        tone_.Tone(one ? kVisOneHz : kVisZeroHz, kBitMs, out);
    }
    tone_.Tone(ones % 2 ? kVisOneHz : kVisZeroHz, kBitMs, out);  // even parity
    tone_.Tone(kSyncHz, kBitMs, out);                            // stop bit
    if (mode_.firstSyncMs > 0)
        tone_.Tone(kSyncHz, mode_.firstSyncMs, out);
}

void Encoder::Line(const ProtocolLine& line, std::vector<float>& out)
{
    const int n = mode_.samplesPerColour;
    if (static_cast<int>(line.size()) < DecodedLineBytes(mode_))
        throw std::invalid_argument("line too short for the mode");
    // The number moves on only after the size check, so a refused line writes nothing and leaves
    // the even and odd order intact.
    for (const LineStep& step : StepsOfLine(mode_, lineNumber_++)) {
        switch (step.kind) {
        case LineStep::Sync:
            tone_.Tone(kSyncHz, step.ms, out);
            break;
        case LineStep::Gap:
            tone_.Tone(step.hz, step.ms, out);
            break;
        case LineStep::Scan: {
            const double sampleMs = ScanMs(mode_, step.plane) / n;
            for (int i = 0; i < n; ++i)
                tone_.Tone(LevelHz(line[step.plane * n + i]), sampleMs, out);
            break;
        }
        }
    }
}

void Encoder::FskId(std::string_view callSign, std::vector<float>& out) { WriteFskId(tone_, callSign, out); }

std::vector<float> EncodePicture(const QImage& picture, const AirMode& mode, double sampleRate, std::string_view fskId)
{
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(TransmissionMs(mode) / 1000.0 * sampleRate) + 16);
    Encoder encoder(mode, sampleRate);
    encoder.Vis(out);
    for (const ProtocolLine& line : PictureToLines(picture, mode))
        encoder.Line(line, out);
    if (!fskId.empty())
        encoder.FskId(fskId, out);
    return out;
}

}  // namespace kt9
