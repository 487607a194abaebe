// Pictures in modes the program cannot select reach it in its own mode's layout.

#include "serve/Box.h"

#include "Fixtures.h"
#include "modem/AirLines.h"
#include "modem/Encoder.h"
#include "modem/PictureFit.h"
#include "modem/RowSmoother.h"
#include "modem/TestPicture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kt9 {
namespace {

constexpr double RecordingRate = 48000.0;

TEST(PictureFit, KeepsTheAspectWithBlackBars)
{
    const QSize box(341, 256);
    EXPECT_EQ(FitArea({640, 496}, box), QRect(5, 0, 330, 256));
    EXPECT_EQ(FitArea({320, 256}, box), QRect(10, 0, 320, 256));
    EXPECT_EQ(FitArea({320, 240}, box), QRect(0, 0, 341, 256));
    EXPECT_EQ(FitArea({800, 616}, box), QRect(4, 0, 332, 256));
    QImage white(640, 496, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QImage fitted = FitInto(white, box);
    for (const int x : {0, 4, 335, 340})
        EXPECT_EQ(fitted.pixel(x, 100), qRgb(0, 0, 0)) << x;
    for (const int x : {5, 170, 334})
        EXPECT_EQ(fitted.pixel(x, 100), qRgb(255, 255, 255)) << x;
    // Each row needs the picture's rows down to the one it covers last.
    EXPECT_EQ(SourceRowsFor({640, 496}, box, 0), 2);
    EXPECT_EQ(SourceRowsFor({640, 496}, box, 255), 496);
    int before = 0;
    for (int row = 0; row < 256; ++row) {
        const int need = SourceRowsFor({640, 496}, box, row);
        EXPECT_GE(need, before);
        before = need;
    }
}

struct Reception {
    std::string out;               // what went to the program
    std::vector<std::string> log;  // what -v shows
    std::vector<int> linesAt;      // lines sent after each second of air
};

Reception Receive(Box& box, const std::vector<float>& air, std::vector<std::string>& log)
{
    Reception r;
    const auto second = static_cast<std::size_t>(RecordingRate);
    for (std::size_t i = 0; i < air.size(); i += second) {
        std::vector<float> chunk(air.begin() + static_cast<std::ptrdiff_t>(i),
            air.begin() + static_cast<std::ptrdiff_t>(std::min(air.size(), i + second)));
        box.Receive(chunk.data(), chunk.size());
        r.out += box.TakeOutput();
        r.linesAt.push_back(box.LinesSent());
    }
    r.log = log;
    return r;
}

// The program's lines as a 341 x 256 picture in Martin 1's layout.
QImage ProgramPicture(const std::string& out, const AirMode& mode)
{
    const std::size_t bytes = static_cast<std::size_t>(ProtocolLineBytes(mode)) + 1;
    std::vector<ProtocolLine> lines;
    for (std::size_t at = out[0] == '\xFF' ? 1 : 0; at + bytes <= out.size(); at += bytes)
        lines.emplace_back(
            out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(at + bytes - 1));
    return ProtocolLinesToPicture(lines, mode);
}

TEST(Handover, APdPictureReachesTheProgramInMartin1AsItArrives)
{
    const AirMode& pd50 = *FindAirMode("pd50");
    const AirMode& m1 = *FindAirMode("m1");
    const QImage source = TestPicture().scaled(PictureSize(pd50), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<float> air(static_cast<std::size_t>(RecordingRate), 0.0f);
    const std::vector<float> picture = EncodePicture(source, pd50, RecordingRate);
    air.insert(air.end(), picture.begin(), picture.end());
    // Room after the picture for the FSK ID that could follow it: the picture is
    // saved once none can still come.
    air.resize(air.size() + 4 * static_cast<std::size_t>(RecordingRate), 0.0f);

    QTemporaryDir dir;
    std::vector<std::string> log;
    BoxConfig config;
    config.rxRate = RecordingRate;
    config.saveDir = dir.path().toStdString();
    Box box(
        config, [&](const std::string& text) { log.push_back(text); }, nullptr);
    box.FromProgram(std::string_view("\xFF\x01", 2), 0.0);
    const Reception r = Receive(box, air, log);

    EXPECT_NE(std::find(r.log.begin(), r.log.end(), "PD50 picture, delivered as Martin 1 lines"), r.log.end());
    ASSERT_EQ(r.out.size(), 1 + 256 * 1024u);
    EXPECT_EQ(r.out[0], '\xFF');
    for (std::size_t line = 0; line < 256; ++line)
        EXPECT_EQ(r.out[1 + line * 1024 + 1023], '\x03') << line;

    // The lines follow the rows as they come: one sync period (0.388 s) brings
    // two rows, so each second of air some five lines, never all at once. A line
    // waits for the two after it, to be smoothed with them: four rows behind.
    const double seconds = TransmissionMs(pd50) / 1000;
    const int half = r.linesAt[static_cast<std::size_t>(1 + seconds / 2)];
    EXPECT_NEAR(half, 128 + 2 * 1.0 / 0.38816 - 2 * kRowsAround, 8);
    // The front panel tells of the picture as the program gets it.
    EXPECT_EQ(box.Reception().LastPicture(), &m1);

    // What the program draws is the picture as decoded at its own size, fitted in.
    const auto native = DecodeSamples(air, RecordingRate, nullptr);
    ASSERT_TRUE(native);
    const double psnr = test::PicturePsnr(ProgramPicture(r.out, m1), FitInto(native->picture, {341, 256}));
    EXPECT_GE(psnr, 45) << psnr;

    // --save-dir keeps the picture at its own size, named by its own mode.
    const QStringList saved = QDir(dir.path()).entryList({"PD50-*.bmp"});
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(QImage(dir.filePath(saved[0])).size(), QSize(320, 256));
}

TEST(Handover, AVisOfNoKnownModeIsReportedOnceAndStartsNothing)
{
    // Robot 36 lines behind it: no sync lock of the program's mode takes them either.
    AirMode unknown = *FindAirMode("r36");
    unknown.vis = 1;
    std::vector<float> air(static_cast<std::size_t>(RecordingRate), 0.0f);
    Encoder encoder(unknown, RecordingRate);
    encoder.Vis(air);
    const QImage picture = TestPicture();
    for (int row = 0; row < 20; ++row)
        encoder.Line(PictureRowToProtocolLine(picture, row, unknown), air);
    air.resize(air.size() + static_cast<std::size_t>(RecordingRate), 0.0f);

    std::vector<std::string> log;
    BoxConfig config;
    config.rxRate = RecordingRate;
    Box box(
        config, [&](const std::string& text) { log.push_back(text); }, nullptr);
    box.FromProgram(std::string_view("\xFF\x01", 2), 0.0);
    const Reception r = Receive(box, air, log);
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "VIS code 1 announces a mode the box does not know; ignored"), 1);
    EXPECT_TRUE(r.out.empty()) << r.out.size() << " bytes to the program";
}

}  // namespace
}  // namespace kt9
