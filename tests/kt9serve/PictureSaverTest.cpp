#include "serve/PictureSaver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace kt9 {
namespace {

const std::time_t Noon = 1798200000;  // 2026-12-25 12:00:00 UTC

DecoderEvent Event(DecoderEvent::Kind kind, const AirMode& mode, int line = 0, ProtocolLine samples = {})
{
    return {kind, &mode, true, 0.0, line, std::move(samples)};
}

TEST(PictureSaver, NamesByModeAndUtcTime)
{
    EXPECT_EQ(PictureSaver::FileStem(*FindAirMode("m1"), Noon), "Martin1-20261225-120000");
    EXPECT_EQ(PictureSaver::FileStem(*FindAirMode("sdx"), Noon + 59), "ScottieDX-20261225-120059");
    EXPECT_EQ(PictureSaver::FileStem(*FindAirMode("t180"), Noon), "Tolvek180-20261225-120000");
    EXPECT_EQ(PictureSaver::FileStem(*FindAirMode("m1"), Noon, "DL1ABC"), "Martin1-20261225-120000-DL1ABC");
    // A portable call sign's '/' would make a directory of the name.
    EXPECT_EQ(PictureSaver::FileStem(*FindAirMode("s1"), Noon, "G4XYZ/P"), "Scottie1-20261225-120000-G4XYZ_P");
}

TEST(PictureSaver, EachPictureWaitsForItsCallSignAndKeepsTheTimeOfItsEnd)
{
    QTemporaryDir dir;
    std::time_t now = Noon;
    PictureSaver saver(dir.path().toStdString(), [&] { return now; });
    const AirMode& m1 = *FindAirMode("m1");
    for (int picture = 0; picture < 2; ++picture) {
        saver.Handle(Event(DecoderEvent::PictureStart, m1));
        saver.Handle(Event(DecoderEvent::PictureEnd, m1, 256));
        now += 2;
    }
    std::string error;
    const auto first = saver.SaveNext("DL1ABC", &error);
    const auto second = saver.SaveNext("", &error);
    ASSERT_TRUE(first && second) << error;
    EXPECT_EQ(*first, dir.path().toStdString() + "/Martin1-20261225-120000-DL1ABC.bmp");
    EXPECT_EQ(*second, dir.path().toStdString() + "/Martin1-20261225-120002.bmp");
    EXPECT_FALSE(saver.SaveNext("", &error));
    EXPECT_TRUE(error.empty());
}

TEST(PictureSaver, PicturesInTheSameSecondGetASuffixAndNothingIsLeftAside)
{
    QTemporaryDir dir;
    const std::string d = dir.path().toStdString();
    QImage red(341, 256, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue = red;
    blue.fill(Qt::blue);
    std::string error;
    const auto first = PictureSaver::Save(red, d, "Martin1-20261225-120000", &error);
    const auto second = PictureSaver::Save(blue, d, "Martin1-20261225-120000", &error);
    const auto third = PictureSaver::Save(blue, d, "Martin1-20261225-120000", &error);
    ASSERT_TRUE(first && second && third) << error;
    EXPECT_EQ(*first, d + "/Martin1-20261225-120000.bmp");
    EXPECT_EQ(*second, d + "/Martin1-20261225-120000-2.bmp");
    EXPECT_EQ(*third, d + "/Martin1-20261225-120000-3.bmp");
    EXPECT_EQ(QImage(QString::fromStdString(*first), "BMP").pixel(5, 5), QColor(Qt::red).rgb());
    EXPECT_EQ(QImage(QString::fromStdString(*second), "BMP").pixel(5, 5), QColor(Qt::blue).rgb());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST(PictureSaver, WritesTheDemodulatedLinesAsTheProgramWouldDrawThem)
{
    QTemporaryDir dir;
    const AirMode& m2 = *FindAirMode("m2");
    PictureSaver saver(dir.path().toStdString(), [] { return Noon; });
    std::string error;
    std::vector<ProtocolLine> lines;
    saver.Handle(Event(DecoderEvent::PictureStart, m2));
    for (int row = 0; row < 256; ++row) {
        ProtocolLine line(510);
        for (std::size_t i = 0; i < line.size(); ++i)
            line[i] = static_cast<std::uint8_t>((row + i) & 0xFE);
        lines.push_back(line);
        saver.Handle(Event(DecoderEvent::Line, m2, row, line));
    }
    EXPECT_FALSE(saver.SaveNext("", &error));  // nothing has ended yet
    saver.Handle(Event(DecoderEvent::PictureEnd, m2, 256));
    const auto path = saver.SaveNext("", &error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(*path, dir.path().toStdString() + "/Martin2-20261225-120000.bmp");
    const QImage saved(QString::fromStdString(*path), "BMP");
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), ProtocolLinesToPicture(lines, m2));
}

TEST(PictureSaver, ReportsADirectoryItCannotWriteTo)
{
    std::string error;
    QImage picture(341, 256, QImage::Format_RGB32);
    EXPECT_FALSE(PictureSaver::Save(picture, "/nonexistent/dir", "x", &error));
    EXPECT_NE(error.find("/nonexistent/dir"), std::string::npos);
}

}  // namespace
}  // namespace kt9
