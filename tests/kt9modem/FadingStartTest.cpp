// Pictures through a fading short-wave path start where they are: the fades must not
// hide the header or move the start. Lines follow the stronger echo, and the samples
// an echo garbles are filled from around them.

#include "CachedTestPicture.h"
#include "Corpus.h"
#include "Fixtures.h"
#include "modem/AirModes.h"
#include "modem/Channel.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/Noise.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace kt9 {
namespace {

const Fading& Preset(const char* name)
{
    for (const Fading& f : FadingPresets())
        if (!std::strcmp(f.name, name))
            return f;
    throw std::invalid_argument(name);
}

TEST(FadingStart, TheVisIsReadThroughFlutter)
{
    // 10 Hz flutter changes the level many times within the header: read as noise, it
    // moved every tone the header was read by, and these fades left no header.
    constexpr double kRate = 48000;
    const AirMode& m = *FindAirMode("m1");
    std::vector<float> start = EncodePicture(CachedTestPicture(), m, kRate);
    start.resize(static_cast<std::size_t>(3 * kRate));  // the header and a few lines
    for (const unsigned seed : {1014u, 1023u}) {
        std::vector<float> audio = FadingPath(test::WithSilence(start, kRate), kRate, Preset("flutter"), seed);
        AddSteadyNoise(audio.data(), audio.size(), 30, kRate, seed + 1);
        Decoder decoder(kRate);
        decoder.SetCurrentMode(m);
        const auto events = test::Events(decoder, audio, 4096);
        ASSERT_FALSE(events.empty()) << seed;
        EXPECT_EQ(events.front().kind, DecoderEvent::PictureStart) << seed;
        EXPECT_TRUE(events.front().viaVis) << seed;
        EXPECT_NEAR(events.front().mistuningHz, 0, 15) << seed;
    }
}

TEST(FadingStart, AHeaderHalfABitOffIsNotTaken)
{
    // Through flutter the start and stop bits may pass half a bit early or late, where
    // each bit is read across its edge: such a reading gave another mode's code (Robot
    // 36 or Scottie 1 for Martin 1) or none, and the picture was lost. These fades did that.
    constexpr double kRate = 48000;
    const struct {
        const char* mode;
        unsigned seed;
    } cases[] = {{"sdx", 1023}, {"sdx", 1035}, {"s1", 1004}, {"m1", 1000}, {"m1", 1001}};
    for (const auto& c : cases) {
        const AirMode& m = *FindAirMode(c.mode);
        std::vector<float> start = EncodePicture(CachedTestPicture(), m, kRate);
        start.resize(static_cast<std::size_t>(3 * kRate));  // the header and a few lines
        std::vector<float> audio = FadingPath(test::WithSilence(start, kRate), kRate, Preset("flutter"), c.seed);
        AddSteadyNoise(audio.data(), audio.size(), 30, kRate, c.seed + 1);
        Decoder decoder(kRate);
        decoder.SetAnyVis(true);
        const auto events = test::Events(decoder, audio, 4096);
        ASSERT_FALSE(events.empty()) << c.mode << " " << c.seed;
        EXPECT_EQ(events.front().kind, DecoderEvent::PictureStart) << c.mode << " " << c.seed;
        EXPECT_EQ(events.front().mode, &m) << c.mode << " " << c.seed;
    }
}

TEST(FadingStart, LinesMoveWithTheStrongerEcho)
{
    // Two paths 2 ms apart; halfway through the picture the late one becomes the
    // stronger, and the picture with its syncs arrives 2 ms (four samples) later. A
    // line read only by the clock fitted through both halves is off by up to four
    // samples after the change; each line read where its syncs put it stays within
    // about one. A photograph, whose rows all have detail to place them by.
    constexpr double kRate = 11025;
    const AirMode& m = *FindAirMode("m1");
    const QImage photo = corpus::Photo("astronaut", QSize(m.width, m.height));
    const std::vector<float> sent = test::WithSilence(EncodePicture(photo, m, kRate), kRate);
    const auto delay = static_cast<std::size_t>(0.002 * kRate);
    const std::size_t half = sent.size() / 2;
    std::vector<float> audio(sent.size());
    for (std::size_t n = delay; n < sent.size(); ++n) {
        const bool lateStronger = n >= half;
        audio[n] = (lateStronger ? 0.1f : 1.0f) * sent[n] + (lateStronger ? 1.0f : 0.1f) * sent[n - delay];
    }
    const auto got = DecodeSamples(audio, kRate, &m);
    ASSERT_TRUE(got);
    for (int row = 0; row < 256; row += 8)
        EXPECT_LT(std::abs(test::Shift(got->grid[row], photo, row, m)), 1.5) << "row " << row;
}

TEST(FadingPath, TheSamplesALongEchoGarblesAreFilledFromAroundThem)
{
    // Two paths 2 ms apart fading in turn (the "poor" path): where the arrivals meet,
    // samples come out far off, far more than the noise explains, and smoothed in
    // with their neighbours they smeared the lines (25.1 dB; filled from around them,
    // 26.5). The top of a photograph.
    constexpr double kRate = 11025;
    constexpr int kRows = 96;
    const AirMode& m = *FindAirMode("m1");
    const QImage photo = corpus::Photo("coffee", QSize(m.width, m.height));
    std::vector<float> sent = EncodePicture(photo, m, kRate);
    sent.resize(static_cast<std::size_t>((TransmissionMs(m) - (m.lines - kRows) * m.lineMs) / 1000 * kRate));
    constexpr unsigned kSeed = 77;
    std::vector<float> audio = FadingPath(test::WithSilence(sent, kRate), kRate, Preset("poor"), kSeed);
    AddSteadyNoise(audio.data(), audio.size(), 30, kRate, kSeed + 1);
    const auto got = DecodeSamples(audio, kRate, &m);
    ASSERT_TRUE(got);
    EXPECT_GE(test::Psnr(got->grid, photo, m, kRows), 25.8);
}

}  // namespace
}  // namespace kt9
