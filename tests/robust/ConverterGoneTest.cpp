// The converter vanishing in the middle of a reception and of a transmission:
// its end of a real pseudo-terminal closes. The program keeps handling
// events, spends next to no processor time on the dead port, lets the
// operator end the transfer and quits in order. The processor time is a
// figure for the report (printed and recorded), not a pass condition.
#include "RobustFixture.h"
#include "WaitFor.h"

#include "core/SettingsFile.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

constexpr int Martin1LineBytes = 1023;  // colour bytes of a whole line, end byte apart
constexpr int DeadPortMs = 3000;

double ProcessCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A grey line: every colour byte `2 * line` (even), then the end byte.
QByteArray GreyLine(int line) { return QByteArray(Martin1LineBytes, char((line * 2) & 0xFE)) + '\x01'; }

class ConverterGone : public RealLinkTest {
protected:
    // The event loop runs on its own for the dead-port period; returns the
    // share of one core the process used, in percent.
    double RunWithDeadPort(const char* what)
    {
        bool timerFired = false;
        QTimer beat;
        beat.setInterval(100);
        QObject::connect(&beat, &QTimer::timeout, [&] { timerFired = true; });
        beat.start();
        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(DeadPortMs, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = ProcessCpuSeconds() - cpuBefore;
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        const double percent = 100.0 * cpu / seconds;
        std::printf("dead port during %s: %.3f s processor time in %.3f s, %.2f %% of a core; timers %s\n", what, cpu,
            seconds, percent, timerFired ? "ran" : "did not run");
        RecordProperty(std::string("cpu_percent_") + what, std::to_string(percent));
        // Events still come through: a call queued now runs at the next turn.
        bool queuedRan = false;
        QTimer::singleShot(0, [&] { queuedRan = true; });
        QCoreApplication::processEvents();
        EXPECT_TRUE(queuedRan);
        EXPECT_TRUE(timerFired);
        return percent;
    }

    void ExpectQuitInOrder()
    {
        ASSERT_TRUE(QuitInOrder());
        EXPECT_EQ(WindowCount(), 0);
        EXPECT_FALSE(ConverterLinkOpen());
        QFile settings(SettingsFilePath());
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        EXPECT_EQ(settings.readAll(), EncodeSettings());
        EXPECT_TRUE(exitCodes.empty());
    }
};

TEST_F(ConverterGone, InTheMiddleOfAReception)
{
    OpenLink();
    StartMain();
    TScanDraw* receiving = Window(0);
    ASSERT_NE(receiving, nullptr);
    ASSERT_EQ(ReceiveWindow.data(), receiving);

    // The start of a picture and 100 of its lines, then the converter is gone.
    constexpr int Lines = 100;
    QByteArray air("\xFF", 1);
    for (int line = 0; line < Lines; ++line)
        air += GreyLine(line);
    qsizetype sent = 0;
    WaitFor(
        [&] {
            sent += pty.WriteSome(air, sent);
            receiving->TransferTick();
            pty.ReadAll();
            return CurrentLine >= Lines;
        },
        30000, Events::Held);
    ASSERT_EQ(CurrentLine, Lines);
    pty.Vanish();

    RunWithDeadPort("reception");
    EXPECT_TRUE(backend->lost());
    EXPECT_EQ(ReceiveWindow.data(), receiving);
    EXPECT_EQ(TransferState, StateReceiving);
    EXPECT_EQ(CurrentLine, Lines);
    for (int line = 0; line < Lines; ++line) {
        const QRgb grey = qRgb(line * 2, line * 2, line * 2);
        for (int x = 0; x < PictureWidth; ++x)
            ASSERT_EQ(receiving->Picture.pixel(x, line), grey) << x << ", " << line;
    }

    // The operator ends the reception, then the program.
    main->Empfang1->trigger();
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_EQ(ReceiveWindow.data(), nullptr);
    ExpectQuitInOrder();
}

TEST_F(ConverterGone, InTheMiddleOfATransmission)
{
    OpenLink();
    StartMain();
    StopReceiving();
    TScanDraw* sending = Window(0);
    ASSERT_NE(sending, nullptr);
    const QImage picture = Pattern(3);
    sending->Picture = picture;
    sending->FormPaint();
    Transmit(sending);

    // The converter asks for 40 lines and takes them, then it is gone.
    QByteArray fromProgram = pty.ReadAll();
    for (int request = 0; request < 40; ++request) {
        ASSERT_EQ(pty.WriteSome(QByteArray("\x01", 1), 0), 1);
        const qsizetype before = fromProgram.size();
        WaitFor(
            [&] {
                sending->TransferTick();
                fromProgram += pty.ReadAll();
                return fromProgram.size() > before;
            },
            5000, Events::Held);
        ASSERT_GT(fromProgram.size(), before) << "no line for request " << request;
    }
    pty.Vanish();

    RunWithDeadPort("transmission");
    EXPECT_TRUE(backend->lost());
    // A transmission the converter never ends stays open for the operator.
    EXPECT_EQ(TransmitWindow.data(), sending);
    EXPECT_EQ(TransferState, StateTransmitting);

    main->Senden1->trigger();
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_EQ(TransmitWindow.data(), nullptr);
    EXPECT_EQ(sending->Picture, picture) << "the call-sign stamp stayed in the picture";
    ExpectQuitInOrder();
}

}  // namespace
