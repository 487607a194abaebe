#include "serve/SerialLinePtt.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kt9 {

int SerialLinePtt::SystemModemControl(int fd, unsigned long request, int* bits) { return ioctl(fd, request, bits); }

SerialLinePtt::SerialLinePtt(int fd, int line, bool invert, std::string name, ModemControl control)
    : fd_(fd), line_(line), invert_(invert), name_(std::move(name)), control_(std::move(control))
{}

std::unique_ptr<SerialLinePtt> SerialLinePtt::Open(
    const std::string& device, int line, bool invert, std::string* error, ModemControl control)
{
    const std::string name = std::string("PTT ") + (line == TIOCM_RTS ? "rts:" : "dtr:") + device;
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = name + ": " + std::strerror(errno);
        return nullptr;
    }
    int bits = 0;
    if (control(fd, TIOCMGET, &bits) != 0) {
        *error = name + ": " +
                 (errno == ENOTTY || errno == EINVAL ? std::string("no modem-control lines (not a serial port)")
                                                     : std::strerror(errno));
        close(fd);
        return nullptr;
    }
    // Closing the port must not change the lines: a cable keyed on the
    // inactive level would key the rig when kt9modem exits.
    termios tio{};
    if (tcgetattr(fd, &tio) == 0) {
        tio.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
        tcsetattr(fd, TCSANOW, &tio);
    }
    std::unique_ptr<SerialLinePtt> ptt(new SerialLinePtt(fd, line, invert, name, std::move(control)));
    if (!ptt->Set(false, error))
        return nullptr;
    return ptt;
}

SerialLinePtt::~SerialLinePtt()
{
    std::string ignored;
    Set(false, &ignored);
    close(fd_);
}

bool SerialLinePtt::Set(bool keyed, std::string* error)
{
    int bits = line_;
    if (control_(fd_, keyed != invert_ ? TIOCMBIS : TIOCMBIC, &bits) == 0)
        return true;
    *error = name_ + ": cannot " + (keyed ? "key" : "release") + " the transmitter: " + std::strerror(errno);
    return false;
}

}  // namespace kt9
