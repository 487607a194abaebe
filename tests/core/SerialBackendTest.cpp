#include "CoreFixture.h"
#include "PseudoTerminal.h"
#include "WaitFor.h"
#include "core/QSerialPortBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A pseudo-terminal whose slave side is COM2; the test plays the converter on
// the master side.
class SerialBackend : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        ASSERT_TRUE(pty.open());
        device = pty.path();
        qputenv("PELMAR_COM2", device.toLocal8Bit());
        PortName = "COM2";
    }
    void TearDown() override
    {
        CloseConverterLink();
        pty.Vanish();
        qunsetenv("PELMAR_COM2");
        CoreTest::TearDown();
    }

    // What the master side can read now, without waiting.
    QByteArray readNow() { return pty.ReadAll(); }
    // Reads until `count` bytes came or two seconds passed.
    QByteArray readMaster(int count)
    {
        QByteArray bytes;
        WaitFor([&] { return (bytes += readNow()).size() >= count; }, 2000, Events::Held, 5);
        return bytes;
    }
    void writeMaster(const QByteArray& bytes) { ASSERT_EQ(pty.WriteSome(bytes, 0), bytes.size()); }
    // Reads from the link until `count` bytes came or two seconds passed.
    static QByteArray readLink(int count)
    {
        QByteArray bytes;
        WaitFor(
            [&] {
                while (bytes.size() < count) {
                    ClearLinkErrors();
                    const auto byte = ReadConverterByte();
                    if (!byte)
                        return false;
                    bytes.append(char(*byte));
                }
                return true;
            },
            2000, Events::Held);
        return bytes;
    }

    PseudoTerminal pty;
    QString device;
};

TEST_F(SerialBackend, InitialisationArrivesWhenOpenReturns)
{
    ASSERT_TRUE(OpenConverterLink());
    EXPECT_TRUE(dialogs.shown.empty());
    // Every pause came after its bytes had left: nothing is still queued.
    EXPECT_EQ(readNow(), InitSequence);
}

TEST_F(SerialBackend, EveryByteValuePassesBothWays)
{
    ASSERT_TRUE(OpenConverterLink());
    readMaster(32);
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all.append(char(value));
    SendCommand(all);
    EXPECT_EQ(readMaster(256), all);
    writeMaster(all);
    EXPECT_EQ(readLink(256), all);
}

TEST_F(SerialBackend, FlushDropsWaitingInput)
{
    ASSERT_TRUE(OpenConverterLink());
    writeMaster(QByteArray(50, '\x02'));
    QThread::msleep(20);
    FlushReceiveQueue();
    EXPECT_FALSE(ReadConverterByte().has_value());
    writeMaster(QByteArray::fromHex("FF"));
    EXPECT_EQ(readLink(1), QByteArray::fromHex("FF"));
}

TEST_F(SerialBackend, CloseSendsTheShutdownBeforeClosing)
{
    ASSERT_TRUE(OpenConverterLink());
    readMaster(32);
    CloseConverterLink();
    EXPECT_FALSE(ConverterLinkOpen());
    EXPECT_EQ(readNow(), QByteArray::fromHex("FF0FFF0C"));
}

// More than the terminal buffers at once: close must wait until all of it,
// shutdown included, has gone out instead of dropping the rest.
TEST_F(SerialBackend, CloseWaitsForABacklogToLeave)
{
    ASSERT_TRUE(OpenConverterLink());
    readMaster(32);
    const QByteArray backlog(20000, '\x02');
    QByteArray received;
    std::thread converter([&] { received = readMaster(int(backlog.size()) + 4); });
    SendCommand(backlog);
    CloseConverterLink();
    converter.join();
    EXPECT_EQ(received, backlog + QByteArray::fromHex("FF0FFF0C"));
}

// A converter that does not read: the terminal fills, then the 32766-byte
// transmit queue; what does not fit is dropped and counted, the link stays.
TEST_F(SerialBackend, FullTransmitQueueDropsTheRestAndKeepsTheLink)
{
    QSerialPortBackend port;
    ASSERT_EQ(port.open(device), PortOpenError::None);
    constexpr int Writes = 70;
    const QByteArray chunk(1000, '\x02');
    testing::internal::CaptureStderr();
    for (int i = 0; i < Writes; ++i) {
        port.write(chunk);
        QCoreApplication::processEvents();
    }
    const std::string reports = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(port.lost());

    long long dropped = 0;
    std::istringstream lines(reports);
    for (std::string line; std::getline(lines, line);) {
        long long count = 0;
        long long all = 0;
        ASSERT_EQ(
            std::sscanf(line.c_str(), "pelmar: transmit queue full, %lld bytes dropped (%lld in all)", &count, &all), 2)
            << line;
        dropped += count;
        EXPECT_EQ(all, dropped);
    }
    EXPECT_GT(dropped, 0);

    // The converter reads again: everything kept arrives, then new bytes.
    const qsizetype kept = qsizetype(Writes) * chunk.size() - qsizetype(dropped);
    EXPECT_GE(kept, 32766);
    const QByteArray marker = QByteArray::fromHex("FF04");
    QByteArray received;
    bool markerWritten = false;
    WaitFor(
        [&] {
            if (received.size() == kept && !markerWritten) {
                port.write(marker);
                markerWritten = true;
            }
            received += readNow();
            return received.size() >= kept + marker.size();
        },
        10000);
    EXPECT_FALSE(port.lost());
    EXPECT_EQ(received, QByteArray(kept, '\x02') + marker);
}

TEST_F(SerialBackend, HeldDeviceIsRefusedAsBusy)
{
    QSerialPortBackend other;
    ASSERT_EQ(other.open(device), PortOpenError::None);
    EXPECT_FALSE(OpenConverterLink());
    EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{{"Fehler", "COM2\r\nGerät bereits geöffnet."}}));
    EXPECT_FALSE(ConverterLinkOpen());
    // Once the other holder lets go, the next try succeeds.
    other.close();
    EXPECT_TRUE(OpenConverterLink());
}

TEST_F(SerialBackend, SecondOpenThroughASymlinkIsRefused)
{
    QTemporaryDir dir;
    const QString link = dir.path() + "/converter";
    ASSERT_TRUE(QFile::link(device, link));
    QSerialPortBackend first;
    QSerialPortBackend second;
    ASSERT_EQ(first.open(link), PortOpenError::None);
    EXPECT_EQ(second.open(device), PortOpenError::AlreadyOpen);
    EXPECT_EQ(second.open(link), PortOpenError::AlreadyOpen);
}

TEST_F(SerialBackend, UnusableDevicesShowTheirMessage)
{
    QTemporaryDir dir;
    const QString plainFile = dir.path() + "/plain";
    QFile(plainFile).open(QIODevice::WriteOnly);
    struct Case {
        QString device;
        QString text;
    };
    const Case cases[] = {
        {dir.path() + "/missing", "COM2\r\nHardware nicht vorhanden\r\noder wird von einem anderen Gerät gesperrt."},
        {plainFile, "COM2\r\nGerät nicht bereit."},
        {"/dev/null", "COM2\r\nGerät nicht bereit."},
    };
    for (const Case& c : cases) {
        dialogs.shown.clear();
        qputenv("PELMAR_COM2", c.device.toLocal8Bit());
        EXPECT_FALSE(OpenConverterLink()) << c.device.toStdString();
        EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{{"Fehler", c.text}})) << c.device.toStdString();
        EXPECT_FALSE(ConverterLinkOpen());
    }
}

TEST_F(SerialBackend, DeviceWithoutPermissionShowsTheInterfaceError)
{
    ASSERT_EQ(::chmod(device.toLocal8Bit().constData(), 0), 0);
    AsUnprivileged([] { EXPECT_FALSE(OpenConverterLink()); });
    EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{{"Fehler", "COM2\r\nSchnittstellen - Fehler."}}));
    EXPECT_FALSE(ConverterLinkOpen());
}

// The converter going away must end reading, not leave a port that reports
// itself readable forever.
TEST_F(SerialBackend, LostDeviceStopsReading)
{
    QSerialPortBackend port;
    ASSERT_EQ(port.open(device), PortOpenError::None);
    pty.Vanish();
    WaitFor(
        [&] {
            if (port.lost())
                return true;
            port.clearErrors();
            EXPECT_FALSE(port.readByte().has_value());
            return false;
        },
        2000);
    EXPECT_TRUE(port.lost());
    QCoreApplication::processEvents();
    EXPECT_FALSE(port.readByte().has_value());
    port.write(Cmd::Shutdown1);
    port.drain();
    port.close();
}

}  // namespace
