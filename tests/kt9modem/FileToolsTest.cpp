#include "modem/FileTools.h"
#include "Fixtures.h"
#include "modem/TestPicture.h"
#include "modem/Wav.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

namespace kt9 {
namespace {

class FileTools : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

TEST_F(FileTools, EncodeThenDecodeGivesThePictureBack) {
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(Path("in.bmp")), "BMP"));
    ASSERT_EQ(RunFileTool({"encode", Path("in.bmp"), Path("out.wav"), "--mode", "Martin 2", "--rate", "11025"}), 0);
    std::string error;
    const auto audio = ReadAudioFile(Path("out.wav"), &error);
    ASSERT_TRUE(audio) << error;
    EXPECT_EQ(audio->sampleRate, 11025);
    ASSERT_EQ(RunFileTool({"decode", Path("out.wav"), Path("back.bmp")}), 0);
    QImage back(QString::fromStdString(Path("back.bmp")), "BMP");
    ASSERT_EQ(back.size(), QSize(341, 256));
    // The decoded picture, read on the mode's grid, matches the source.
    const AirMode& m2 = *FindAirMode("m2");
    std::vector<ProtocolLine> grid;
    for (int row = 0; row < 256; ++row) grid.push_back(PictureRowToProtocolLine(back, row, m2));
    EXPECT_GE(test::Psnr(grid, TestPicture(), m2), 35);
}

TEST_F(FileTools, AnySizeIsStretched) {
    ASSERT_TRUE(TestPicture().scaled(640, 480).save(QString::fromStdString(Path("big.bmp")), "BMP"));
    ASSERT_EQ(RunFileTool({"encode", Path("big.bmp"), Path("big.wav"), "--mode", "t2", "--rate", "8000"}), 0);
    ASSERT_EQ(RunFileTool({"decode", Path("big.wav"), Path("big-back.bmp"), "--mode", "Tolvek 2"}), 0);
    EXPECT_EQ(QImage(QString::fromStdString(Path("big-back.bmp")), "BMP").size(), QSize(341, 256));
}

TEST_F(FileTools, BadInputIsRefusedWithItsExitCode) {
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(Path("ok.bmp")), "BMP"));
    {
        QFile whole(QString::fromStdString(Path("ok.bmp")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(QString::fromStdString(Path("cut.bmp")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
    }
    std::string error;
    ASSERT_TRUE(WriteWav16(Path("quiet.wav"), std::vector<float>(44100, 0.0f), 11025, &error));
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"transmit"}, 2},
        {{"modes", "extra"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav")}, 2},                               // no mode
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "Martin 3"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "m1", "--rate", "fast"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "m1", "--rate", "4000"}, 2},
        {{"encode", Path("ok.bmp"), "--mode", "m1"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "m1", "--loud", "1"}, 2},
        {{"encode", Path("cut.bmp"), Path("x.wav"), "--mode", "m1"}, 1},              // truncated picture
        {{"encode", Path("none.bmp"), Path("x.wav"), "--mode", "m1"}, 1},
        {{"decode", Path("ok.bmp"), Path("y.bmp")}, 1},                               // not audio
        {{"decode", Path("quiet.wav"), Path("y.bmp")}, 1},                            // no picture in it
        {{"decode", Path("quiet.wav"), Path("y.bmp"), "--mode", "zz"}, 2},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        EXPECT_EQ(RunFileTool(c.args), c.code) << line;
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("x.wav"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("y.bmp"))));
}

TEST_F(FileTools, ModesListsEveryMode) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunFileTool({"modes"}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    for (const AirMode& m : AirModes()) EXPECT_NE(out.find(m.name), std::string::npos) << m.name;
    EXPECT_NE(out.find("446.44600"), std::string::npos);
}

}  // namespace
}  // namespace kt9
