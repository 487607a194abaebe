// Push-to-talk: what keys the transmitter while a transmission is on air.
// One small interface; the rig control library and a serial line's
// modem-control lines implement it in their own files.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace kt9 {

class Ptt {
public:
    virtual ~Ptt() = default;
    // Keys (true) or releases (false) the transmitter. False, and the
    // one-line reason in `error`, when it could not.
    virtual bool Set(bool keyed, std::string* error) = 0;
};

// What --ptt names: a rig control library model (a running rig control
// daemon is its network model), or one modem-control line of a serial port.
struct PttChoice {
    enum class Kind { Hamlib, Rts, Dtr };
    Kind kind = Kind::Hamlib;
    int model = 0;
    std::string device;  // serial device, or HOST:PORT of the daemon
    int baud = 0;        // 0: the model's own default
};

// "hamlib:MODEL[:DEVICE[:BAUD]]", "rigctld[:HOST:PORT]", "rts:DEVICE",
// "dtr:DEVICE"; nothing and the reason in `error` for anything else.
std::optional<PttChoice> ParsePtt(const std::string& text, std::string* error);

// Opens what `choice` names, released. `invert` keys a serial line on its
// inactive level.
std::unique_ptr<Ptt> OpenPtt(const PttChoice& choice, bool invert, std::string* error);

}  // namespace kt9
