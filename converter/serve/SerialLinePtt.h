// Push-to-talk through one modem-control line (RTS or DTR) of a serial
// port: the usual interface cable keys the rig with it.
#pragma once

#include "serve/Ptt.h"

#include <functional>

namespace kt9 {

class SerialLinePtt : public Ptt {
public:
    // The modem-control ioctls (TIOCMGET, TIOCMBIS, TIOCMBIC) on a port;
    // tests put a serial double here, since a pseudo-terminal has no lines.
    using ModemControl = std::function<int(int fd, unsigned long request, int* bits)>;
    static int SystemModemControl(int fd, unsigned long request, int* bits);

    // `line` is TIOCM_RTS or TIOCM_DTR. The line is set to its released
    // level at once: opening a port raises both lines.
    static std::unique_ptr<SerialLinePtt> Open(const std::string& device, int line, bool invert, std::string* error,
        ModemControl control = SystemModemControl);
    ~SerialLinePtt() override;
    SerialLinePtt(const SerialLinePtt&) = delete;
    SerialLinePtt& operator=(const SerialLinePtt&) = delete;

    bool Set(bool keyed, std::string* error) override;

private:
    SerialLinePtt(int fd, int line, bool invert, std::string name, ModemControl control);

    int fd_;
    int line_;
    bool invert_;
    std::string name_;
    ModemControl control_;
};

}  // namespace kt9
