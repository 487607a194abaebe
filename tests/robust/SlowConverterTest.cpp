// A converter that stops reading for a while in the middle of a transmission,
// as a box does whose line is slower than the program's writes: the lines
// wait in the transmit queue and go out once it reads again; the link stays
// up, the transmission ends normally and the program quits in order.
#include "RobustFixture.h"
#include "WaitFor.h"

namespace {

constexpr int Martin1Lines = 256;
// More than the terminal buffers (about 22 lines), less than the 32766-byte queue on top.
constexpr int UnreadRequests = 40;

class SlowConverter : public RealLinkTest {
protected:
    // One line request; returns once the program has answered it.
    void Request(TScanDraw* sending, bool reading)
    {
        const int before = CurrentLine;
        ASSERT_EQ(pty.WriteSome(QByteArray("\x01", 1), 0), 1);
        WaitFor(
            [&] {
                sending->TransferTick();
                if (reading)
                    fromProgram += pty.ReadAll();
                return CurrentLine != before;
            },
            5000, Events::Held);
        ASSERT_GT(CurrentLine, before);
    }

    // Reads until the program's output ends in `tail`.
    void ReadUntil(const QByteArray& tail, TScanDraw* sending = nullptr)
    {
        WaitFor(
            [&] {
                if (sending)
                    sending->TransferTick();
                fromProgram += pty.ReadAll();
                return fromProgram.endsWith(tail);
            },
            10000);
        ASSERT_TRUE(fromProgram.endsWith(tail)) << fromProgram.right(8).toHex().toStdString();
    }

    QByteArray fromProgram;
};

TEST_F(SlowConverter, TransmissionCompletesWhenTheReaderStopsAndResumes)
{
    OpenLink();
    StartMain();
    StopReceiving();
    TScanDraw* sending = Window(0);
    ASSERT_NE(sending, nullptr);
    sending->Picture = Pattern(5);
    sending->FormPaint();
    Transmit(sending);

    for (int request = 0; request < UnreadRequests; ++request) {
        ASSERT_NO_FATAL_FAILURE(Request(sending, false)) << "request " << request;
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(backend->lost());
    for (int request = UnreadRequests; request < Martin1Lines; ++request)
        ASSERT_NO_FATAL_FAILURE(Request(sending, true)) << "request " << request;
    // Every line the box asked for, plus the two sent ahead, came whole
    // after the start line FF 0D 01: only the end-of-line byte is odd in a line.
    const QByteArray lineEnd("\x01", 1);
    ASSERT_NO_FATAL_FAILURE(ReadUntil(lineEnd, sending));
    const qsizetype start = fromProgram.indexOf(QByteArray::fromHex("FF0DFF0D01"));
    ASSERT_GE(start, 0);
    EXPECT_EQ(fromProgram.mid(start + 5).count(lineEnd), 2 + Martin1Lines);

    // The box has sent the last line on air and ends the transmission.
    ASSERT_EQ(pty.WriteSome(QByteArray("\xFF", 1), 0), 1);
    ASSERT_NO_FATAL_FAILURE(ReadUntil(QByteArray::fromHex("FF04"), sending));
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_FALSE(backend->lost());

    ASSERT_TRUE(QuitInOrder());
    ASSERT_NO_FATAL_FAILURE(ReadUntil(QByteArray::fromHex("FF0FFF0C")));
    EXPECT_FALSE(ConverterLinkOpen());
    EXPECT_TRUE(exitCodes.empty());
}

}  // namespace
