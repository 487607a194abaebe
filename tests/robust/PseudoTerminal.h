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
    PseudoTerminal()
    {
        char name[256] = {};
        termios raw {};
        cfmakeraw(&raw);
        int slave = -1;
        if (::openpty(&master_, &slave, name, &raw, nullptr) == 0) {
            path_ = QString::fromLocal8Bit(name);
            ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
            // The program opens the device by its name; our descriptor would
            // keep the line up after the program has closed it.
            ::close(slave);
        }
    }
    ~PseudoTerminal() { Vanish(); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const QString& path() const { return path_; }
    bool open() const { return master_ >= 0; }

    // Writes what the terminal takes now; returns how many bytes.
    qsizetype WriteSome(const QByteArray& bytes, qsizetype from)
    {
        const ssize_t n = ::write(master_, bytes.constData() + from, size_t(bytes.size() - from));
        return n > 0 ? n : 0;
    }
    // Everything the program has written since the last call.
    QByteArray ReadAll()
    {
        QByteArray bytes;
        char buffer[4096];
        ssize_t n = 0;
        while (master_ >= 0 && (n = ::read(master_, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        return bytes;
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
    QString path_;
};
