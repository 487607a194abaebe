// What kt9modem says on the command line: one spelling of the mode names, what
// encode made, why a decode found nothing, and errors of the audio library in
// one clean line. Through the real binary.

#include "ServeHarness.h"
#include "modem/Encoder.h"
#include "modem/TestPicture.h"
#include "modem/Wav.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace kt9 {
namespace {

TEST(Messages, OneSpellingAndOneLineEach)
{
    QTemporaryDir dir;
    auto path = [&](const char* name) { return dir.filePath(name).toStdString(); };
    ASSERT_TRUE(TestPicture().save(dir.filePath("in.bmp"), "BMP"));
    std::string error;
    // Twenty lines of Martin 1 are enough for the messages and quick even in a sanitizer build.
    std::vector<float> m1 = EncodePicture(TestPicture(), *FindAirMode("m1"), 11025);
    m1.resize(static_cast<std::size_t>((0.910 + 20 * 0.446446) * 11025));
    ASSERT_TRUE(WriteWav16(path("m1.wav"), m1, 11025, &error));
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"encode", path("in.bmp"), path("s1.wav"), "--mode", "s1", "--rate", "11025"}, 0,
            "Scottie 1, 341 x 256, 110.5 s\n", ""},
        {{"encode", path("in.bmp"), path("pd120.wav"), "--mode", "pd120", "--rate", "8000"}, 0,
            "PD120, 640 x 496, 127.0 s\n", ""},
        {{"decode", path("m1.wav"), path("out.bmp")}, 0, "Martin 1, 20 lines\n",
            "kt9modem: the audio ends after line 20 of 256\n"},
        {{"decode", path("m1.wav"), path("out.bmp"), "--mode", "s1"}, 1, "",
            "kt9modem: " + path("m1.wav") +
                ": the VIS announces Martin 1, not Scottie 1 (leave out --mode, or give --mode m1)\n"},
        {{"decode", path("nope.wav"), path("out.bmp")}, 1, "",
            "kt9modem: " + path("nope.wav") + ": No such file or directory\n"},
        {{"decode", path("in.bmp"), path("out.bmp")}, 1, "",
            "kt9modem: " + path("in.bmp") + ": Format not recognised\n"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(test::RunKt9modem(c.args, &out, &err), c.code) << c.args[0] << " " << c.args[1] << ": " << err;
        EXPECT_EQ(out, c.out) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(err, c.err) << c.args[0] << " " << c.args[1];
    }
}

TEST(Messages, ModesListsEveryModeAndMarksTheProgramsEight)
{
    std::string out, err;
    ASSERT_EQ(test::RunKt9modem({"modes"}, &out, &err), 0) << err;
    int marked = 0;
    for (const AirMode& m : AllAirModes()) {
        const std::size_t at = out.find(std::string("\n") + m.name + " ");
        ASSERT_NE(at, std::string::npos) << m.name;
        const std::string row = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
        const bool yes = row.size() >= 3 && row.compare(row.size() - 3, 3, "yes") == 0;
        EXPECT_EQ(yes, m.programMode) << row;
        marked += yes;
    }
    EXPECT_EQ(marked, 8);
    EXPECT_EQ(out.find("Martin1"), std::string::npos);
    EXPECT_EQ(out.find("Scottie1"), std::string::npos);
}

}  // namespace
}  // namespace kt9
