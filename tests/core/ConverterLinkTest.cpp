#include "CoreFixture.h"
#include "MemorySerialPort.h"

#include <QCoreApplication>

namespace {

class LinkOnMemory : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        SetSerialPortFactory([this] {
            auto port = std::make_unique<MemorySerialPort>();
            port->nextOpenResult = nextOpenResult;
            ports.push_back(port.get());
            records.push_back(port->record());
            return port;
        });
    }
    PortOpenError nextOpenResult = PortOpenError::None;
    std::vector<MemorySerialPort*> ports;
    std::vector<std::shared_ptr<const QByteArray>> records;
};

TEST_F(LinkOnMemory, OpenSendsTheInitialisationSequence)
{
    PortName = "COM2";
    ModeId = 3;  // the initialisation always sends Martin 1
    ASSERT_TRUE(OpenConverterLink());
    EXPECT_TRUE(ConverterLinkOpen());
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0]->device(), DeviceForPortName("COM2"));
    EXPECT_EQ(InitSequence.size(), 32);
    EXPECT_EQ(ports[0]->written(), InitSequence);
    EXPECT_EQ(ModeId, 3);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(LinkOnMemory, CloseSendsTheShutdownAndClosesThePort)
{
    PortName = "COM1";
    ASSERT_TRUE(OpenConverterLink());
    ports[0]->takeWritten();
    CloseConverterLink();
    EXPECT_FALSE(ConverterLinkOpen());
    EXPECT_EQ(*records[0], QByteArray::fromHex("FF0FFF0C"));
    // Once closed, nothing more reaches the wire.
    CloseConverterLink();
    SendCommand(Cmd::RxStart);
    EXPECT_EQ(*records[0], QByteArray::fromHex("FF0FFF0C"));
}

TEST_F(LinkOnMemory, NothingIsSentWhenNeverOpened)
{
    CloseConverterLink();
    SendCommand(Cmd::TxStart);
    FlushTransmitQueue();
    FlushReceiveQueue();
    ClearLinkErrors();
    EXPECT_FALSE(ReadConverterByte().has_value());
    EXPECT_TRUE(ports.empty());
    EXPECT_FALSE(ConverterLinkOpen());
}

TEST_F(LinkOnMemory, OpenFailuresShowTheirMessage)
{
    struct Case {
        PortOpenError error;
        QString text;
    };
    const Case cases[] = {
        {PortOpenError::Hardware, "COM3\r\nHardware nicht vorhanden\r\noder wird von einem anderen Gerät gesperrt."},
        {PortOpenError::Memory, "COM3\r\nZuwehnig Speicher."},
        {PortOpenError::NotReady, "COM3\r\nGerät nicht bereit."},
        {PortOpenError::AlreadyOpen, "COM3\r\nGerät bereits geöffnet."},
        {PortOpenError::Other, "COM3\r\nSchnittstellen - Fehler."},
    };
    PortName = "COM3";
    for (const Case& c : cases) {
        dialogs.shown.clear();
        nextOpenResult = c.error;
        EXPECT_FALSE(OpenConverterLink());
        EXPECT_FALSE(ConverterLinkOpen());
        EXPECT_EQ(dialogs.shown, (std::vector<ShownMessage>{{"Fehler", c.text}}));
        EXPECT_TRUE(records.back()->isEmpty());
    }
    // Another try on a free port then succeeds.
    nextOpenResult = PortOpenError::None;
    EXPECT_TRUE(OpenConverterLink());
    EXPECT_EQ(*records.back(), InitSequence);
}

// As on a real line, a transmit flush drops what is still queued, not what
// has gone out: a command sent just before a flush never reaches the box.
TEST_F(LinkOnMemory, TransmitFlushDropsOnlyWhatHasNotGoneOut)
{
    ASSERT_TRUE(OpenConverterLink());
    ports[0]->takeWritten();
    SendCommand(Cmd::RxStart);
    QCoreApplication::processEvents();  // the handler has returned: it went out
    SendCommand(Cmd::TxStart);
    SendCommand(Cmd::TxEnd);
    EXPECT_EQ(ports[0]->queued(), 4);
    FlushTransmitQueue();
    EXPECT_EQ(ports[0]->queued(), 0);
    SendCommand(Cmd::RxStop);
    CommId->drain();
    FlushTransmitQueue();
    EXPECT_EQ(*records[0], Cmd::RxStart + Cmd::RxStop);
}

TEST_F(LinkOnMemory, BytesPassBothWays)
{
    PortName = "COM2";
    ASSERT_TRUE(OpenConverterLink());
    MemorySerialPort& port = *ports[0];
    port.takeWritten();
    const std::uint8_t line[] = {0x02, 0xFE, 0x01};
    SendCommand(line, 3);
    SendCommand(Cmd::TxStartLine);
    EXPECT_EQ(port.takeWritten(), QByteArray::fromHex("02FE01FF0D01"));

    port.feed(QByteArray::fromHex("FF0103"));
    EXPECT_EQ(ReadConverterByte(), std::optional<std::uint8_t>(0xFF));
    EXPECT_EQ(ReadConverterByte(), std::optional<std::uint8_t>(0x01));
    FlushReceiveQueue();
    EXPECT_FALSE(ReadConverterByte().has_value());
}

TEST_F(CoreTest, PortNamesMapToDevices)
{
    qunsetenv("PELMAR_COM1");
    qunsetenv("PELMAR_COM4");
    qputenv("PELMAR_COM2", "/dev/pts/7");
    qputenv("PELMAR_COM3", "");
    struct Case {
        QString name, device;
    };
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"COM2", "/dev/pts/7"},
        {"COM2:", "/dev/pts/7"},
        {"COM3", "/dev/ttyS2"},
        {"COM4", "/dev/ttyS3"},
        {"COM0", ""},
        {"COM", ""},
        {"/etc/passwd", ""},
        {"COM1; rm", ""},
        {"", ""},
        {"COM12", "/dev/ttyS11"},
        {"COM99999999999", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceForPortName(c.name), c.device) << c.name.toStdString();
    qunsetenv("PELMAR_COM2");
    qunsetenv("PELMAR_COM3");
}

}  // namespace
