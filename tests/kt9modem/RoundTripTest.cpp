// Encode -> decode through the whole modem, on our own smooth test picture, measured
// on the protocol grid.

#include "CachedTestPicture.h"
#include "Fixtures.h"
#include "modem/Channel.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt9 {
namespace {

using test::Psnr;

struct Received {
    std::optional<DecodedPicture> picture;
    double psnr = 0;
};

// Sends the picture in `mode` at `sendRate`, lets `channel` act on it, and decodes it
// at `receiveRate` with the VIS deciding the mode.
template <typename ChannelFn>
Received RoundTrip(const AirMode& mode, double sendRate, double receiveRate, ChannelFn channel)
{
    std::vector<float> audio = test::WithSilence(EncodePicture(CachedTestPicture(), mode, sendRate), sendRate);
    channel(audio);
    Received r;
    r.picture = DecodeSamples(audio, receiveRate, nullptr);
    if (r.picture)
        r.psnr = Psnr(r.picture->grid, CachedTestPicture(), mode);
    return r;
}

void ExpectPicture(const Received& r, const AirMode& mode, double least, const std::string& what)
{
    ASSERT_TRUE(r.picture) << what;
    EXPECT_EQ(r.picture->mode, &mode) << what;
    EXPECT_EQ(r.picture->lines, kLinesPerPicture) << what;
    EXPECT_GE(r.psnr, least) << what;
}

TEST(RoundTrip, CleanEveryMode)
{
    for (const AirMode& m : AirModes()) {
        const Received r = RoundTrip(m, 11025, 11025, [](auto&) {});
        ExpectPicture(r, m, 35, m.name);
    }
}

TEST(RoundTrip, CleanAtOtherSampleRates)
{
    const std::pair<const char*, double> cases[] = {
        {"m1", 44100}, {"s2", 48000}, {"t2", 48000}, {"m2", 22050}, {"t1", 8000}};
    for (const auto& [name, rate] : cases) {
        const AirMode& m = *FindAirMode(name);
        ExpectPicture(RoundTrip(m, rate, rate, [](auto&) {}), m, 35, std::string(name) + " " + std::to_string(rate));
    }
}

TEST(RoundTrip, WhiteNoise)
{
    struct Case {
        double snrDb;
        double least;
    };
    // 10 dB keeps a good picture; 0 dB keeps it aligned (a picture off by a line or
    // a few samples scores far lower on the grid).
    for (const Case c : {Case{10, 26}, Case{0, 18}}) {
        unsigned seed = 1;
        for (const AirMode& m : AirModes()) {
            const Received r = RoundTrip(m, 11025, 11025, [&](auto& a) { test::AddNoise(a, c.snrDb, 11025, seed++); });
            ExpectPicture(r, m, c.least, std::string(m.name) + " at " + std::to_string(c.snrDb) + " dB");
        }
    }
}

TEST(RoundTrip, SenderClockOffByHalfAPercent)
{
    // The sender's clock runs fast or slow: its audio, played at the nominal rate, is
    // stretched or squeezed. One sign per mode, alternating.
    double error = 0.005;
    for (const AirMode& m : AirModes()) {
        const std::string what = std::string(m.name) + " clock " + std::to_string(error);
        const Received r = RoundTrip(m, 11025 * (1 + error), 11025, [](auto&) {});
        error = -error;
        ExpectPicture(r, m, 35, what);
        if (!r.picture)
            continue;
        for (int row : {0, 128, 250, 255})
            EXPECT_LT(std::abs(test::Shift(r.picture->grid[row], CachedTestPicture(), row, m)), 1.0)
                << what << " row " << row;
    }
}

TEST(RoundTrip, MistunedReceiver)
{
    double shift = 50;
    for (const AirMode& m : AirModes()) {
        const Received r = RoundTrip(m, 11025, 11025, [&](auto& a) { a = ShiftFrequency(a, 11025, shift); });
        ExpectPicture(r, m, 32, std::string(m.name) + " " + std::to_string(shift) + " Hz");
        shift = -shift;
    }
}

}  // namespace
}  // namespace kt9
