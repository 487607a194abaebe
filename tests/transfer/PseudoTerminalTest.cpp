// A whole Martin 1 picture through a real pseudo-terminal and the QSerialPort
// backend into a picture window, every pixel compared.
#include "TransferFixture.h"
#include "WireLines.h"

#include "core/QSerialPortBackend.h"

#include <QDeadlineTimer>
#include <QThread>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

class PseudoTerminal {
public:
    PseudoTerminal()
    {
        char name[256] = {};
        termios raw {};
        cfmakeraw(&raw);
        if (::openpty(&master_, &slave_, name, &raw, nullptr) == 0) {
            path_ = QString::fromLocal8Bit(name);
            ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PseudoTerminal()
    {
        if (master_ >= 0)
            ::close(master_);
        if (slave_ >= 0)
            ::close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const QString& path() const { return path_; }
    // Writes what the terminal takes now; returns how many bytes.
    qsizetype WriteSome(const char* data, qsizetype size)
    {
        const ssize_t n = ::write(master_, data, static_cast<size_t>(size));
        return n > 0 ? n : 0;
    }
    // Everything the program has written so far.
    QByteArray ReadAll()
    {
        QByteArray bytes;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(master_, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        return bytes;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
};

using RealPort = TransferTest;

TEST_F(RealPort, WholeMartin1PictureArrivesPixelForPixel)
{
    PseudoTerminal pty;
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
    const QDeadlineTimer deadline(30000);
    while (ReceiveWindow == &w && !deadline.hasExpired()) {
        sent += pty.WriteSome(picture.constData() + sent, picture.size() - sent);
        w.TransferTick();
        fromProgram += pty.ReadAll();
        if (sent == picture.size())
            QThread::msleep(1);
    }
    ASSERT_EQ(sent, picture.size());
    ASSERT_NE(ReceiveWindow, &w) << "the picture did not end";
    fromProgram += pty.ReadAll();
    EXPECT_EQ(fromProgram, Bytes({0xFF, 0x01, 0xFF, 0x02, 0xFF, 0x02, 0xFF, 0x01}));

    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 341; ++x)
            ASSERT_EQ(w.Picture.pixel(x, y), ReceivedPixel(Martin1Layout, x, y)) << x << ", " << y;
    EXPECT_EQ(w.windowTitle(), "Bild #1 14:05");
}

}  // namespace
