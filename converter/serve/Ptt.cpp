#include "serve/Ptt.h"

#include "serve/HamlibPtt.h"
#include "serve/SerialLinePtt.h"

#include <algorithm>
#include <cctype>
#include <sys/ioctl.h>

namespace kt9 {

namespace {

// The daemon's network model in the rig control library.
constexpr int RigctldModel = 2;
constexpr const char* RigctldDefault = "localhost:4532";

std::optional<int> PositiveNumber(const std::string& text)
{
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int value = std::stoi(text);
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

std::optional<PttChoice> ParsePtt(const std::string& text, std::string* error)
{
    const std::size_t colon = text.find(':');
    const std::string kind = text.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    PttChoice choice;
    if (kind == "rts" || kind == "dtr") {
        if (rest.empty()) {
            *error = "--ptt " + kind + ": needs a device (" + kind + ":/dev/ttyUSB0)";
            return std::nullopt;
        }
        choice.kind = kind == "rts" ? PttChoice::Kind::Rts : PttChoice::Kind::Dtr;
        choice.device = rest;
        return choice;
    }
    if (kind == "rigctld") {
        const std::size_t portColon = rest.rfind(':');
        if (colon != std::string::npos &&
            (portColon == std::string::npos || portColon == 0 || !PositiveNumber(rest.substr(portColon + 1)))) {
            *error = "--ptt rigctld: needs HOST:PORT (rigctld:localhost:4532), not \"" + rest + "\"";
            return std::nullopt;
        }
        choice.model = RigctldModel;
        choice.device = colon == std::string::npos ? RigctldDefault : rest;
        return choice;
    }
    if (kind == "hamlib") {
        const std::size_t deviceColon = rest.find(':');
        const std::optional<int> model = PositiveNumber(rest.substr(0, deviceColon));
        if (!model) {
            *error = "--ptt hamlib: needs a rig model number (rigctl -l lists them), not \"" + rest + "\"";
            return std::nullopt;
        }
        choice.model = *model;
        if (deviceColon != std::string::npos) {
            choice.device = rest.substr(deviceColon + 1);
            const std::size_t baudColon = choice.device.rfind(':');
            if (baudColon != std::string::npos) {
                const std::optional<int> baud = PositiveNumber(choice.device.substr(baudColon + 1));
                if (!baud) {
                    *error = "--ptt hamlib: the baud rate must be a number, not \"" +
                             choice.device.substr(baudColon + 1) + "\"";
                    return std::nullopt;
                }
                choice.baud = *baud;
                choice.device.resize(baudColon);
            }
            if (choice.device.empty()) {
                *error = "--ptt hamlib:" + rest + ": the device is empty";
                return std::nullopt;
            }
        }
        return choice;
    }
    *error =
        "--ptt needs hamlib:MODEL[:DEVICE[:BAUD]], rigctld[:HOST:PORT], rts:DEVICE or dtr:DEVICE, not \"" + text + "\"";
    return std::nullopt;
}

std::unique_ptr<Ptt> OpenPtt(const PttChoice& choice, bool invert, std::string* error)
{
    switch (choice.kind) {
    case PttChoice::Kind::Hamlib:
        return HamlibPtt::Open(choice.model, choice.device, choice.baud, error);
    case PttChoice::Kind::Rts:
        return SerialLinePtt::Open(choice.device, TIOCM_RTS, invert, error);
    case PttChoice::Kind::Dtr:
        return SerialLinePtt::Open(choice.device, TIOCM_DTR, invert, error);
    }
    return nullptr;
}

}  // namespace kt9
