// Audio that holds no picture gives none, a picture after it decodes as if alone,
// and a picture whose VIS was lost still starts by its syncs.

#include "CachedTestPicture.h"
#include "Fixtures.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/FileTools.h"
#include "modem/NoiseSource.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QTemporaryDir>

#include <iostream>
#include <sstream>

namespace kt9 {
namespace {

// The first `lines` lines of the transmission without its VIS header, as heard when
// the header was lost.
std::vector<float> WithoutVis(const AirMode& mode, double rate, int lines)
{
    std::vector<float> vis;
    Encoder(mode, rate).Vis(vis);
    const std::vector<float> whole = EncodePicture(CachedTestPicture(), mode, rate);
    const auto kept = static_cast<std::ptrdiff_t>((mode.firstSyncMs + lines * mode.lineMs) / 1000 * rate);
    const auto from = whole.begin() + static_cast<std::ptrdiff_t>(vis.size());
    return {from, from + std::min(kept, whole.end() - from)};
}

struct NoiseCase {
    NoiseKind kind;
    double dbfs;
    double rate;
    double seconds;
};

std::string Name(const NoiseCase& c)
{
    return NoiseKindName(c.kind) + " " + std::to_string(static_cast<int>(c.dbfs)) + " dBFS " +
           std::to_string(static_cast<int>(c.rate)) + " Hz";
}

// Short versions of the long runs the false-picture count makes; mostly at the low
// rate, where the decoder's cost is least, and at the recording rates for the kinds
// a sound card gives.
const NoiseCase kNoise[] = {
    {NoiseKind::Silence, 0, 11025, 15},
    {NoiseKind::Lsb, 0, 11025, 15},
    {NoiseKind::White, -60, 11025, 15},
    {NoiseKind::White, -20, 11025, 15},
    {NoiseKind::White, 0, 11025, 15},
    {NoiseKind::Pink, -60, 11025, 15},
    {NoiseKind::Pink, -20, 11025, 15},
    {NoiseKind::Pink, 0, 11025, 15},
    {NoiseKind::Band, -60, 11025, 15},
    {NoiseKind::Band, -20, 11025, 15},
    {NoiseKind::Band, 0, 11025, 15},
    {NoiseKind::Silence, 0, 44100, 5},
    {NoiseKind::Lsb, 0, 44100, 5},
    {NoiseKind::Pink, -20, 44100, 5},
    {NoiseKind::Lsb, 0, 48000, 5},
    {NoiseKind::Band, 0, 48000, 5},
};

TEST(NoPicture, NoiseSilenceAndHissHoldNone)
{
    std::uint32_t seed = 1;
    for (const NoiseCase& c : kNoise) {
        const auto audio =
            NoiseSource(c.kind, c.dbfs, c.rate, seed++).Take(static_cast<std::size_t>(c.seconds * c.rate));
        const auto got = DecodeSamples(audio, c.rate, nullptr);
        EXPECT_FALSE(got) << Name(c) << ": " << (got ? got->mode->name : "");
    }
}

TEST(NoPicture, EightChannelNoiseFileHoldsNone)
{
    constexpr int kChannels = 8;
    constexpr double kRate = 11025;
    QTemporaryDir dir;
    const std::string wav = dir.filePath("noise8.wav").toStdString();
    {
        SF_INFO info{};
        info.samplerate = static_cast<int>(kRate);
        info.channels = kChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        std::vector<NoiseSource> channels;
        for (int k = 0; k < kChannels; ++k)
            channels.emplace_back(k % 2 ? NoiseKind::Pink : NoiseKind::Band, -6.0 * k, kRate, 10u + k);
        std::vector<float> frame(kChannels);
        for (int i = 0; i < static_cast<int>(30 * kRate); ++i) {
            for (int k = 0; k < kChannels; ++k)
                channels[k].Fill(&frame[k], 1);
            sf_writef_float(file, frame.data(), 1);
        }
        sf_close(file);
    }
    std::ostringstream said;
    std::streambuf* const before = std::cerr.rdbuf(said.rdbuf());
    const int code = RunFileTool({"decode", wav, dir.filePath("none.bmp").toStdString()});
    std::cerr.rdbuf(before);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said.str(), "kt9modem: " + wav + ": no SSTV picture found\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("none.bmp")));
}

double PsnrOf(const std::vector<float>& audio, double rate, const AirMode& mode)
{
    const auto got = DecodeSamples(audio, rate, nullptr);
    if (!got || got->mode != &mode)
        return 0;
    return test::Psnr(got->grid, CachedTestPicture(), mode);
}

void Append(std::vector<float>& to, const std::vector<float>& more) { to.insert(to.end(), more.begin(), more.end()); }

TEST(NoPicture, PictureAfterTwoMinutesOfNoiseDecodesAsIfAlone)
{
    constexpr double kRate = 11025;
    // Every kind at every level and rate: the false-picture bench (--after).
    const NoiseCase before[] = {
        {NoiseKind::Silence, 0, kRate, 120},
        {NoiseKind::Lsb, 0, kRate, 120},
        {NoiseKind::Pink, 0, kRate, 120},
        {NoiseKind::Band, -20, kRate, 120},
    };
    std::uint32_t seed = 20;
    for (const char* name : {"m1", "s1"}) {
        const AirMode& m = *FindAirMode(name);
        const std::vector<float> transmission = test::WithSilence(EncodePicture(CachedTestPicture(), m, kRate), kRate);
        const double alone = PsnrOf(transmission, kRate, m);
        ASSERT_GE(alone, 35) << name;
        for (const NoiseCase& c : before) {
            std::vector<float> audio =
                NoiseSource(c.kind, c.dbfs, c.rate, seed++).Take(static_cast<std::size_t>(c.seconds * c.rate));
            Append(audio, transmission);
            EXPECT_NEAR(PsnrOf(audio, kRate, m), alone, 0.5) << name << " after " << Name(c);
        }
    }
}

TEST(NoPicture, VisPictureReplacesTheSyncLockGuessBeforeIt)
{
    // The last lines of a picture whose start was missed, then a picture with its VIS.
    constexpr double kRate = 11025;
    const AirMode& m = *FindAirMode("m1");
    std::vector<float> audio;
    Encoder tail(m, kRate);
    for (int row = 200; row < kLinesPerPicture; ++row)
        tail.Line(PictureRowToProtocolLine(CachedTestPicture(), row, m), audio);
    Append(audio, EncodePicture(CachedTestPicture(), m, kRate));
    audio = test::WithSilence(audio, kRate);

    Decoder decoder(kRate);
    decoder.SetCurrentMode(m);
    const auto events = test::Events(decoder, audio, 4096);
    std::vector<const DecoderEvent*> starts;
    for (const DecoderEvent& e : events)
        if (e.kind == DecoderEvent::PictureStart)
            starts.push_back(&e);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_FALSE(starts[0]->viaVis);
    EXPECT_TRUE(starts[1]->viaVis);
    const std::vector<DecoderEvent> afterVis(events.begin() + (starts[1] - events.data()), events.end());
    EXPECT_GE(test::Psnr(test::Lines(afterVis), CachedTestPicture(), m), 35);

    // The whole-file decoder takes the announced picture, not the guess.
    const auto got = DecodeSamples(audio, kRate, nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->lines, kLinesPerPicture);
    EXPECT_GE(test::Psnr(got->grid, CachedTestPicture(), m), 35);
}

TEST(NoPicture, SyncLockWithoutVisInEveryMode)
{
    constexpr double kRate = 11025;
    struct Case {
        double snrDb;
        double least;
    };
    // At 10 dB a few pulses lock; at 2 dB it takes the pulses of several lines more,
    // and the lines before the lock must still count (15 to 18 dB in Martin 2, Tolvek
    // 180 and Tolvek 2 where the lock's first pulse was taken for line 0). The start is
    // what counts: the first quarter of the picture shows it.
    constexpr int kLines = 64;
    for (const Case c : {Case{10, 24}, Case{2, 20}}) {
        unsigned seed = 1;
        for (const AirMode& m : AirModes()) {
            const std::string what = std::string(m.name) + " at " + std::to_string(static_cast<int>(c.snrDb)) + " dB";
            std::vector<float> audio = test::WithSilence(WithoutVis(m, kRate, kLines), kRate);
            test::AddNoise(audio, c.snrDb, kRate, seed++);
            Decoder decoder(kRate);
            decoder.SetCurrentMode(m);
            const auto events = test::Events(decoder, audio, 4096);
            ASSERT_FALSE(events.empty()) << what;
            EXPECT_EQ(events.front().kind, DecoderEvent::PictureStart) << what;
            EXPECT_FALSE(events.front().viaVis) << what;
            EXPECT_EQ(events.front().mode, &m) << what;
            EXPECT_GE(test::Psnr(test::Lines(events), CachedTestPicture(), m, kLines), c.least) << what;
        }
    }
}

}  // namespace
}  // namespace kt9
