// A picture in a mode the program cannot select, as the space station sends
// them: the program in Martin 1 receives a PD120 recording through
// "kt9modem serve --rx-wav"; the window shows the picture fitted inside
// 341 x 256, and the converter keeps it at its own 640 x 496.
#include "Operator.h"

#include "modem/AirLines.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/PictureFit.h"
#include "modem/TestPicture.h"
#include "modem/Wav.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

namespace e2e {
namespace {

constexpr double Rate = 48000;

TEST(OnAirModes, Pd120PictureArrivesInMartin1FittedAndIsKeptWhole)
{
    const kt9::AirMode& pd120 = *kt9::FindAirMode("pd120");
    const QImage source =
        kt9::TestPicture().scaled(kt9::PictureSize(pd120), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<float> air(static_cast<std::size_t>(Rate), 0.0f);
    const std::vector<float> picture = kt9::EncodePicture(source, pd120, Rate);
    air.insert(air.end(), picture.begin(), picture.end());
    air.resize(air.size() + static_cast<std::size_t>(2 * Rate), 0.0f);
    QTemporaryDir recordings;
    const QString recording = recordings.filePath(QStringLiteral("pd120.wav"));
    std::string error;
    ASSERT_TRUE(kt9::WriteWav16(recording.toStdString(), air, Rate, &error)) << error;

    Session session(16, false, recording);
    ASSERT_EQ(session.Start(), QString());
    ASSERT_EQ(AwaitWholePicture(session, QStringLiteral("PD120"), 1), QString());
    EXPECT_EQ(session.LogCount(QStringLiteral("PD120 picture, delivered as Martin 1 lines")), 1)
        << session.ConverterLog().toStdString();
    ASSERT_EQ(StopAndActivateFinished(session), QString());

    const QString path = session.WorkDirectory() + QStringLiteral("/received.bmp");
    ASSERT_EQ(session.SaveActivePicture(path), QString());
    const QImage received = LoadSaved(path);
    ASSERT_FALSE(received.isNull());

    // The window holds the native decode fitted into 341 x 256 (black bars at the sides).
    const auto native = kt9::DecodeSamples(air, Rate, nullptr);
    ASSERT_TRUE(native);
    const QImage fitted = kt9::FitInto(native->picture, {341, 256});
    const double psnr = ReceivedPsnr(received, fitted, Grid::Full);
    RecordProperty("psnr_db", QString::number(psnr, 'f', 1).toStdString());
    std::printf("PD120 in Martin 1: %.1f dB against the native decode fitted in\n", psnr);
    EXPECT_GE(psnr, 45.0);
    int barPixelsLit = 0;  // the bars: columns 0 … 4 and 335 … 340
    for (int y = 0; y < 256; ++y)
        for (const int x : {0, 1, 2, 3, 4, 335, 336, 337, 338, 339, 340})
            barPixelsLit += received.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_EQ(barPixelsLit, 0);

    // --save-dir keeps the picture at its own size, named by its own mode.
    const QString saved = session.SavedByConverterAfter(QStringLiteral("picture start in PD120"), 1);
    ASSERT_TRUE(saved.contains(QStringLiteral("/PD120-"))) << session.ConverterLog().toStdString();
    EXPECT_EQ(QImage(saved, "BMP").size(), QSize(640, 496));

    EXPECT_EQ(session.Quit(), QString());
}

}  // namespace
}  // namespace e2e
