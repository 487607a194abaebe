// A whole picture in each of the eight modes, from kt9modem's demo through the
// real program: mode chosen in the mode dialog, picture saved with Strg+S
// through the save dialog, then compared with what went on air.
#include "Operator.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

namespace e2e {
namespace {

// Floors: the modem's clean round trip keeps at least 35 dB (CleanAirPsnr).
// The long scans of Scottie DX and Tolvek 180 give each pixel 1.6 to 2.4
// times the air of Martin 1 and measure some 47 dB here, so they must keep 40.
const AirModeCase Modes[] = {
    {"Martin1", Grid::Full, CleanAirPsnr},
    {"Martin 2", Grid::Half, CleanAirPsnr},
    {"Scottie1", Grid::Full, CleanAirPsnr},
    {"Scottie 2", Grid::Half, CleanAirPsnr},
    {"Scottie DX", Grid::Wide340, 40.0},
    {"Tolvek 180", Grid::Full, 40.0},
    {"Tolvek 1", Grid::Full, CleanAirPsnr},
    {"Tolvek 2", Grid::Full, CleanAirPsnr},
};

class ReceiveMode : public testing::TestWithParam<AirModeCase> {};

TEST_P(ReceiveMode, WholePictureSavedAsItWentOnAir)
{
    const AirModeCase mode = GetParam();
    Session session(16);
    ASSERT_EQ(session.Start(), QString());
    int picture = 0;
    ASSERT_EQ(ReceiveInMode(session, QString::fromLatin1(mode.caption), &picture), QString());
    ASSERT_EQ(AwaitWholePicture(session, QString::fromLatin1(mode.caption), picture), QString());
    ASSERT_EQ(StopAndActivateFinished(session), QString());

    const QString path = session.WorkDirectory() + QStringLiteral("/received.bmp");
    ASSERT_EQ(session.SaveActivePicture(path), QString());
    const QImage received = LoadSaved(path);
    ASSERT_FALSE(received.isNull());

    // What the converter handed over, byte for byte, is what the program drew and saved.
    const QImage handedOver = LoadSaved(session.SavedByConverterAfter(
        QStringLiteral("picture start in ") + ConverterName(QString::fromLatin1(mode.caption)), picture));
    ASSERT_FALSE(handedOver.isNull()) << session.ConverterLog().toStdString();
    EXPECT_EQ(DifferingPixels(received, handedOver, mode.grid), 0);

    const double psnr = ReceivedPsnr(received, DemoPicture(), mode.grid);
    RecordProperty("psnr_db", QString::number(psnr, 'f', 1).toStdString());
    std::printf("%s: %.1f dB against the test picture\n", mode.caption, psnr);
    EXPECT_GE(psnr, mode.minPsnr);

    EXPECT_EQ(session.Quit(), QString());
}

// "Scottie DX" becomes ScottieDX.
std::string CaseName(const testing::TestParamInfo<AirModeCase>& mode)
{
    std::string name;
    for (const char* c = mode.param.caption; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P(EightModes, ReceiveMode, testing::ValuesIn(Modes), CaseName);

}  // namespace
}  // namespace e2e
