// A converter that sends random bytes at full line speed (57600 baud, 288
// bytes per 50 ms tick) for minutes of line time, with the program idle,
// receiving and transmitting. Nothing may crash, and no window other than the
// one that transfers may change its picture. The bytes come from an in-memory
// port so that the run is the same every time.
#include "RobustFixture.h"

#include "MemorySerialPort.h"
#include "transfer/CommandMessages.h"

#include <random>

namespace {

constexpr int BytesPerTick = 288;
constexpr int Minutes = 3;
constexpr int Ticks = Minutes * 60 * 20;

class LineNoise : public RobustTest {
protected:
    void SetUp() override
    {
        RobustTest::SetUp();
        port = InstallMemoryLink();
        StartMain();
        StopReceiving();
        bystander = Window(0);
        ASSERT_NE(bystander, nullptr);
        bystander->Picture = Pattern(1);
        bystander->FormPaint();
    }

    QByteArray Noise(int size, bool withEnds = true)
    {
        QByteArray bytes(size, '\0');
        for (char& byte : bytes) {
            auto value = std::uint8_t(random());
            // A transmission ends at 0xFF; without them it runs the whole time.
            if (!withEnds && value == 0xFF)
                value = 0xFE;
            byte = char(value);
        }
        return bytes;
    }

    // Lines damaged by noise: random colour bytes, a line's worth or a bit
    // more, one in twenty cut short, closed by a random odd byte; now and then
    // a false start of a picture.
    QByteArray NoisyLines(int size)
    {
        std::uniform_int_distribution<int> length(1010, 1100);
        std::uniform_int_distribution<int> shortLength(0, 1009);
        while (pendingLine.size() < size) {
            for (int n = random() % 20 == 0 ? shortLength(random) : length(random); n > 0; --n)
                pendingLine += char(random() & 0xFE);
            const auto end = std::uint8_t(random() | 1);
            pendingLine += char(end == 0xFF && random() % 8 != 0 ? 0x01 : end);
        }
        const QByteArray bytes = pendingLine.left(size);
        pendingLine.remove(0, size);
        return bytes;
    }

    // One tick of the window that transfers, and the watchdog when it is due.
    void Tick()
    {
        if (TransferWindow)
            TransferWindow->TransferTick();
        if (ReceiveWindow && main->QrmTimer1().isActive() && ++watchdogTicks % 200 == 0)
            SendPictureMessage(ReceiveWindow, Msg::Watchdog);
    }

    void ExpectBystanderUntouched()
    {
        ASSERT_NE(bystander.data(), nullptr);
        EXPECT_EQ(bystander->Picture, Pattern(1));
        EXPECT_EQ(bystander->Surface(), bystanderSurface);
    }

    MemorySerialPort* port = nullptr;
    QPointer<TScanDraw> bystander;
    QImage bystanderSurface;
    std::mt19937 random{4711};
    QByteArray pendingLine;
    int watchdogTicks = 0;
};

TEST_F(LineNoise, WhileIdleNothingReadsAndTheNextReceptionStartsClean)
{
    bystanderSurface = bystander->Surface();
    for (int tick = 0; tick < Ticks; ++tick) {
        port->feed(Noise(BytesPerTick));
        bystander->TransferTick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_EQ(port->waiting(), std::size_t(Ticks) * BytesPerTick) << "an idle window read the line";
    ExpectBystanderUntouched();

    // A reception started now drops the noise and takes the next picture's
    // first line as line 0.
    TScanDraw* receiving = main->Neu1Click();
    ASSERT_NE(receiving, nullptr);
    main->Empfang1->trigger();
    ASSERT_EQ(ReceiveWindow.data(), receiving);
    EXPECT_EQ(port->waiting(), 0u);
    port->feed(QByteArray("\xFF", 1) + QByteArray(1023, '\x42') + '\x01');
    receiving->TransferTick();
    EXPECT_EQ(CurrentLine, 1);
    for (int x = 0; x < PictureWidth; ++x)
        ASSERT_EQ(receiving->Picture.pixel(x, 0), qRgb(0x42, 0x42, 0x42)) << x;
    ExpectBystanderUntouched();
}

TEST_F(LineNoise, WhileReceivingInOneWindow)
{
    bystanderSurface = bystander->Surface();
    TScanDraw* receiving = main->Neu1Click();
    ASSERT_NE(receiving, nullptr);
    main->Empfang1->trigger();
    ASSERT_EQ(ReceiveWindow.data(), receiving);
    for (int tick = 0; tick < Ticks; ++tick) {
        port->feed(Noise(BytesPerTick));
        Tick();
        ASSERT_EQ(ReceiveWindow.data(), receiving) << "tick " << tick;
        ASSERT_GE(CurrentLine, 0);
        ASSERT_LE(CurrentLine, PictureHeight);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(port->waiting(), 0u);
    EXPECT_EQ(WindowCount(), 2);
    ExpectBystanderUntouched();
    main->Empfang1->trigger();
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_TRUE(QuitInOrder());
}

// With multi-window on and lines damaged by noise, every picture that
// completes moves on to a new window; a finished window must keep its picture
// while the next ones receive. Finished windows are closed after that check
// to bound the run.
TEST_F(LineNoise, WhileReceivingInNewWindowsEachPictureStaysAsItEnded)
{
    if (!MultiWindow)
        main->Multifenster1->trigger();
    ASSERT_TRUE(MultiWindow);
    bystanderSurface = bystander->Surface();
    main->Neu1Click();
    main->Empfang1->trigger();
    ASSERT_EQ(TransferState, StateReceiving);

    QPointer<TScanDraw> current = ReceiveWindow.data();
    QPointer<TScanDraw> finished;
    QImage finishedPicture;
    int pictures = 0;
    for (int tick = 0; tick < Ticks; ++tick) {
        port->feed(NoisyLines(BytesPerTick));
        for (int turn = 0; turn < 16 && port->waiting() > 0 && TransferWindow; ++turn)
            Tick();
        ASSERT_NE(ReceiveWindow.data(), nullptr) << "tick " << tick;
        if (ReceiveWindow.data() == current.data())
            continue;
        // `current` has finished; the one before it must be as it was.
        if (finished) {
            ASSERT_EQ(finished->Picture, finishedPicture) << "picture " << pictures;
            finished->close();
            QCoreApplication::processEvents();
        }
        ASSERT_NE(current.data(), nullptr);
        ASSERT_EQ(current->Role, RoleIdle);
        finished = current;
        finishedPicture = current->Picture;
        current = ReceiveWindow.data();
        ++pictures;
    }
    EXPECT_GE(pictures, 2) << "the damaged lines should still complete pictures";
    if (finished) {
        EXPECT_EQ(finished->Picture, finishedPicture);
    }
    ExpectBystanderUntouched();
    RecordProperty("pictures_completed", pictures);
    main->Empfang1->trigger();
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_TRUE(QuitInOrder());
}

// Noise without 0xFF keeps one transmission going the whole time: every odd
// byte asks for a line. Then noise with 0xFF, which ends transmissions at
// random; each one is started again. Each end gives the picture back
// without the call sign, and the bystander never changes.
TEST_F(LineNoise, WhileTransmitting)
{
    StampCallSign = true;
    ReceiveAfterTransmit = false;
    CallSign = QStringLiteral("DL0XYZ");
    TScanDraw* sending = main->Neu1Click();
    ASSERT_NE(sending, nullptr);
    const QImage picture = Pattern(2);
    sending->Picture = picture;
    sending->FormPaint();
    bystanderSurface = bystander->Surface();
    Transmit(sending);
    for (int tick = 0; tick < Ticks / 2; ++tick) {
        port->feed(Noise(BytesPerTick, false));
        Tick();
        ASSERT_EQ(TransmitWindow.data(), sending) << "tick " << tick;
        port->takeWritten();
    }
    ExpectBystanderUntouched();

    int transmissions = 1;
    for (int tick = 0; tick < Ticks / 2; ++tick) {
        port->feed(Noise(BytesPerTick));
        Tick();
        port->takeWritten();
        if (TransferState == StateIdle) {
            ASSERT_EQ(sending->Picture, picture) << "after transmission " << transmissions;
            Transmit(sending);
            ++transmissions;
        }
    }
    EXPECT_GT(transmissions, 10);
    ExpectBystanderUntouched();
    RecordProperty("transmissions", transmissions);
    main->Senden1->trigger();
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_EQ(sending->Picture, picture);
    EXPECT_TRUE(QuitInOrder());
}

}  // namespace
