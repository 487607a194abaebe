#include "serve/ServeOptions.h"

#include "modem/FskId.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <unistd.h>

namespace kt9 {

namespace {

std::optional<double> Number(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool WritableDirectory(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) && access(path.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::optional<ServeOptions> ParseServeOptions(const std::vector<std::string>& args, std::string* error)
{
    ServeOptions o;
    bool rateGiven = false;
    bool pttTimed = false;
    auto fail = [&](std::string text) {
        *error = std::move(text);
        return std::optional<ServeOptions>();
    };
    std::set<std::string> given;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Every option at most once: a second --link would silently win.
        if (a.rfind("-", 0) == 0 && !given.insert(a == "-v" ? std::string("--verbose") : a).second)
            return fail(a + " given twice");
        const bool hasValue = i + 1 < args.size();
        auto value = [&]() -> const std::string& { return args[++i]; };
        if (a == "-v" || a == "--verbose") {
            o.verbose = true;
        } else if (a == "--ptt-invert") {
            o.pttInvert = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--rx-stdin") {
            o.rxStdin = true;
        } else if (a == "--panel") {
            o.panel = true;
        } else if (a == "--sound") {
            o.sound = true;
            if (hasValue && args[i + 1].rfind("-", 0) != 0)
                o.soundName = value();
        } else if (a == "--link" || a == "--device" || a == "--rx-wav" || a == "--tx-wav" || a == "--snr" ||
                   a == "--speed" || a == "--save-dir" || a == "--rate" || a == "--fsk-id" || a == "--fsk-id-from" ||
                   a == "--ptt" || a == "--ptt-lead" || a == "--ptt-tail") {
            if (!hasValue || args[i + 1].empty())
                return fail(a + " needs a value");
            const std::string& v = value();
            if (a == "--link") {
                o.linkPath = v;
            } else if (a == "--device") {
                o.device = v;
            } else if (a == "--rx-wav") {
                o.rxWav = v;
            } else if (a == "--tx-wav") {
                o.txWavPrefix = v;
            } else if (a == "--save-dir") {
                o.saveDir = v;
            } else if (a == "--rate") {
                const auto n = Number(v);
                if (!n || *n < 8000.0 || *n > 192000.0)
                    return fail("--rate needs a sample rate from 8000 to 192000 Hz, not \"" + v + "\"");
                o.rxStdinRate = *n;
                rateGiven = true;
            } else if (a == "--fsk-id") {
                if (!IsFskIdCallSign(v))
                    return fail(FskIdRefusal(a, v));
                o.fskId = v;
            } else if (a == "--fsk-id-from") {
                o.fskIdFrom = v;
            } else if (a == "--ptt") {
                o.ptt = ParsePtt(v, error);
                if (!o.ptt)
                    return std::nullopt;
            } else if (a == "--ptt-lead" || a == "--ptt-tail") {
                const auto n = Number(v);
                if (!n || *n < 0.0 || *n > 5000.0)
                    return fail(a + " needs milliseconds from 0 to 5000, not \"" + v + "\"");
                (a == "--ptt-lead" ? o.pttLeadSeconds : o.pttTailSeconds) = *n / 1000.0;
                pttTimed = true;
            } else if (a == "--snr") {
                const auto n = Number(v);
                if (!n || *n < -30.0 || *n > 100.0)
                    return fail("--snr needs a number of decibels from -30 to 100, not \"" + v + "\"");
                o.snrDb = *n;
            } else {
                const auto n = Number(v);
                if (!n || *n <= 0.0 || *n > 1000.0)
                    return fail("--speed needs a number above 0 and at most 1000, not \"" + v + "\"");
                o.speed = *n;
            }
        } else {
            return fail("serve: unknown argument \"" + a + "\" (see kt9modem --help)");
        }
    }
    if (o.linkPath.empty() == o.device.empty())
        return fail("serve needs either --link PATH or --device DEV");
    if (o.sound && !o.rxWav.empty())
        return fail("--sound and --rx-wav both give the reception; choose one");
    if (o.demo && !o.rxWav.empty())
        return fail("--demo and --rx-wav both give the reception; choose one");
    if (o.rxStdin && (o.sound || o.demo || !o.rxWav.empty()))
        return fail("--rx-stdin gives the reception; leave out --sound, --demo and --rx-wav");
    if (rateGiven && !o.rxStdin)
        return fail("--rate is for raw samples on standard input (--rx-stdin)");
    if (o.rxStdin && o.speed != 1.0)
        return fail("--speed is for files and the demo; standard input runs as it comes");
    if (!o.fskId.empty() && !o.fskIdFrom.empty())
        return fail("--fsk-id and --fsk-id-from both give the call sign; choose one");
    if (o.sound && o.speed != 1.0)
        return fail("--speed is for files and the demo; the sound card runs in real time");
    if ((pttTimed || o.pttInvert) && !o.ptt)
        return fail("--ptt-lead, --ptt-tail and --ptt-invert go with --ptt");
    if (o.pttInvert && o.ptt->kind == PttChoice::Kind::Hamlib)
        return fail("--ptt-invert is for the serial lines rts: and dtr:");
    if (!o.saveDir.empty()) {
        // A pictures folder that does not exist yet is made, with its parents.
        std::error_code ec;
        std::filesystem::create_directories(o.saveDir, ec);
        if (!WritableDirectory(o.saveDir))
            return fail("--save-dir " + o.saveDir + ": not a writable directory");
    }
    if (!o.txWavPrefix.empty()) {
        const std::filesystem::path parent = std::filesystem::path(o.txWavPrefix).parent_path();
        if (!WritableDirectory(parent.empty() ? std::string(".") : parent.string()))
            return fail("--tx-wav " + o.txWavPrefix + ": its directory is not writable");
    }
    return o;
}

}  // namespace kt9
