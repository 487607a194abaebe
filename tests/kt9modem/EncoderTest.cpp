/*
 * The encoder's audio is checked from outside, by measuring what it sends: the frequency of header
 * and picture tones from their zero crossings, the length in samples, and the largest step between
 * neighbouring samples. An encoder carries its phase from call to call, so the continuity test
 * sends two lines through the same one. The header test builds a fresh encoder for each mode.
 * Lengths are compared with the mode's timing at several sample rates.
 */
#include "modem/Encoder.h"
#include "modem/TestPicture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kt9 {
namespace {

// Frequency of a stretch of audio from its rising zero crossings.
double MeasuredHz(const std::vector<float>& x, double rate, double fromMs, double toMs)
{
    const auto a = static_cast<std::size_t>(fromMs * rate / 1000), b = static_cast<std::size_t>(toMs * rate / 1000);
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t n = a; n + 1 < b; ++n) {
        if (x[n] < 0 && x[n + 1] >= 0) {
            // Linear interpolation puts the crossing between the samples: -0.1 followed by 0.3
            // gives n + 0.25.
            const double at = static_cast<double>(n) + x[n] / (x[n] - x[n + 1]);
            if (first < 0)
                first = at;
            last = at;
            ++crossings;
        }
    }
    // Five crossings span four periods, hence the minus one. Fewer than two give no finite result,
    // or none that passes a comparison.
    return (crossings - 1) * rate / (last - first);
}

TEST(Encoder, PhaseRunsOnAcrossEveryToneChange)
{
    for (double rate : {11025.0, 44100.0, 48000.0}) {
        const AirMode& t2 = *FindAirMode("t2");
        // Alternating extremes make the tone jump between its lowest and highest picture frequency
        // at every value, the hardest case for a continuous phase.
        ProtocolLine line(1023);
        for (std::size_t i = 0; i < line.size(); ++i)
            line[i] = i % 2 ? 255 : 0;  // black, white, black, ...
        std::vector<float> out;
        Encoder encoder(t2, rate);
        encoder.Line(line, out);
        encoder.Line(line, out);
        // A sine of at most 2300 Hz moves at most this far between samples; a phase
        // jump would move further.
        const double limit = 2 * std::numbers::pi * kWhiteHz / rate * kAirLevel * 1.001;
        // At 11025 Hz the limit is about 1.31 times the amplitude, at 48000 Hz about 0.30, so the
        // higher rates show smaller jumps.
        for (std::size_t n = 0; n + 1 < out.size(); ++n)
            ASSERT_LE(std::abs(out[n + 1] - out[n]), limit) << rate << " " << n;
    }
}

TEST(Encoder, TransmissionKeepsItsExactLength)
{
    const QImage picture = TestPicture();
    for (double rate : {11025.0, 44100.0, 48000.0}) {
        for (const char* name : {"m1", "s2", "t180"}) {
            const AirMode& m = *FindAirMode(name);
            // The header takes 910 ms, ending with the stop bit; some time before the first sync
            // may follow, then the picture lines.
            const double ms = 910 + m.firstSyncMs + kLinesPerPicture * m.lineMs;
            const auto audio = EncodePicture(picture, m, rate);
            // One sample of tolerance over the whole transmission means that rounding must not add
            // up from tone to tone or line to line.
            EXPECT_NEAR(static_cast<double>(audio.size()), ms * rate / 1000, 1.0) << name << " " << rate;
        }
    }
}

TEST(Encoder, VisHeaderSendsTheModesCode)
{
    const double rate = 44100;
    for (const AirMode& m : AirModes()) {
        std::vector<float> out;
        Encoder(m, rate).Vis(out);
        // Measuring starts and ends inside each tone, here 20 ms and for the bits 2 ms from the
        // edges, so that neighbouring tones do not bend the result.
        EXPECT_NEAR(MeasuredHz(out, rate, 20, 280), kLeaderHz, 3) << m.name;
        EXPECT_NEAR(MeasuredHz(out, rate, 612, 638), kSyncHz, 20) << m.name;  // start bit
        int ones = 0;
        for (int bit = 0; bit < 8; ++bit) {
            const double start = 640 + 30 * bit;
            // The seven code bits go out lowest first. The eighth makes the number of ones even:
            // after three ones it is sent as a one. It reads the count before its own value is
            // added.
            const bool one = bit < 7 ? (m.vis >> bit) & 1 : ones % 2;
            ones += one;
            EXPECT_NEAR(MeasuredHz(out, rate, start + 2, start + 28), one ? kVisOneHz : kVisZeroHz, 20)
                << m.name << " bit " << bit;
        }
        EXPECT_NEAR(MeasuredHz(out, rate, 882, 908), kSyncHz, 20) << m.name;  // stop bit
        EXPECT_NEAR(static_cast<double>(out.size()), (910 + m.firstSyncMs) * rate / 1000, 1.0) << m.name;
    }
}

TEST(Encoder, PictureLevelsMapOntoTheirTones)
{
    EXPECT_DOUBLE_EQ(LevelHz(0), 1500);
    EXPECT_DOUBLE_EQ(LevelHz(255), 2300);
    const double rate = 48000;
    const AirMode& sdx = *FindAirMode("sdx");
    std::vector<float> out;
    Encoder(sdx, rate).Line(ProtocolLine(1020, 128), out);
    // Inside the red scan, which follows the sync and its porch.
    const double red = ScanStartMs(sdx, 0);
    // A stretch of 290 ms holds hundreds of periods, which allows a far closer tolerance than the
    // short header bits.
    EXPECT_NEAR(MeasuredHz(out, rate, red + 10, red + 300), LevelHz(128), 2);
}

TEST(Encoder, ShortLineIsRefused)
{
    std::vector<float> out;
    Encoder encoder(*FindAirMode("m1"), 11025);
    // A line with too few values must throw and not be read past its end.
    EXPECT_THROW(encoder.Line(ProtocolLine(510, 0), out), std::invalid_argument);
}

}  // namespace
}  // namespace kt9
