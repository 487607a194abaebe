// kt9modem serve, the real binary, driven through its pseudo-terminal with
// the bytes the program sends; every byte it answers is checked.
#include "ServeHarness.h"
#include "WaitFor.h"

#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/NoiseSource.h"
#include "modem/ProtocolLine.h"
#include "modem/TestPicture.h"
#include "modem/Wav.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QSerialPort>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kt9::test {
namespace {

const Bytes RxStart{0xFF, 0x01};
const Bytes RxStop{0xFF, 0x02};
const Bytes TxStart{0xFF, 0x0D};
const Bytes TxStartLine{0xFF, 0x0D, 0x01};
const Bytes TxEnd{0xFF, 0x04};
const Bytes Shutdown{0xFF, 0x0F, 0xFF, 0x0C};

// A reception as it arrives: 0xFF, then per line its samples and 0x03.
struct Reception {
    bool started = false;
    std::vector<ProtocolLine> lines;
    std::string fault;
};

Reception ReadPicture(ProgramPort& port, const AirMode& mode, double timeout)
{
    Reception r;
    const Bytes start = port.Read(1, timeout);
    r.started = start == Bytes{0xFF};
    if (!r.started) {
        r.fault = start.empty() ? "no picture start" : "first byte " + std::to_string(start[0]);
        return r;
    }
    const auto n = static_cast<std::size_t>(ProtocolLineBytes(mode));
    for (int row = 0; row < 256; ++row) {
        Bytes line = port.Read(n + 1, timeout);
        if (line.size() != n + 1) {
            r.fault = "line " + std::to_string(row) + " has " + std::to_string(line.size()) + " bytes";
            return r;
        }
        if (line.back() != 0x03) {
            r.fault = "line " + std::to_string(row) + " ends with " + std::to_string(line.back());
            return r;
        }
        line.pop_back();
        if (std::any_of(line.begin(), line.end(), [](std::uint8_t b) { return b & 1; })) {
            r.fault = "odd sample in line " + std::to_string(row);
            return r;
        }
        r.lines.push_back(line);
    }
    return r;
}

Bytes Flat(const std::vector<ProtocolLine>& lines)
{
    Bytes all;
    for (const ProtocolLine& l : lines)
        all.insert(all.end(), l.begin(), l.end());
    return all;
}

// The picture rows `first` … on the protocol grid, as the box sends them.
Bytes Grid(const QImage& picture, const AirMode& mode, int first)
{
    Bytes all;
    for (int row = first; row < first + 256; ++row)
        for (const std::uint8_t v : PictureRowToProtocolLine(picture, row, mode))
            all.push_back(v & 0xFE);
    return all;
}

// Picture row `row` as the program sends it: (v & 0xFE) | 2, then 0x01.
Bytes ProgramLine(const QImage& picture, int row, const AirMode& mode)
{
    Bytes line;
    for (const std::uint8_t v : PictureRowToProtocolLine(picture, row, mode))
        line.push_back(static_cast<std::uint8_t>((v & 0xFE) | 2));
    line.push_back(0x01);
    return line;
}

const AirMode& M(const char* name) { return *FindAirMode(name); }

TEST(ServeLink, DemoPictureComesWholeAtEachReceiveStartAndNothingOutsideOne)
{
    // The demo comes again ten seconds (at speed 10: one) after a picture
    // ended: the stop below must arrive before that, even on a slow build.
    ServeProcess serve({"--demo", "--speed", "10"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    ASSERT_TRUE(port.IsOpen()) << std::strerror(port.OpenError());
    port.SendInit();
    port.Send(RecordOf("m2"));
    // The FF 01 … FF 02 of the initialisation is no receive start.
    EXPECT_EQ(port.ReadFor(1.5), Bytes{});

    port.Send(RxStart);
    const Reception first = ReadPicture(port, M("m2"), 5.0);
    ASSERT_EQ(first.fault, "");
    EXPECT_GE(Psnr(Flat(first.lines), Grid(TestPicture(), M("m2"), 0)), 30.0);

    // The program's end of a picture; the demo comes again, 0xFF first.
    port.Send(Concat({RxStop, RxStop, RxStart}));
    const Reception second = ReadPicture(port, M("m2"), 5.0);
    ASSERT_EQ(second.fault, "");
    // Stopped between pictures: silence from then on.
    port.Send(RxStop);
    EXPECT_EQ(port.ReadFor(2.0), Bytes{});
}

TEST(ServeLink, AWholeTransmissionIsRequestedLineByLineRecordedAndEchoed)
{
    QTemporaryDir dir;
    const std::string prefix = dir.filePath("tx").toStdString();
    // Slow enough that the answer to a request is never late, even for a
    // sanitizer build on a busy machine: a late answer makes the box air the
    // last line again and ask for one line fewer, as a real box must.
    ServeProcess box({"--demo", "--speed", "2", "--tx-wav", prefix});
    ASSERT_TRUE(box.Started()) << box.Stderr();
    ProgramPort port(box.LinkPath());
    ASSERT_TRUE(port.IsOpen());
    port.SendInit();
    port.Send(RecordOf("m2"));

    // Unlike the demo's own picture, so that an echo cannot pass for it.
    QImage picture = TestPicture();
    picture.invertPixels();
    const AirMode& m2 = M("m2");
    port.Send(TxStart);
    port.Send(Concat({TxStartLine, ProgramLine(picture, 3, m2), ProgramLine(picture, 4, m2)}));
    int row = 5;
    int requests = 0;
    Bytes other;
    for (;;) {
        const Bytes b = port.Read(1, 5.0);
        ASSERT_EQ(b.size(), 1u) << "no answer after " << requests << " requests";
        if (b[0] == 0x01) {
            ++requests;
            port.Send(ProgramLine(picture, row++, m2));
            continue;
        }
        if (b[0] == 0xFF)
            break;
        other.push_back(b[0]);
    }
    EXPECT_EQ(requests, 254);
    EXPECT_EQ(other, Bytes{});
    port.Send(TxEnd);
    EXPECT_EQ(port.ReadFor(0.3), Bytes{});

    // The demo echoes it at the next receive start.
    port.Send(RxStart);
    const Reception echo = ReadPicture(port, m2, 15.0);
    ASSERT_EQ(echo.fault, "");
    EXPECT_GE(Psnr(Flat(echo.lines), Grid(picture, m2, 3)), 30.0);

    // The recording decodes to the aired picture: rows 3 … 258.
    std::string error;
    const auto audio = ReadAudioFile(prefix + "-0001.wav", &error);
    ASSERT_TRUE(audio) << error;
    EXPECT_EQ(audio->sampleRate, 48000.0);
    const auto decoded = DecodeSamples(audio->samples, audio->sampleRate, nullptr);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->mode, &m2);
    EXPECT_EQ(decoded->lines, 256);
    ASSERT_EQ(decoded->grid.size(), 256u);
    for (const ProtocolLine& line : decoded->grid)
        ASSERT_EQ(line.size(), 510u);
    EXPECT_GE(Psnr(Flat(decoded->grid), Grid(picture, m2, 3)), 30.0);
}

TEST(ServeLink, NoiseGoesOnWhatIsReceived)
{
    ServeProcess serve({"--demo", "--speed", "50", "--snr", "0"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    port.Send(RecordOf("m2"));
    port.Send(RxStart);
    const Reception r = ReadPicture(port, M("m2"), 5.0);
    ASSERT_EQ(r.fault, "");
    const double psnr = Psnr(Flat(r.lines), Grid(TestPicture(), M("m2"), 0));
    // At 0 dB the picture stays aligned (how well the modem copes is its
    // own tests' business) and clearly below a clean one (above 35 dB).
    EXPECT_GE(psnr, 18.0);
    EXPECT_LT(psnr, 32.0);
}

TEST(ServeLink, TransmitEndStopsAtOnce)
{
    QTemporaryDir dir;
    const std::string prefix = dir.filePath("stopped").toStdString();
    ServeProcess serve({"--speed", "10", "--tx-wav", prefix});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    const QImage picture = TestPicture();
    const AirMode& m1 = M("m1");
    port.Send(TxStart);
    port.Send(Concat({TxStartLine, ProgramLine(picture, 3, m1), ProgramLine(picture, 4, m1)}));
    for (int row = 5; row < 25; ++row) {
        ASSERT_EQ(port.Read(1, 5.0), Bytes{0x01});
        port.Send(ProgramLine(picture, row, m1));
    }
    port.Send(TxEnd);
    // Line bytes after FF 04 are discarded; no request and no end byte follow.
    port.Send(ProgramLine(picture, 25, m1));
    const Bytes after = port.ReadFor(1.0);
    EXPECT_LE(after.size(), 1u);  // a request already on its way
    EXPECT_EQ(std::count(after.begin(), after.end(), 0xFF), 0);

    std::string error;
    const auto audio = ReadAudioFile(prefix + "-0001.wav", &error);
    ASSERT_TRUE(audio) << error;
    const double seconds = double(audio->samples.size()) / audio->sampleRate;
    // The 20th request came as line 20 started; FF 04 cut it short.
    EXPECT_GT(seconds, 0.910 + 19 * 0.446);
    EXPECT_LT(seconds, 0.910 + 23 * 0.447);
}

TEST(ServeLink, ServesOneProgramAfterAnother)
{
    ServeProcess serve({"--demo", "--speed", "50", "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    {
        ProgramPort first(serve.LinkPath());
        ASSERT_TRUE(first.IsOpen()) << std::strerror(first.OpenError());
        first.SendInit();
        first.Send(RecordOf("m2"));
        first.Send(Shutdown);
        first.ReadFor(0.2);
    }
    ASSERT_TRUE(serve.WaitForReport("program gone", 1, 10.0)) << serve.Stderr();
    {
        // Gone in the middle of a reception, without the shutdown commands.
        ProgramPort second(serve.LinkPath());
        ASSERT_TRUE(second.IsOpen()) << "busy after the first program: " << std::strerror(second.OpenError());
        second.SendInit();
        second.Send(RxStart);
        ASSERT_EQ(second.Read(1, 5.0), Bytes{0xFF});
        second.Read(2000, 5.0);
    }
    // A restart takes the program a moment; the box notices the close then.
    ASSERT_TRUE(serve.WaitForReport("program gone", 2, 10.0)) << serve.Stderr();
    ProgramPort third(serve.LinkPath());
    ASSERT_TRUE(third.IsOpen()) << std::strerror(third.OpenError());
    // The box went idle when the second program vanished: silent until FF 01.
    EXPECT_EQ(third.ReadFor(0.5), Bytes{}) << serve.Stderr();
    third.SendInit();
    third.Send(RxStart);
    const Reception r = ReadPicture(third, M("m1"), 10.0);
    EXPECT_EQ(r.fault, "");
    EXPECT_EQ(serve.Stop(), 0);
    EXPECT_NE(serve.Stderr().find("program gone"), std::string::npos) << serve.Stderr();
}

TEST(ServeLink, AQtSerialPortOpensTheLinkAgainForEachProgram)
{
    ServeProcess serve({"--demo", "--speed", "50", "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    // As the program opens its port: the resolved device, locked, 57600 8N1.
    const QString device = QFileInfo(QString::fromStdString(serve.LinkPath())).canonicalFilePath();
    for (int program = 0; program < 2; ++program) {
        QSerialPort port(device);
        port.setBaudRate(57600);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << program << ": " << port.errorString().toStdString();
        for (const Bytes& command : InitSequence())
            port.write(reinterpret_cast<const char*>(command.data()), qint64(command.size()));
        port.write("\xFF\x01", 2);
        port.waitForBytesWritten(1000);
        // The demo's picture start; a sanitizer build decodes the demo's air
        // far slower than real time, so allow it half a minute.
        QByteArray got;
        for (int i = 0; i < 600 && got.isEmpty(); ++i)
            if (port.waitForReadyRead(50))
                got = port.read(1);
        EXPECT_EQ(got, QByteArray("\xFF", 1)) << program;
        port.write("\xFF\x02\xFF\x0F\xFF\x0C", 6);
        port.waitForBytesWritten(1000);
        port.close();
        ASSERT_TRUE(serve.WaitForReport("program gone", program + 1, 10.0)) << serve.Stderr();
    }
}

TEST(ServeLink, ReceivesAFileAndSavesEveryPicture)
{
    QTemporaryDir dir;
    const std::string wav = dir.filePath("s2.wav").toStdString();
    const std::string saved = dir.filePath("saved").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(saved)));
    std::string error;
    ASSERT_TRUE(WriteWav16(wav, EncodePicture(TestPicture(), M("s2"), 44100.0), 44100.0, &error)) << error;

    ServeProcess serve({"--rx-wav", wav, "--speed", "60", "--save-dir", saved});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    port.Send(RecordOf("s2"));
    port.Send(RxStart);
    const Reception r = ReadPicture(port, M("s2"), 10.0);
    ASSERT_EQ(r.fault, "");
    EXPECT_GE(Psnr(Flat(r.lines), Grid(TestPicture(), M("s2"), 0)), 30.0);

    // The saved picture is what the program was sent, laid out as it draws it.
    QStringList files;
    for (int i = 0; i < 200 && files.isEmpty(); ++i) {
        files = QDir(QString::fromStdString(saved)).entryList({"Scottie2-*.bmp"}, QDir::Files);
        port.ReadFor(0.02);
    }
    ASSERT_EQ(files.size(), 1) << files.join(",").toStdString();
    const QImage picture(QString::fromStdString(saved) + "/" + files[0], "BMP");
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), ProtocolLinesToPicture(r.lines, M("s2")));
}

TEST(ServeLink, NamesASavedPictureByTheFskIdAfterIt)
{
    QTemporaryDir dir;
    const std::string wav = dir.filePath("m2.wav").toStdString();
    const std::string saved = dir.filePath("saved").toStdString();
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(saved)));
    std::string error;
    ASSERT_TRUE(WriteWav16(wav, EncodePicture(TestPicture(), M("m2"), 44100.0, "G4XYZ/P"), 44100.0, &error)) << error;

    ServeProcess serve({"--rx-wav", wav, "--speed", "60", "--save-dir", saved, "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    port.Send(RecordOf("m2"));
    port.Send(RxStart);
    const Reception r = ReadPicture(port, M("m2"), 10.0);
    ASSERT_EQ(r.fault, "");
    // The program gets the picture only; the ID names the file and the report.
    EXPECT_EQ(port.ReadFor(0.2), Bytes{});
    ASSERT_TRUE(serve.WaitForReport("saved", 1, 10.0)) << serve.Stderr();
    const QStringList files = QDir(QString::fromStdString(saved)).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(",").toStdString();
    EXPECT_TRUE(QRegularExpression("^Martin2-\\d{8}-\\d{6}-G4XYZ_P\\.bmp$").match(files[0]).hasMatch())
        << files[0].toStdString();
    EXPECT_NE(serve.Stderr().find("FSK ID: the picture is from G4XYZ/P"), std::string::npos) << serve.Stderr();
}

TEST(ServeLink, APictureWithoutItsVisStartsBySyncLock)
{
    QTemporaryDir dir;
    const std::string wav = dir.filePath("novis.wav").toStdString();
    constexpr double rate = 11025.0;
    std::vector<float> air = EncodePicture(TestPicture(), M("m1"), rate);
    air.erase(air.begin(), air.begin() + static_cast<std::ptrdiff_t>(0.910 * rate));
    std::string error;
    ASSERT_TRUE(WriteWav16(wav, air, rate, &error)) << error;

    ServeProcess serve({"--rx-wav", wav, "--speed", "60", "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    port.Send(RxStart);
    const Reception r = ReadPicture(port, M("m1"), 10.0);
    ASSERT_EQ(r.fault, "") << serve.Stderr();
    EXPECT_NE(serve.Stderr().find("picture start in Martin 1 (sync)"), std::string::npos) << serve.Stderr();
}

TEST(ServeLink, SilenceHissAndNoiseSendTheProgramNothing)
{
    QTemporaryDir dir;
    const std::string wav = dir.filePath("nothing.wav").toStdString();
    // Pink noise that once started a Martin 1 picture by chance, then more of the
    // kinds a receiver hears.
    constexpr double rate = 44100.0;
    std::vector<float> air;
    for (const NoiseKind kind : {NoiseKind::Pink, NoiseKind::Band, NoiseKind::Silence, NoiseKind::Lsb}) {
        const std::vector<float> part = NoiseSource(kind, -20, rate, 14).Take(static_cast<std::size_t>(10 * rate));
        air.insert(air.end(), part.begin(), part.end());
    }
    std::string error;
    ASSERT_TRUE(WriteWav16(wav, air, rate, &error)) << error;

    ServeProcess serve({"--rx-wav", wav, "--speed", "60", "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    port.Send(RxStart);
    Bytes got;
    while (!serve.WaitForReport("own reception played to its end", 1, 0.1)) {
        const Bytes more = port.ReadFor(0.1);
        got.insert(got.end(), more.begin(), more.end());
        ASSERT_LT(got.size(), 100000u) << serve.Stderr();
    }
    // What the demodulator still held at the end would follow at once.
    const Bytes after = port.ReadFor(0.5);
    got.insert(got.end(), after.begin(), after.end());
    EXPECT_TRUE(got.empty()) << got.size() << " bytes\n" << serve.Stderr();
    EXPECT_EQ(serve.Stderr().find("picture start"), std::string::npos) << serve.Stderr();
}

TEST(ServeLink, AVisPictureAfterASyncLockGuessStartsOnce)
{
    // The last lines of a picture whose start was missed, then a picture with its VIS.
    QTemporaryDir dir;
    const std::string wav = dir.filePath("guess.wav").toStdString();
    constexpr double rate = 11025.0;
    std::vector<float> air;
    Encoder tail(M("m1"), rate);
    for (int row = 200; row < 256; ++row)
        tail.Line(PictureRowToProtocolLine(TestPicture(), row, M("m1")), air);
    const std::vector<float> whole = EncodePicture(TestPicture(), M("m1"), rate);
    air.insert(air.end(), whole.begin(), whole.end());
    std::string error;
    ASSERT_TRUE(WriteWav16(wav, air, rate, &error)) << error;

    ServeProcess serve({"--rx-wav", wav, "--speed", "60", "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    port.Send(RxStart);
    // The guess: a start and lines, until the VIS ends it.
    const auto n = static_cast<std::size_t>(ProtocolLineBytes(M("m1")));
    ASSERT_EQ(port.Read(1, 10.0), Bytes{0xFF}) << serve.Stderr();
    int guessLines = 0;
    Bytes next;
    for (;;) {
        next = port.Read(1, 10.0);
        ASSERT_EQ(next.size(), 1u) << serve.Stderr();
        if (next[0] == 0xFF)
            break;
        const Bytes rest = port.Read(n, 10.0);
        ASSERT_EQ(rest.size(), n);
        ASSERT_EQ(rest.back(), 0x03);
        ++guessLines;
    }
    // The guess holds the tail, and a line or two of the header before the VIS is
    // heard whole.
    EXPECT_GE(guessLines, 50);
    EXPECT_LE(guessLines, 58);
    // The announced picture: one start, then its 256 lines and nothing else.
    std::vector<ProtocolLine> lines;
    for (int row = 0; row < 256; ++row) {
        Bytes line = port.Read(n + 1, 10.0);
        ASSERT_EQ(line.size(), n + 1) << "line " << row;
        ASSERT_EQ(line.back(), 0x03) << "line " << row;
        line.pop_back();
        ASSERT_EQ(std::count(line.begin(), line.end(), 0xFF), 0) << "line " << row;
        lines.push_back(line);
    }
    EXPECT_GE(Psnr(Flat(lines), Grid(TestPicture(), M("m1"), 0)), 30.0);
    ASSERT_TRUE(serve.WaitForReport("own reception played to its end", 1, 10.0)) << serve.Stderr();
    EXPECT_TRUE(port.ReadFor(0.5).empty());
    EXPECT_NE(serve.Stderr().find("picture start in Martin 1 (VIS)"), std::string::npos) << serve.Stderr();
}

TEST(ServeLink, RefusesWhatItCannotServeWithOneLine)
{
    QTemporaryDir dir;
    const std::string text = dir.filePath("text.wav").toStdString();
    {
        QFile f(QString::fromStdString(text));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not audio at all\n");
    }
    const std::string link = dir.filePath("kt9").toStdString();
    const std::string foreignLink = dir.filePath("foreign").toStdString();
    ASSERT_EQ(symlink(text.c_str(), foreignLink.c_str()), 0);
    // A pseudo-terminal opens like a serial port but has no modem-control lines.
    int ptyMaster = -1;
    int ptySlave = -1;
    char ptyName[256] = {};
    ASSERT_EQ(openpty(&ptyMaster, &ptySlave, ptyName, nullptr, nullptr), 0);
    const std::string pty = ptyName;
    const struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"serve"}, 2, "either --link PATH or --device DEV"},
        {{"serve", "--link", link, "--speed", "-1"}, 2, "--speed needs a number"},
        {{"serve", "--link", link, "--rx-wav", text}, 2, "text.wav"},
        {{"serve", "--link", link, "--rx-wav", dir.filePath("missing.wav").toStdString()}, 2, "missing.wav"},
        {{"serve", "--link", link, "--sound", "NoSuchCardAnywhere"}, 1, "no sound card matching"},
        {{"serve", "--device", "/nonexistent/ttyUSB9"}, 1, "/nonexistent/ttyUSB9"},
        // The multiplexer opens as a terminal, but as a master nobody is on.
        {{"serve", "--device", "/dev/ptmx"}, 1, "/dev/ptmx: not a serial device"},
        {{"serve", "--link", text}, 1, "exists and is not a link to a pseudo-terminal"},
        {{"serve", "--link", foreignLink}, 1, "exists and is not a link to a pseudo-terminal"},
        {{"serve", "--link", link, "--ptt", "vox"}, 2, "--ptt needs hamlib:MODEL"},
        {{"serve", "--link", link, "--ptt", "hamlib:999999"}, 1, "PTT: no rig model 999999"},
        {{"serve", "--link", link, "--ptt", "rigctld:127.0.0.1:1"}, 1, "PTT rigctld at 127.0.0.1:1: "},
        {{"serve", "--link", link, "--ptt", "rts:" + pty}, 1, "no modem-control lines"},
        {{"serve", "--link", link, "--ptt", "dtr:/nonexistent/ttyUSB9"}, 1, "PTT dtr:/nonexistent/ttyUSB9: "},
        {{"frobnicate"}, 2, "unknown command"},
        {{}, 2, "no command"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_EQ(RunKt9modem(c.args, nullptr, &err), c.code) << c.says;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    // What was at the refused paths is untouched.
    char target[256] = {};
    EXPECT_GT(readlink(foreignLink.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), text);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(text)));
    close(ptyMaster);
    close(ptySlave);
}

// Sets environment variables for the child processes of one test, and puts
// them back afterwards.
class Environment {
public:
    ~Environment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const char* value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(ServeLink, ThePanelWithoutADisplayIsRefusedWithOneLine)
{
    QTemporaryDir dir;
    const std::string link = dir.filePath("kt9").toStdString();
    const struct Case {
        const char* display;
        const char* says;
    } cases[] = {
        {nullptr, "--panel needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {":4711", "--panel: the display :4711 does not answer"},
    };
    for (const Case& c : cases) {
        Environment env;
        env.Set("QT_QPA_PLATFORM", nullptr);
        env.Set("WAYLAND_DISPLAY", nullptr);
        env.Set("DISPLAY", c.display);
        std::string err;
        EXPECT_EQ(RunKt9modem({"serve", "--link", link, "--demo", "--panel"}, nullptr, &err), 2);
        EXPECT_EQ(err, std::string("kt9modem: ") + c.says + "\n");
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(link)));
    }
}

TEST(ServeLink, ThePanelShowsBesideTheServingAndEndsWithIt)
{
    QTemporaryDir dir;
    const std::string wav = dir.filePath("m2.wav").toStdString();
    std::string error;
    ASSERT_TRUE(WriteWav16(wav, EncodePicture(TestPicture(), M("m2"), 11025.0), 11025.0, &error)) << error;
    // On the offscreen platform the tests run with.
    ServeProcess serve({"--rx-wav", wav, "--speed", "60", "--panel", "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    port.Send(RecordOf("m2"));
    port.Send(RxStart);
    const Reception r = ReadPicture(port, M("m2"), 10.0);
    ASSERT_EQ(r.fault, "") << serve.Stderr();
    EXPECT_GE(Psnr(Flat(r.lines), Grid(TestPicture(), M("m2"), 0)), 30.0);
    // The serving loop ends, the panel with it, and the converter exits cleanly.
    EXPECT_EQ(serve.Stop(), 0) << serve.Stderr();
}

TEST(ServeLink, TransmitsThroughTheSoundCard)
{
    // The harness's ALSA null card: it takes and gives audio without a clock
    // of its own, so the card path runs flat out (timing is not what this
    // shows), and what it captures is garbage, NaN included.
    ServeProcess serve({"--sound", "kt9null", "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    port.Send(RecordOf("m2"));
    const QImage picture = TestPicture();
    const AirMode& m2 = M("m2");
    port.Send(TxStart);
    port.Send(Concat({TxStartLine, ProgramLine(picture, 3, m2), ProgramLine(picture, 4, m2)}));
    int row = 5;
    Bytes got;
    while (row < 15) {
        got = port.Read(1, 5.0);
        ASSERT_EQ(got, Bytes{0x01}) << "line " << row << "\n" << serve.Stderr();
        port.Send(ProgramLine(picture, row++, m2));
    }
    port.Send(TxEnd);
    // The end is taken once the box has read it; only then may it be stopped.
    EXPECT_TRUE(serve.WaitForReport("transmission stopped after", 1, 10.0)) << serve.Stderr();
    const Bytes after = port.ReadFor(0.5);
    EXPECT_EQ(std::count(after.begin(), after.end(), 0xFF), 0);
    EXPECT_EQ(serve.Stop(), 0);
    EXPECT_NE(serve.Stderr().find("sound card kt9null"), std::string::npos) << serve.Stderr();
}

TEST(ServeLink, ServesAProgramOnASerialDevice)
{
    // A pseudo-terminal pair stands in for a null-modem cable: the box opens
    // one end as its device, the program talks on the other.
    int programEnd = -1;
    int boxEnd = -1;
    char device[256] = {};
    ASSERT_EQ(openpty(&programEnd, &boxEnd, device, nullptr, nullptr), 0);
    close(boxEnd);
    QTemporaryDir dir;
    const std::string err = dir.filePath("err").toStdString();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        execl(KT9MODEM_PATH, KT9MODEM_PATH, "serve", "--device", device, "--demo", "--speed", "50", nullptr);
        _exit(127);
    }
    // The box flushes the line when it opens it: wait until it has.
    ::WaitFor(
        [&] {
            QFile log(QString::fromStdString(err));
            return log.open(QIODevice::ReadOnly) && log.readAll().contains("serving on");
        },
        10000, Events::Held, 10);
    const auto send = [&](const Bytes& b) { ASSERT_EQ(write(programEnd, b.data(), b.size()), ssize_t(b.size())); };
    for (const Bytes& command : InitSequence())
        send(command);
    send(RxStart);
    Bytes got;
    std::uint8_t buffer[4096];
    for (int i = 0; i < 500 && got.size() < 1 + 1024 * 3; ++i) {
        pollfd p{programEnd, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            const ssize_t n = read(programEnd, buffer, sizeof buffer);
            if (n > 0)
                got.insert(got.end(), buffer, buffer + n);
        }
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(programEnd);
    ASSERT_GE(got.size(), 1u + 1024 * 3);
    EXPECT_EQ(got[0], 0xFF);
    for (std::size_t line = 0; line < 3; ++line)
        EXPECT_EQ(got[1 + 1023 + line * 1024], 0x03) << line;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(ServeLink, ABusyDeviceIsRefused)
{
    ServeProcess serve({});
    ASSERT_TRUE(serve.Started());
    const QString device = QFileInfo(QString::fromStdString(serve.LinkPath())).canonicalFilePath();
    const std::string target = device.toStdString();
    std::string err;
    {
        // Held by a program that opens ports as the program does (lock file,
        // exclusive open): refused even for root, whom the exclusive open passes.
        QSerialPort port(device);
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
        EXPECT_EQ(RunKt9modem({"serve", "--device", target}, nullptr, &err), 1);
        EXPECT_NE(err.find("device busy"), std::string::npos) << err;
    }
    {
        // Held by one that locks the device itself.
        const int fd = open(target.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(RunKt9modem({"serve", "--device", target}, nullptr, &err), 1);
        EXPECT_NE(err.find("device busy"), std::string::npos) << err;
        close(fd);
    }
}

TEST(ServeLink, HelpDocumentsEveryCommandAndOption)
{
    std::string out;
    ASSERT_EQ(RunKt9modem({"--help"}, &out, nullptr), 0);
    for (const char* word :
        {"serve", "--link", "--device", "--sound", "--rx-wav", "--tx-wav", "--demo", "--snr", "--speed", "--save-dir",
            "--panel", "--fsk-id", "--fsk-id-from", "-v", "--ptt", "hamlib:MODEL", "rigctld", "rts:DEVICE",
            "dtr:DEVICE", "--ptt-invert", "--ptt-lead", "--ptt-tail", "encode", "decode", "modes", "--mode", "--rate"})
        EXPECT_NE(out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace kt9::test
