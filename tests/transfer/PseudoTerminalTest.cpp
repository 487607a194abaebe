// A whole Martin 1 picture through a real pseudo-terminal and the QSerialPort
// backend into a picture window, every pixel compared.
#include "PseudoTerminal.h"
#include "TransferFixture.h"
#include "WaitFor.h"
#include "WireLines.h"

#include "core/QSerialPortBackend.h"

namespace {

using RealPort = TransferTest;

// Sends a Martin 1 picture through a system terminal instead of the in-memory port and checks both
// directions. The port is opened and handed to CommId before the start message, which writes to
// it. One loop then plays both ends by hand until ReceiveWindow moves on to a new window.
TEST_F(RealPort, WholeMartin1PictureArrivesPixelForPixel)
{
    PseudoTerminal pty(PseudoTerminal::Slave::KeptOpen);
    ASSERT_FALSE(pty.path().isEmpty());
    auto backend = std::make_unique<QSerialPortBackend>();
    ASSERT_EQ(backend->open(pty.path()), PortOpenError::None);
    CommId = std::move(backend);

    TScanDraw& w = OpenWindow();
    SendPictureMessage(&w, Msg::Receive, Param::Start);
    QByteArray fromProgram = pty.ReadAll();

    QByteArray picture = Bytes({0xFF});
    for (int line = 0; line < 256; ++line)
        picture += ReceivedLine(Martin1Layout, line) + Bytes({0x01});

    qsizetype sent = 0;
    WaitFor(
        [&] {
            // WriteSome can take part of the rest, so sent is the offset for the next pass.
            sent += pty.WriteSome(picture, sent);
            w.TransferTick();
            fromProgram += pty.ReadAll();
            return ReceiveWindow != &w;
        },
        30000, Events::Held);
    ASSERT_EQ(sent, picture.size());
    ASSERT_NE(ReceiveWindow, &w) << "the picture did not end";
    fromProgram += pty.ReadAll();
    // The first pair comes from the start message, the other three from the end of the picture.
    EXPECT_EQ(fromProgram, Bytes({0xFF, 0x01, 0xFF, 0x02, 0xFF, 0x02, 0xFF, 0x01}));

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 341; ++x)
            ASSERT_EQ(w.Picture.pixel(x, y), ReceivedPixel(Martin1Layout, x, y)) << x << ", " << y;
    EXPECT_EQ(w.windowTitle(), "Bild #1 14:05");
}

}  // namespace
