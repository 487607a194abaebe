/*
 * The command line tools are run in-process through RunFileTool, with arguments as a user would
 * type them, and judged by exit code, printed text and the files they leave. Pictures go through
 * encode and decode and are compared with their source. The rest covers refusals: wrong arguments
 * give 2, and inputs or outputs that cannot be used give 1. Outputs are also checked for
 * leftovers, replaced special files and changed permissions. RunGuarded, which turns an escaping
 * exception into an exit code, is tested on its own.
 */
#include "modem/FileTools.h"
#include "Fixtures.h"
#include "modem/TestPicture.h"
#include "modem/Wav.h"

#include "FileLimits.h"
#include "modem/CommandGuard.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace kt9 {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder of its
// own, which is removed with all its files afterwards. Path only forms a name and creates nothing.
class FileTools : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

TEST_F(FileTools, EncodeThenDecodeGivesThePictureBack)
{
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(Path("in.bmp")), "BMP"));
    // The mode may be given by its full name, as here, or by its short one, as in the later tests.
    ASSERT_EQ(RunFileTool({"encode", Path("in.bmp"), Path("out.wav"), "--mode", "Martin 2", "--rate", "11025"}), 0);
    std::string error;
    const auto audio = ReadAudioFile(Path("out.wav"), &error);
    ASSERT_TRUE(audio) << error;
    EXPECT_EQ(audio->sampleRate, 11025);
    // No mode is passed, so decode has to find it from the audio.
    ASSERT_EQ(RunFileTool({"decode", Path("out.wav"), Path("back.bmp")}), 0);
    QImage back(QString::fromStdString(Path("back.bmp")), "BMP");
    ASSERT_EQ(back.size(), QSize(341, 256));
    // The decoded picture, read on the mode's grid, matches the source.
    const AirMode& m2 = *FindAirMode("m2");
    // Each row of the decoded picture is turned back into the values a line carries, so that the
    // comparison happens in the form the mode transmits.
    std::vector<ProtocolLine> grid;
    for (int row = 0; row < 256; ++row)
        grid.push_back(PictureRowToProtocolLine(back, row, m2));
    EXPECT_GE(test::Psnr(grid, TestPicture(), m2), 35);
}

TEST_F(FileTools, AnySizeIsStretched)
{
    ASSERT_TRUE(TestPicture().scaled(640, 480).save(QString::fromStdString(Path("big.bmp")), "BMP"));
    // Encode gets the short name and decode the full name of the same mode; both have to lead to
    // it.
    ASSERT_EQ(RunFileTool({"encode", Path("big.bmp"), Path("big.wav"), "--mode", "t2", "--rate", "8000"}), 0);
    ASSERT_EQ(RunFileTool({"decode", Path("big.wav"), Path("big-back.bmp"), "--mode", "Tolvek 2"}), 0);
    EXPECT_EQ(QImage(QString::fromStdString(Path("big-back.bmp")), "BMP").size(), QSize(341, 256));
}

TEST_F(FileTools, TheFskIdOfEncodeNamesTheSenderInTheLineOfDecode)
{
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(Path("in.bmp")), "BMP"));
    const AirMode& t2 = *FindAirMode("t2");
    const std::string lines = std::string(t2.name) + ", 256 lines";
    // The empty call sign stands for a run without the option, where the line must end after the
    // line count.
    for (const char* callSign : {"DL1ABC", ""}) {
        std::vector<std::string> encode = {"encode", Path("in.bmp"), Path("id.wav"), "--mode", "t2", "--rate", "8000"};
        if (*callSign)
            encode.insert(encode.end(), {"--fsk-id", callSign});
        ASSERT_EQ(RunFileTool(encode), 0) << callSign;
        // Capturing starts only after encode, so that the text compared is decode's alone.
        testing::internal::CaptureStdout();
        const int code = RunFileTool({"decode", Path("id.wav"), Path("id.bmp")});
        // The capture is ended before the ASSERT below: a test that returned with it still on
        // would break the next capture.
        const std::string said = testing::internal::GetCapturedStdout();
        ASSERT_EQ(code, 0) << callSign;
        // The whole output is compared, so one extra word or line would fail.
        EXPECT_EQ(said, *callSign ? lines + ", from " + callSign + "\n" : lines + "\n");
    }
}

TEST_F(FileTools, BadInputIsRefusedWithItsExitCode)
{
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(Path("ok.bmp")), "BMP"));
    {
        // Both files close at the end of this block, which puts the shortened copy on disk before
        // encode reads it.
        QFile whole(QString::fromStdString(Path("ok.bmp")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(QString::fromStdString(Path("cut.bmp")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // The first half keeps the headers intact and lacks pixel rows, so the file still looks
        // like a bitmap at its start.
        cut.write(bytes.left(bytes.size() / 2));
    }
    std::string error;
    // 44100 zeros at 11025 Hz are four seconds of silence: valid audio without a picture.
    ASSERT_TRUE(WriteWav16(Path("quiet.wav"), std::vector<float>(44100, 0.0f), 11025, &error));
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Code 2 stands for a command line that is wrong in itself, code 1 for files that cannot be
    // used. The last case has both an unknown mode and audio without a picture, and the wrong
    // argument decides.
    const Case cases[] = {
        {{"transmit"}, 2},
        {{"modes", "extra"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav")}, 2},  // no mode
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "Martin 3"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "m1", "--rate", "fast"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "m1", "--rate", "4000"}, 2},
        {{"encode", Path("ok.bmp"), "--mode", "m1"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "m1", "--loud", "1"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "m1", "--fsk-id", "dl1abc"}, 2},
        {{"encode", Path("ok.bmp"), Path("x.wav"), "--mode", "m1", "--fsk-id", "DL1ABC/PORTABLE"}, 2},
        {{"encode", Path("cut.bmp"), Path("x.wav"), "--mode", "m1"}, 1},  // truncated picture
        {{"encode", Path("none.bmp"), Path("x.wav"), "--mode", "m1"}, 1},
        {{"decode", Path("ok.bmp"), Path("y.bmp")}, 1},     // not audio
        {{"decode", Path("quiet.wav"), Path("y.bmp")}, 1},  // no picture in it
        {{"decode", Path("quiet.wav"), Path("y.bmp"), "--mode", "zz"}, 2},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        EXPECT_EQ(RunFileTool(c.args), c.code) << line;
    }
    // All cases share these two output names, so one look after the loop shows that no refused
    // command left a file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("x.wav"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("y.bmp"))));
}

QByteArray FileBytes(const std::string& path)
{
    // A file that cannot be opened and an empty one both give an empty array, so callers compare
    // with content that is not empty.
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A short write fails here, not later as a puzzling result of the tool.
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every output `encode` must not replace, each refused with one line and
// exit code 1 and left as it was; a symlink is written through.
TEST_F(FileTools, EncodeTakesOnlyANewNameOrAWritableFileAsItsOutput)
{
    const std::string in = Path("in.bmp");
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(in), "BMP"));
    const std::string fifo = Path("fifo.wav");
    // Opening a FIFO for writing normally waits for a reader, so a tool that simply opened its
    // output could hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string readOnly = Path("read-only.wav");
    WriteBytes(readOnly, "keep");
    // Replacing a file by renaming another over it needs write permission on the folder only, so
    // these bits would not stop that by themselves.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // A device of its own, as /dev/null is (root may make one).
    const std::string device = Path("null");
    // Ordinary users may not create device nodes. The call then fails and the device case is left
    // out, not counted as a failure.
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(::mkdir(Path("folder.wav").c_str(), 0755), 0);

    std::vector<std::string> refused{fifo, readOnly, Path("folder.wav")};
    if (haveDevice)
        refused.push_back(device);
    for (const std::string& out : refused) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunFileTool({"encode", in, out, "--mode", "m1", "--rate", "8000"}), 1) << out;
        const std::string said = testing::internal::GetCapturedStderr();
        // Exactly one newline means exactly one line of explanation.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        struct stat info {};
        // lstat looks at the entry itself, so a link put in its place would not pass for what it
        // points to.
        ASSERT_EQ(::lstat(out.c_str(), &info), 0) << out;
        // The FIFO, the folder and the device must not have turned into regular files. The
        // read-only file is one from the start, so its content and permissions are checked after
        // the loop.
        EXPECT_FALSE(S_ISREG(info.st_mode) && out != readOnly) << out << " was replaced";
    }
    EXPECT_EQ(FileBytes(readOnly), "keep");
    EXPECT_EQ(QFileInfo(QString::fromStdString(readOnly)).permissions() & QFile::WriteOwner, 0);

    // Through a symlink to its target, whose permissions stay.
    const std::string target = Path("target.wav");
    WriteBytes(target, "old");
    // Mode 0600 differs from what a new file usually gets, so a target that was replaced and not
    // written through would show it.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(target.c_str(), Path("link.wav").c_str()), 0);
    ASSERT_EQ(RunFileTool({"encode", in, Path("link.wav"), "--mode", "m1", "--rate", "8000"}), 0);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("link.wav"))).isSymLink());
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    std::string error;
    EXPECT_TRUE(ReadAudioFile(target, &error)) << error;

    // The longest name a folder takes, and no temporary left beside it.
    const std::string longest = Path(std::string(251, 'n').append(".wav").c_str());
    // 251 letters and ".wav" make 255 bytes, the usual limit for a name on Linux. A temporary name
    // made by adding to it would be too long.
    EXPECT_EQ(RunFileTool({"encode", in, longest, "--mode", "m1", "--rate", "8000"}), 0);
    EXPECT_TRUE(ReadAudioFile(longest, &error)) << error;
    // Names with a leading dot are listed only with the Hidden filter; without it this loop could
    // not find a hidden temporary.
    for (const QString& name : QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
}

// A disk that takes not even the header: a refusal, and nothing left behind.
TEST_F(FileTools, EncodeOntoAFullDiskLeavesNothingBehind)
{
    const std::string in = Path("in.bmp");
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(in), "BMP"));
    int code = 0;
    {
        // The input is saved before the limit begins, since nothing could be written under it. The
        // block ends the limit before the checks, which is why the exit code is declared outside.
        const FileSizeLimit limit(0);
        code = RunFileTool({"encode", in, Path("out.wav"), "--mode", "m1", "--rate", "8000"});
    }
    EXPECT_EQ(code, 1);
    // The listing takes in hidden and special files, so even an empty output or temporary would
    // show up beside the input.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"in.bmp"});
}

// What `encode` reads: a regular file, no more of it than its header
// declares, and rows it does not hold are never made up.
TEST_F(FileTools, EncodeReadsOnlyWhatTheBitmapHeaderDeclares)
{
    const std::string in = Path("in.bmp");
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(in), "BMP"));
    const QByteArray whole = FileBytes(in);

    // 64 MB of trailing bytes (a hole, so cheap to make) are not read.
    const std::string padded = Path("padded.bmp");
    WriteBytes(padded, whole);
    // Truncating to a larger size extends the file: 64 << 20 is 67108864 bytes, nearly all of them
    // a hole that takes up no disk space.
    ASSERT_EQ(::truncate(padded.c_str(), off_t(64) << 20), 0);
    // The rchar line counts the bytes this process has read through system calls, cached or not.
    // Its label is seven characters long, hence mid(7). Without that file both calls give -1 and
    // the difference is 0.
    const auto readSoFar = [] {
        QFile io("/proc/self/io");
        if (!io.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar: "))
                return line.mid(7).toLongLong();
        return qint64(-1);
    };
    const qint64 before = readSoFar();
    EXPECT_EQ(RunFileTool({"encode", padded, Path("padded.wav"), "--mode", "m1", "--rate", "8000"}), 0);
    // 4 MB leaves ample room for the bitmap itself and other small reads, yet lies far below the
    // 64 MB of padding.
    EXPECT_LT(readSoFar() - before, qint64(4) << 20);

    // Cut short with a zero size in the file header: refused.
    QByteArray cut = whole.left(whole.size() - 341 * 3 * 40);
    // Bytes 2 to 5 of a BMP hold the file size. With zero there, the missing rows can be noticed
    // only by comparing the picture's dimensions with the data present.
    cut[2] = cut[3] = cut[4] = cut[5] = 0;
    WriteBytes(Path("cut.bmp"), cut);
    EXPECT_EQ(RunFileTool({"encode", Path("cut.bmp"), Path("cut.wav"), "--mode", "m1", "--rate", "8000"}), 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("cut.wav"))));

    // A FIFO is refused without being opened: its writer would otherwise
    // hand over a whole picture. The writer counts the readers it met
    // before the test lets it go.
    const std::string fifo = Path("fifo.bmp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Both values are shared with the writer thread, so they are atomic.
    std::atomic<bool> released{false};
    std::atomic<int> readers{0};
    std::thread writer([&] {
        for (;;) {
            // This waits until someone opens the FIFO for reading, so each return means that a
            // reader has come.
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            if (released)
                break;
            // Only readers met before the release are counted, so the test's own opening below
            // stays out of the number.
            ++readers;
            (void)!::write(fd, whole.constData(), size_t(whole.size()));
            ::close(fd);
        }
    });
    EXPECT_EQ(RunFileTool({"encode", fifo, Path("fifo.wav"), "--mode", "m1", "--rate", "8000"}), 1);
    // The flag is set before the FIFO is opened. The other way round, the writer could take the
    // test for a reader, count it and write to it.
    released = true;
    // With O_NONBLOCK, opening for reading returns at once, and it frees the writer from its
    // waiting open.
    const int release = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    // The thread has to end before the count is final, and before the FIFO and the variables it
    // uses go away.
    writer.join();
    ::close(release);
    EXPECT_EQ(readers, 0);
}

// A rate with a fraction would be rounded in the header: refused.
TEST_F(FileTools, EncodeRefusesAFractionalRate)
{
    ASSERT_TRUE(TestPicture().save(QString::fromStdString(Path("in.bmp")), "BMP"));
    EXPECT_EQ(RunFileTool({"encode", Path("in.bmp"), Path("x.wav"), "--mode", "m1", "--rate", "8000.5"}), 2);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("x.wav"))));
    // The value decides, not the spelling: 8000.0 has a decimal point but no fraction, so it is
    // accepted.
    EXPECT_EQ(RunFileTool({"encode", Path("in.bmp"), Path("x.wav"), "--mode", "m1", "--rate", "8000.0"}), 0);
}

// Whatever escapes a command ends it with one line and exit code 1.
TEST(CommandGuard, AnEscapingExceptionIsOneLineAndExitCodeOne)
{
    testing::internal::CaptureStderr();
    // The exception's own text follows the program name, so the message thrown is what the user
    // reads.
    const int code = RunGuarded([]() -> int { throw std::invalid_argument("protocol line too short for the mode"); });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kt9modem: protocol line too short for the mode\n");
    testing::internal::CaptureStderr();
    // An int carries no message and is no std::exception, so a general text takes its place.
    EXPECT_EQ(RunGuarded([]() -> int { throw 42; }), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kt9modem: failed for an unknown reason\n");
    // Without an exception the command's own exit code passes through unchanged.
    EXPECT_EQ(RunGuarded([] { return 3; }), 3);
}

TEST_F(FileTools, ModesListsEveryMode)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunFileTool({"modes"}), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The names come from the same table the encoder uses, so a mode added there must appear in
    // the listing too.
    for (const AirMode& m : AirModes())
        EXPECT_NE(out.find(m.name), std::string::npos) << m.name;
    EXPECT_NE(out.find("446.44600"), std::string::npos);
}

}  // namespace
}  // namespace kt9
