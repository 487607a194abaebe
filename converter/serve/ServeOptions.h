// The serve command line.
#pragma once

#include "serve/Ptt.h"

#include <optional>
#include <string>
#include <vector>

namespace kt9 {

struct ServeOptions {
    std::string linkPath;  // --link: symlink to a new pseudo-terminal
    std::string device;    // --device: a real serial port
    bool sound = false;    // --sound [NAME]
    std::string soundName;
    std::string rxWav;           // --rx-wav FILE
    bool rxStdin = false;        // --rx-stdin: live audio on standard input
    double rxStdinRate = 48000;  // --rate HZ: of raw samples there
    std::string txWavPrefix;     // --tx-wav PREFIX
    bool demo = false;
    std::optional<double> snrDb;
    double speed = 1.0;
    std::string saveDir;
    std::string fskId;      // --fsk-id CALL
    std::string fskIdFrom;  // --fsk-id-from FILE: the program's settings file
    bool verbose = false;
    std::optional<PttChoice> ptt;  // --ptt: keys the transmitter
    bool pttInvert = false;
    double pttLeadSeconds = 0.150;  // --ptt-lead MS
    double pttTailSeconds = 0.050;  // --ptt-tail MS
    bool panel = false;             // --panel: the front panel's window
};

// `args` begins with "serve". On a bad command line returns nothing and the
// one-line reason in `error`.
std::optional<ServeOptions> ParseServeOptions(const std::vector<std::string>& args, std::string* error);

}  // namespace kt9
