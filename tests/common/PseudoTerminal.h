// The converter's end of a real pseudo-terminal: the test writes what the
// converter would send, reads what the program wrote, and can vanish.
#pragma once

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class PseudoTerminal {
public:
    // Closed: the program alone holds the line, so its close hangs it up.
    // KeptOpen: the test holds the program's end too, and the line stays up.
    enum class Slave { Closed, KeptOpen };

    explicit PseudoTerminal(Slave slave = Slave::Closed)
    {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (::openpty(&master_, &slave_, name, &raw, nullptr) != 0)
            return;
        path_ = QString::fromLocal8Bit(name);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        if (slave == Slave::Closed) {
            ::close(slave_);
            slave_ = -1;
        }
    }
    ~PseudoTerminal()
    {
        Vanish();
        if (slave_ >= 0)
            ::close(slave_);
    }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const QString& path() const { return path_; }
    bool open() const { return master_ >= 0; }

    // Writes what the terminal takes now; returns how many bytes.
    qsizetype WriteSome(const char* data, qsizetype size)
    {
        const ssize_t n = ::write(master_, data, size_t(size));
        return n > 0 ? n : 0;
    }
    qsizetype WriteSome(const QByteArray& bytes, qsizetype from)
    {
        return WriteSome(bytes.constData() + from, bytes.size() - from);
    }
    // What the program has written since the last call.
    QByteArray ReadAll()
    {
        QByteArray bytes;
        char buffer[4096];
        ssize_t n = 0;
        while (master_ >= 0 && (n = ::read(master_, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        received_ += bytes;
        return bytes;
    }
    // Everything the program has written so far.
    const QByteArray& Received()
    {
        ReadAll();
        return received_;
    }
    // The converter goes away: its end of the line closes.
    void Vanish()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    QString path_;
    QByteArray received_;
};
