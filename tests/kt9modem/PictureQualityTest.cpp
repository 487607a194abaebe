// What the decoder makes of real pictures: the detail of a clean signal kept, the
// colours of a photograph right in every mode, quality following the noise.

#include "Corpus.h"
#include "Fixtures.h"
#include "modem/AirLines.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/TestPicture.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <gtest/gtest.h>

namespace kt9 {
namespace {

const QSize kSize(kPictureWidth, kPictureHeight);

std::optional<DecodedPicture> RoundTrip(
    const QImage& picture, const AirMode& mode, double rate, double snrDb = 99, unsigned seed = 7)
{
    auto audio = test::WithSilence(EncodePicture(picture, mode, rate), rate);
    if (snrDb < 99)
        test::AddNoise(audio, snrDb, rate, seed);
    return DecodeSamples(audio, rate, nullptr);
}

// The picture as the mode's layout carries it (the half layouts every other pixel).
QImage OnTheGrid(const QImage& picture, const AirMode& mode)
{
    std::vector<ProtocolLine> lines;
    for (int row = 0; row < kLinesPerPicture; ++row)
        lines.push_back(PictureRowToProtocolLine(picture, row, mode));
    return ProtocolLinesToPicture(lines, mode);
}

TEST(PictureQuality, TolvekDecodesPhotographsInTheirColoursInEitherSplit)
{
    // The face is full of fine texture, and its colours meet evenly where our scans
    // meet: its jumps inside the scans once passed for the boundaries of the other
    // split, clean and in some noise, and a few lines did not show the 2 : 4 : 2
    // split a sender used. The noise of these seeds swayed the choice.
    struct Case {
        const char* mode;
        bool split242;
        const char* photo;
        double snrDb;  // 99: clean
        unsigned seed;
        double least;  // dB
    };
    const Case cases[] = {{"t2", false, "face", 99, 0, 30}, {"t2", false, "face", 20, 1370124836, 22},
        {"t1", false, "face", 20, 2377347836, 22}, {"t2", true, "face", 99, 0, 30},
        {"t1", true, "rocket", 15, 3261242758, 22}};
    for (const Case& c : cases) {
        const QImage photo = corpus::Photo(c.photo, kSize);
        const AirMode& mode = *FindAirMode(c.mode);
        const auto got = RoundTrip(photo, c.split242 ? *ReceiveVariant(mode) : mode, 48000, c.snrDb, c.seed);
        const std::string what = std::string(c.mode) + (c.split242 ? " 2:4:2 " : " equal ") + c.photo + " at " +
                                 std::to_string(static_cast<int>(c.snrDb)) + " dB";
        ASSERT_TRUE(got) << what;
        EXPECT_EQ(got->mode, &mode) << what;
        EXPECT_GE(test::Psnr(got->grid, photo, mode), c.least) << what;
        // The colours in the middle of the picture, where the split matters most.
        double difference[3] = {0, 0, 0};
        for (int y = 64; y < 192; ++y) {
            for (int x = 100; x < 240; ++x) {
                const QRgb a = got->picture.pixel(x, y), b = photo.pixel(x, y);
                difference[0] += qRed(a) - qRed(b), difference[1] += qGreen(a) - qGreen(b),
                    difference[2] += qBlue(a) - qBlue(b);
            }
        }
        for (double d : difference)
            EXPECT_LT(std::abs(d) / (128 * 140), 4) << what;
    }
}

TEST(PictureQuality, CleanRoundTripsKeepTheCardsLinePairs)
{
    // Line pairs down to `period` pixels keep three quarters of the contrast the
    // mode's layout carries (where it carries them), across the lines and down.
    struct Case {
        const char* mode;
        double rate;
        int period;
    };
    const Case cases[] = {{"m1", 11025, 2}, {"sdx", 22050, 2}, {"t2", 48000, 4}, {"s2", 44100, 4}, {"t180", 8000, 6}};
    const QImage card = corpus::ResolutionCard(kSize);
    for (const Case& c : cases) {
        const AirMode& mode = *FindAirMode(c.mode);
        const auto got = RoundTrip(card, mode, c.rate);
        ASSERT_TRUE(got) << c.mode;
        const QImage carried = OnTheGrid(card, mode);
        for (const corpus::LinePairs& patch : corpus::ResolutionCardLinePairs(kSize)) {
            const double most = corpus::LinePairContrast(carried, patch);
            if (patch.period < c.period || most < 100)
                continue;
            EXPECT_GE(corpus::LinePairContrast(got->picture, patch), 0.75 * most)
                << c.mode << " at " << c.rate << " Hz, period " << patch.period
                << (patch.orientation == Qt::Horizontal ? " across" : " down");
        }
    }
}

TEST(PictureQuality, CleanPhotographsComeBackAtFullDetail)
{
    // No noise: each sample's mean frequency read from the phase over exactly its
    // stretch, the pass band's smear of the jumps taken back out. With the smear left
    // in, these came back 3 to 6 dB lower; with only its share on the next sample taken
    // out and the mirror image's share left in, the short samples of Tolvek 2 and of
    // Robot 36's colour lost 2 to 4 dB more (the card: no photograph, its edges sharper).
    // The shortest samples' finest line pairs (the card's, a few tenths of a millisecond
    // a sample) come through the pass band weakened beyond what the first-order smear
    // and mirror models take out: with the front end made anew and its difference from
    // the stream heard taken out too, the card came back 10 to 16 dB higher, the
    // photographs in those samples 2 to 4 dB.
    struct Case {
        const char* mode;
        double rate;
        const char* photo;  // null: the resolution card
        double least;       // dB
    };
    const Case cases[] = {{"m1", 11025, "coffee", 47}, {"s2", 48000, "astronaut", 45}, {"t180", 44100, "rocket", 48},
        {"pd50", 48000, "chelsea", 49.5}, {"t2", 48000, "face", 44.5}, {"r36", 48000, nullptr, 44},
        {"pd120", 48000, nullptr, 43.5}, {"pd50", 44100, nullptr, 52.5}};
    for (const Case& c : cases) {
        const AirMode& mode = *FindAirMode(c.mode);
        const QSize size = mode.programMode ? kSize : PictureSize(mode);
        const QImage photo = c.photo ? corpus::Photo(c.photo, size) : corpus::ResolutionCard(size);
        const auto got = RoundTrip(photo, mode, c.rate);
        ASSERT_TRUE(got) << c.mode;
        const double psnr = mode.programMode ? test::Psnr(got->grid, photo, mode)
                                             : test::PicturePsnr(got->picture, test::Carried(photo, mode));
        EXPECT_GE(psnr, c.least) << c.mode << " at " << c.rate << " Hz, " << (c.photo ? c.photo : "card");
    }
}

TEST(PictureQuality, ScanEndsComeBackNearlyAsCleanAsTheirMiddles)
{
    // Tolvek 2's scans meet each other and the sync with no gap, and its porch is too
    // short to read clear of the jump into the picture: the samples at the ends, next
    // to the largest jumps, once came back with over 5.5 levels rms (about 1.7 in the
    // middles; now about 4 and 1.6), as the pass band's smear was taken out to first
    // order only, and the picture beyond the porch moved the sync's edge as read.
    const AirMode& t2 = *FindAirMode("t2");
    const QImage face = corpus::Photo("face", kSize);
    const auto got = RoundTrip(face, t2, 48000);
    ASSERT_TRUE(got);
    const int n = t2.samplesPerColour;
    double ends = 0, middles = 0, endCount = 0, middleCount = 0;
    for (int row = 0; row < kLinesPerPicture; ++row) {
        const ProtocolLine want = PictureRowToProtocolLine(face, row, t2);
        ASSERT_EQ(got->grid[static_cast<std::size_t>(row)].size(), want.size());
        for (int plane = 0; plane < t2.planes; ++plane)
            for (int i = 0; i < n; ++i) {
                const auto k = static_cast<std::size_t>(plane * n + i);
                const double d = got->grid[static_cast<std::size_t>(row)][k] - want[k];
                const bool end = i == 0 || i == n - 1;
                (end ? ends : middles) += d * d;
                (end ? endCount : middleCount) += 1;
            }
    }
    const double endRms = std::sqrt(ends / endCount), middleRms = std::sqrt(middles / middleCount);
    EXPECT_LT(endRms, 5) << "middles " << middleRms;
    EXPECT_LT(middleRms, 1.65);
}

TEST(PictureQuality, EdgesStandOutOfModerateNoise)
{
    // At 20 dB the short samples are read in the receive band with the picture
    // stream's detail: the band's blur of the edges comes out after smoothing, and the
    // wide stream's detail is averaged over the rows around. Without, the card's hard
    // edges came back 5 to 6 dB lower.
    struct Case {
        const char* mode;
        double rate;
        double least;  // dB
    };
    const Case cases[] = {{"m2", 11025, 27}, {"s2", 48000, 27.5}, {"m1", 11025, 29.5}};
    const QImage card = corpus::ResolutionCard(kSize);
    for (const Case& c : cases) {
        const AirMode& mode = *FindAirMode(c.mode);
        const auto got = RoundTrip(card, mode, c.rate, 20);
        ASSERT_TRUE(got) << c.mode;
        EXPECT_GE(test::Psnr(got->grid, card, mode), c.least) << c.mode << " at " << c.rate << " Hz";
    }
}

// A photograph sent in a mode at a rate through 20 dB of noise, and the least PSNR
// it must come back with.
struct PhotoAtTwentyDb {
    const char* mode;
    double rate;
    const char* photo;
    double least;  // dB
};

void ExpectAtLeast(std::initializer_list<PhotoAtTwentyDb> cases)
{
    for (const PhotoAtTwentyDb& c : cases) {
        const AirMode& mode = *FindAirMode(c.mode);
        const QImage photo = corpus::Photo(c.photo, kSize);
        const auto got = RoundTrip(photo, mode, c.rate, 20);
        ASSERT_TRUE(got) << c.mode;
        EXPECT_GE(test::Psnr(got->grid, photo, mode), c.least) << c.mode << " at " << c.rate << " Hz, " << c.photo;
    }
}

TEST(PictureQuality, FaintEdgesOfAPhotographStandOutOfModerateNoise)
{
    // At 20 dB the brightness's pairs are judged with their neighbours along the row
    // and by how much more they differ than the noise explains: a faint edge stands
    // out of three samples' noise, so less of a photograph's texture is averaged away
    // in the short samples. Judged one sample at a time, these came back about 0.6 dB
    // lower.
    ExpectAtLeast({{"t2", 11025, "coffee", 28.9}, {"m2", 48000, "coffee", 30.8}});
}

TEST(PictureQuality, DetailInModerateNoiseKeepsOutTheNoiseAboveItsSideBands)
{
    // At 20 dB the picture stream's detail, and the syncs' edges, are read through
    // the detail band, which ends where the side bands of the shortest samples do:
    // beyond, the picture band lets in noise only. Through the picture band these
    // came back about 2 dB lower.
    ExpectAtLeast({{"m2", 48000, "astronaut", 29.3}, {"m1", 11025, "astronaut", 32.6}});
}

TEST(PictureQuality, TextureOfAPhotographComesBackFromTheRowAsRead)
{
    // At 20 dB the smoothed row only tells which cosines of short stretches carry
    // signal; their share of the row as read comes back where the smoothing had
    // averaged texture away. With the smoothed row alone these came back 28.9 and
    // 25.7 dB.
    struct Case {
        const char* photo;
        double least;  // dB
    };
    const Case cases[] = {{"coffee", 29.1}, {"face", 26.0}};
    const AirMode& t2 = *FindAirMode("t2");
    for (const Case& c : cases) {
        const QImage photo = corpus::Photo(c.photo, kSize);
        const auto got = RoundTrip(photo, t2, 48000, 20);
        ASSERT_TRUE(got) << c.photo;
        EXPECT_GE(test::Psnr(got->grid, photo, t2), c.least) << c.photo;
    }
}

TEST(PictureQuality, NoLineOfACleanPictureIsTorn)
{
    // A sync read a little off beside dark picture content, between syncs on the
    // clock, once passed for an echo moving the line: the lines around it were read
    // from the wrong place and came back near 20 dB in a picture near 48.
    const AirMode& mode = *FindAirMode("pd180");
    const QImage photo = corpus::Photo("rocket", PictureSize(mode));
    const auto got = RoundTrip(photo, mode, 48000);
    ASSERT_TRUE(got);
    const QImage want = test::Carried(photo, mode);
    for (int y = 0; y < want.height(); ++y) {
        const QRect row(0, y, want.width(), 1);
        EXPECT_GE(test::PicturePsnr(got->picture.copy(row), want.copy(row)), 33) << "row " << y;
    }
}

TEST(PictureQuality, NeverBetterInMoreNoise)
{
    // Smoothing follows the noise: as the noise grows the picture may only lose.
    struct Case {
        const char* mode;
        QImage picture;
    };
    const Case cases[] = {{"t2", corpus::Photo("coffee", kSize)}, {"m2", TestPicture()}};
    for (const Case& c : cases) {
        const AirMode& mode = *FindAirMode(c.mode);
        double last = 99;
        for (double snr : {99.0, 20.0, 15.0, 10.0, 5.0, 0.0}) {
            const auto got = RoundTrip(c.picture, mode, 11025, snr);
            ASSERT_TRUE(got) << c.mode << " at " << snr << " dB";
            const double psnr = test::Psnr(got->grid, c.picture, mode);
            EXPECT_LE(psnr, last + 0.5) << c.mode << " at " << snr << " dB";
            last = psnr;
        }
    }
}

}  // namespace
}  // namespace kt9
