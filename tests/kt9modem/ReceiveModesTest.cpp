// The modes the program cannot select: the colour conversion, how rows ride on the
// lines (Robot 36 alternation, PD line pairs), and round trips at their own size.

#include "Fixtures.h"
#include "modem/AirLines.h"
#include "modem/Channel.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/TestPicture.h"
#include "modem/YuvColour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt9 {
namespace {

const AirMode& Mode(const char* name) { return *FindAirMode(name); }

TEST(YuvColour, MatchesHandComputedValues)
{
    struct Case {
        QRgb rgb;
        double y, ry, by;
    };
    // Y = 16 + (65.481 R + 128.553 G + 24.966 B) / 255,
    // R-Y = 128 + (112 R - 93.786 G - 18.214 B) / 255, B-Y = 128 + (-37.797 R - 74.203 G + 112 B) / 255.
    const Case cases[] = {
        {qRgb(0, 0, 0), 16, 128, 128},
        {qRgb(255, 255, 255), 235, 128, 128},
        {qRgb(255, 0, 0), 81.481, 240, 90.203},
        {qRgb(0, 255, 0), 144.553, 34.214, 53.797},
        {qRgb(0, 0, 255), 40.966, 109.786, 240},
        {qRgb(128, 64, 32), 84.2662, 158.3955, 104.4588},
    };
    for (const Case& c : cases) {
        const Yuv yuv = RgbToYuv(c.rgb);
        EXPECT_NEAR(yuv.y, c.y, 1e-3) << qRed(c.rgb) << "," << qGreen(c.rgb) << "," << qBlue(c.rgb);
        EXPECT_NEAR(yuv.ry, c.ry, 1e-3);
        EXPECT_NEAR(yuv.by, c.by, 1e-3);
        const QRgb back = YuvToRgb(yuv);
        EXPECT_NEAR(qRed(back), qRed(c.rgb), 1);
        EXPECT_NEAR(qGreen(back), qGreen(c.rgb), 1);
        EXPECT_NEAR(qBlue(back), qBlue(c.rgb), 1);
    }
}

// Two rows of a picture in two colours, the rest grey.
QImage TwoRows(const AirMode& mode, QRgb first, QRgb second)
{
    QImage picture(PictureSize(mode), QImage::Format_RGB32);
    picture.fill(qRgb(128, 128, 128));
    for (int x = 0; x < picture.width(); ++x) {
        picture.setPixel(x, 0, first);
        picture.setPixel(x, 1, second);
    }
    return picture;
}

TEST(AirLines, Robot36SendsRedDifferenceOnEvenAndBlueDifferenceOnOddLines)
{
    const AirMode& r36 = Mode("r36");
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    const std::vector<ProtocolLine> lines = PictureToLines(TwoRows(r36, red, blue), r36);
    const int n = r36.samplesPerColour;
    ASSERT_EQ(static_cast<int>(lines.size()), 240);
    // Each line carries its own luminance; the pair shares its colour differences,
    // R-Y on the even and B-Y on the odd line, averaged over both rows.
    EXPECT_EQ(lines[0][0], 81);                                   // Y of red
    EXPECT_EQ(lines[1][0], 41);                                   // Y of blue
    EXPECT_EQ(lines[0][n], std::lround((240 + 109.786) / 2));     // R-Y of the pair
    EXPECT_EQ(lines[1][2 * n], std::lround((90.203 + 240) / 2));  // B-Y of the pair
    EXPECT_EQ(StepsOfLine(r36, 0)[5].plane, 1);
    EXPECT_EQ(StepsOfLine(r36, 1)[5].plane, 2);
    EXPECT_EQ(StepsOfLine(r36, 0)[3].hz, 1500);  // separator tone says which follows
    EXPECT_EQ(StepsOfLine(r36, 1)[3].hz, 2300);

    // Rows come out only with the odd line, both with the pair's colour.
    RowAssembler assembler(r36);
    EXPECT_EQ(assembler.Add(0, lines[0]), 0);
    EXPECT_EQ(assembler.Add(1, lines[1]), 2);
    const QRgb row0 = assembler.Picture().pixel(5, 0), row1 = assembler.Picture().pixel(5, 1);
    EXPECT_EQ(row0, YuvToRgb({81, double(lines[0][n]), double(lines[1][2 * n])}));
    EXPECT_EQ(row1, YuvToRgb({41, double(lines[0][n]), double(lines[1][2 * n])}));
}

TEST(AirLines, PdLineCarriesARowPairAroundSharedColourDifferences)
{
    const AirMode& pd = Mode("PD120");
    const QRgb white = qRgb(255, 255, 255), green = qRgb(0, 255, 0);
    const std::vector<ProtocolLine> lines = PictureToLines(TwoRows(pd, white, green), pd);
    const int n = pd.samplesPerColour;
    ASSERT_EQ(static_cast<int>(lines.size()), 248);
    ASSERT_EQ(static_cast<int>(lines[0].size()), 4 * 640);
    EXPECT_EQ(lines[0][0], 235);                                  // Y of the first row
    EXPECT_EQ(lines[0][n], std::lround((128 + 34.214) / 2));      // R-Y of both
    EXPECT_EQ(lines[0][2 * n], std::lround((128 + 53.797) / 2));  // B-Y of both
    EXPECT_EQ(lines[0][3 * n], 145);                              // Y of the second row
    RowAssembler assembler(pd);
    EXPECT_EQ(assembler.Add(0, lines[0]), 2);
    EXPECT_EQ(assembler.Picture().pixel(0, 0), YuvToRgb({235, double(lines[0][n]), double(lines[0][2 * n])}));
    EXPECT_EQ(assembler.Picture().pixel(0, 1), YuvToRgb({145, double(lines[0][n]), double(lines[0][2 * n])}));
}

TEST(AirModes, ReceiveOnlyModesSpendTheirLineTime)
{
    int receiveOnly = 0;
    for (const AirMode& m : AllAirModes()) {
        if (m.programMode)
            continue;
        ++receiveOnly;
        for (int line = 0; line < 2; ++line) {
            double sum = 0;
            for (const LineStep& s : StepsOfLine(m, line))
                sum += s.kind == LineStep::Scan ? ScanMs(m, s.plane) : s.ms;
            EXPECT_NEAR(sum, m.lineMs, 1e-9) << m.name;
        }
        EXPECT_EQ(m.lines * (m.planes == 4 ? 2 : 1), m.height) << m.name;
        EXPECT_EQ(FindAirModeByVis(m.vis), &m) << m.name;
        EXPECT_NE(m.source, nullptr);
    }
    EXPECT_EQ(receiveOnly, 9);
}

enum class Air { Clean, Noise10dB, Plus50Hz, Minus50Hz, FastClock, SlowClock };

struct Trip {
    const char* mode;
    double rate;
    Air air;
    double least;  // dB against what the mode carries, about 2 dB below what we measure
};

std::string Describe(const Trip& t)
{
    static const char* const kAir[] = {"clean", "10 dB SNR", "+50 Hz", "-50 Hz", "clock +0.5 %", "clock -0.5 %"};
    return std::string(t.mode) + " at " + std::to_string(static_cast<int>(t.rate)) + " Hz, " +
           kAir[static_cast<int>(t.air)];
}

TEST(RoundTrip, ReceiveOnlyModesAtTheirOwnSize)
{
    const Trip trips[] = {
        {"r36", 48000, Air::Clean, 42},
        {"r72", 44100, Air::Clean, 49},
        {"pd50", 48000, Air::Clean, 61},
        {"pd90", 44100, Air::Clean, 65.5},
        {"pd120", 48000, Air::Clean, 52},
        {"pd120", 44100, Air::Clean, 52},
        {"pd160", 44100, Air::Clean, 63.5},
        {"pd180", 48000, Air::Clean, 58},
        {"pd240", 44100, Air::Clean, 61},
        {"pd290", 48000, Air::Clean, 65.5},
        {"r36", 48000, Air::Noise10dB, 29},
        {"pd120", 44100, Air::Noise10dB, 31},
        {"r36", 44100, Air::Plus50Hz, 42},
        {"pd120", 48000, Air::Minus50Hz, 48},
        {"r72", 48000, Air::FastClock, 45.5},
        {"pd180", 44100, Air::SlowClock, 52.5},
    };
    unsigned seed = 7;
    for (const Trip& t : trips) {
        const AirMode& mode = Mode(t.mode);
        const QImage source = TestPicture().scaled(PictureSize(mode), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double clock = t.air == Air::FastClock ? 1.005 : t.air == Air::SlowClock ? 0.995 : 1.0;
        std::vector<float> audio = test::WithSilence(EncodePicture(source, mode, t.rate * clock), t.rate);
        if (t.air == Air::Noise10dB)
            test::AddNoise(audio, 10, t.rate, seed++);
        if (t.air == Air::Plus50Hz || t.air == Air::Minus50Hz)
            audio = ShiftFrequency(audio, t.rate, t.air == Air::Plus50Hz ? 50 : -50);
        const auto got = DecodeSamples(audio, t.rate, nullptr);
        const std::string what = Describe(t);
        ASSERT_TRUE(got) << what;
        EXPECT_EQ(got->mode, &mode) << what;
        EXPECT_EQ(got->lines, mode.lines) << what;
        ASSERT_EQ(got->picture.size(), PictureSize(mode)) << what;
        const double psnr = test::PicturePsnr(got->picture, test::Carried(source, mode));
        EXPECT_GE(psnr, t.least) << what;
        std::printf("%-32s %.1f dB\n", what.c_str(), psnr);
    }
}

TEST(RoundTrip, TwoMinutesOfNoiseHoldNoPicture)
{
    // Noise alone, for the file decoder (any VIS, then sync lock in the program's
    // modes) and for the box's streaming decoder in Martin 1.
    constexpr double rate = 11025;
    const std::vector<float> noise = test::GaussianNoise(120, rate, 0.2f, 3);
    EXPECT_FALSE(DecodeSamples(noise, rate, nullptr));
    Decoder decoder(rate);
    for (const DecoderEvent& e : test::Events(decoder, noise, 4096))
        EXPECT_NE(e.kind, DecoderEvent::PictureStart) << (e.mode ? e.mode->name : "?");
}

}  // namespace
}  // namespace kt9

namespace kt9 {
namespace {

TEST(RoundTrip, WithoutItsVisAReceiveOnlyModeStartsNothing)
{
    // Sync lock stays with the program's modes, so that noise cannot start a Robot
    // picture: the same lines without their VIS give no Robot picture (whatever a
    // program's mode makes of their syncs).
    constexpr double rate = 11025;
    const AirMode& r36 = Mode("r36");
    std::vector<float> audio(static_cast<std::size_t>(rate), 0.0f);
    Encoder encoder(r36, rate);
    for (const ProtocolLine& line : PictureToLines(TestPicture(), r36))
        encoder.Line(line, audio);
    audio.resize(audio.size() + static_cast<std::size_t>(rate), 0.0f);
    const auto locked = DecodeSamples(audio, rate, nullptr);
    EXPECT_TRUE(!locked || locked->mode->programMode) << locked->mode->name;
    // With it, the picture is there.
    std::vector<float> announced;
    Encoder(r36, rate).Vis(announced);
    announced.insert(announced.end(), audio.begin() + static_cast<std::ptrdiff_t>(rate), audio.end());
    const auto got = DecodeSamples(test::WithSilence(announced, rate), rate, nullptr);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->mode, &r36);
}

}  // namespace
}  // namespace kt9
