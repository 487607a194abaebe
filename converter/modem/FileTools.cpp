#include "modem/FileTools.h"

#include "modem/AirModes.h"
#include "modem/AudioStream.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/Wav.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <unistd.h>

namespace kt9 {

namespace {

constexpr int kUsageError = 2;
constexpr int kFailure = 1;
constexpr double kDefaultRate = 44100;
constexpr double kPipeRate = 48000;   // raw samples on standard input, as rtl_fm -s 48000 gives them

int Fail(const std::string& text, int code = kFailure) {
    std::cerr << "kt9modem: " << text << "\n";
    return code;
}

const char* LayoutName(Layout l) {
    switch (l) {
    case Layout::FullGBR: return "FullGBR";
    case Layout::HalfGBR: return "HalfGBR";
    case Layout::FullRGB: return "FullRGB";
    case Layout::HalfRGB: return "HalfRGB";
    case Layout::Wide340RGB: return "Wide340RGB";
    }
    return "";
}

// Positional arguments and --name value options, each option at most once.
struct Parsed {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;
};

Parsed Parse(const std::vector<std::string>& args, const std::vector<std::string>& allowed) {
    Parsed p;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() < 2 || a.compare(0, 2, "--") != 0) {
            p.positional.push_back(a);
            continue;
        }
        if (std::find(allowed.begin(), allowed.end(), a) == allowed.end()) {
            p.error = "unknown option " + a;
            return p;
        }
        if (i + 1 >= args.size()) {
            p.error = a + " needs a value";
            return p;
        }
        if (!p.options.emplace(a, args[++i]).second) {
            p.error = a + " given twice";
            return p;
        }
    }
    return p;
}

// A bitmap file, refused when it is shorter than its header says (a truncated BMP
// would otherwise load with black rows).
std::optional<QImage> ReadBitmap(const std::string& path, std::string* error) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + ": " + file.errorString().toStdString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const bool header = bytes.size() >= 14 && b[0] == 'B' && b[1] == 'M';
    const qint64 declared = header ? (b[2] | b[3] << 8 | b[4] << 16 | qint64(b[5]) << 24) : 0;
    QImage image;
    if (!header || bytes.size() < declared || !image.loadFromData(bytes, "BMP")) {
        *error = path + ": not a readable BMP picture";
        return std::nullopt;
    }
    return image;
}

// Standard input to its end: raw 16-bit samples at `rawRate`, or a WAV stream.
std::optional<Audio> ReadPipe(double rawRate, std::string* error) {
    AudioStream stream(rawRate);
    auto samples = ReadAudioStream(STDIN_FILENO, stream, error);
    if (samples && (samples->empty() || !stream.Rate())) *error = "no audio on standard input";
    if (!samples || samples->empty() || !stream.Rate()) {
        *error = "standard input: " + *error;
        return std::nullopt;
    }
    return Audio{std::move(*samples), *stream.Rate()};
}

std::optional<double> ParseRate(const std::string& text) {
    try {
        std::size_t used = 0;
        const double rate = std::stod(text, &used);
        if (used == text.size() && rate >= 8000 && rate <= 192000) return rate;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

int Modes() {
    std::printf("%-11s %-6s %4s  %-10s %-11s %7s  %10s  %8s  %s\n", "mode", "short", "VIS", "size", "layout",
                "samples", "line (ms)", "time (s)", "program");
    for (const AirMode& m : AllAirModes()) {
        const std::string size = std::to_string(m.width) + " x " + std::to_string(m.height);
        std::printf("%-11s %-6s %4d  %-10s %-11s %7s  %10.5f  %8.1f  %s\n", m.name, m.shortName, m.vis, size.c_str(),
                    m.programMode ? LayoutName(m.layout) : "-",
                    m.programMode ? std::to_string(m.samplesPerColour).c_str() : "-", m.lineMs,
                    TransmissionMs(m) / 1000, m.programMode ? "yes" : "");
    }
    std::printf("\nThe program selects the modes marked yes. The box receives the others too and hands\n"
                "their pictures to the program in its current mode.\n");
    return 0;
}

int Encode(const std::vector<std::string>& args) {
    const Parsed p = Parse(args, {"--mode", "--rate"});
    if (!p.error.empty()) return Fail(p.error, kUsageError);
    if (p.positional.size() != 2) return Fail("usage: kt9modem encode IN.bmp OUT.wav --mode NAME [--rate HZ]", kUsageError);
    const auto mode = p.options.find("--mode");
    if (mode == p.options.end()) return Fail("encode needs --mode NAME", kUsageError);
    const AirMode* air = FindAirMode(mode->second);
    if (!air) return Fail("unknown mode '" + mode->second + "' (see kt9modem modes)", kUsageError);
    double rate = kDefaultRate;
    if (const auto r = p.options.find("--rate"); r != p.options.end()) {
        const auto parsed = ParseRate(r->second);
        if (!parsed) return Fail("--rate wants a sample rate from 8000 to 192000 Hz, not '" + r->second + "'", kUsageError);
        rate = *parsed;
    }
    std::string error;
    const auto picture = ReadBitmap(p.positional[0], &error);
    if (!picture) return Fail(error);
    const std::vector<float> audio = EncodePicture(*picture, *air, rate);
    if (!WriteWav16(p.positional[1], audio, rate, &error)) return Fail(error);
    std::printf("%s, %d x %d, %.1f s\n", air->name, air->width, air->height,
                static_cast<double>(audio.size()) / rate);
    return 0;
}

int Decode(const std::vector<std::string>& args) {
    const Parsed p = Parse(args, {"--mode", "--rate"});
    if (!p.error.empty()) return Fail(p.error, kUsageError);
    if (p.positional.size() != 2)
        return Fail("usage: kt9modem decode IN.wav|- OUT.bmp [--mode NAME] [--rate HZ]", kUsageError);
    const bool fromPipe = p.positional[0] == "-";
    const std::string input = fromPipe ? "standard input" : p.positional[0];
    double rawRate = kPipeRate;
    if (const auto r = p.options.find("--rate"); r != p.options.end()) {
        const auto parsed = ParseRate(r->second);
        if (!parsed) return Fail("--rate wants a sample rate from 8000 to 192000 Hz, not '" + r->second + "'", kUsageError);
        if (!fromPipe) return Fail("--rate is for raw samples on standard input (decode - OUT.bmp)", kUsageError);
        rawRate = *parsed;
    }
    const AirMode* forced = nullptr;
    if (const auto m = p.options.find("--mode"); m != p.options.end()) {
        forced = FindAirMode(m->second);
        if (!forced) return Fail("unknown mode '" + m->second + "' (see kt9modem modes)", kUsageError);
    }
    std::string error;
    const auto audio = fromPipe ? ReadPipe(rawRate, &error) : ReadAudioFile(p.positional[0], &error);
    if (!audio) return Fail(error);

    const bool terminal = isatty(STDERR_FILENO);
    int shown = -1;
    auto progress = [&](double share) {
        const int percent = static_cast<int>(share * 100);
        if (percent == shown) return;
        shown = percent;
        std::fprintf(stderr, "\rdecoding %3d %%", percent);
    };
    const auto decoded = DecodeSamples(audio->samples, audio->sampleRate, forced,
                                       terminal ? std::function<void(double)>(progress) : nullptr);
    if (terminal) std::fprintf(stderr, "\r              \r");
    if (!decoded) {
        if (forced) {
            // Tell the operator when the VIS names another mode than the one asked for.
            const auto announced = DecodeSamples(audio->samples, audio->sampleRate, nullptr);
            if (announced && announced->viaVis && announced->mode != forced)
                return Fail(input + ": the VIS announces " + announced->mode->name + ", not " + forced->name +
                            " (leave out --mode, or give --mode " + announced->mode->shortName + ")");
        }
        return Fail(input + ": no SSTV picture found");
    }

    QSaveFile out(QString::fromStdString(p.positional[1]));
    if (!out.open(QIODevice::WriteOnly) || !decoded->picture.save(&out, "BMP") || !out.commit())
        return Fail(p.positional[1] + ": " + out.errorString().toStdString());
    const AirMode& mode = *decoded->mode;
    std::printf("%s, %d lines", mode.name, decoded->lines);
    if (!mode.programMode) std::printf(", %d x %d", mode.width, mode.height);
    std::printf("\n");
    if (decoded->lines < mode.lines)
        std::cerr << "kt9modem: the audio ends after line " << decoded->lines << " of " << mode.lines << "\n";
    return 0;
}

}  // namespace

std::string FileToolUsage() {
    return "  kt9modem encode IN.bmp OUT.wav --mode NAME [--rate HZ]\n"
           "      Sends a picture as SSTV audio into a 16-bit mono WAV file (default 44100 Hz).\n"
           "      Any size is stretched to the mode's (341 x 256 in the program's modes).\n"
           "  kt9modem decode IN.wav|- OUT.bmp [--mode NAME] [--rate HZ]\n"
           "      Receives the first picture in an audio file (any format libsndfile reads;\n"
           "      of several channels the one with the signal). Without --mode the VIS decides.\n"
           "      \"-\" reads standard input: a WAV stream, or raw 16-bit little-endian mono\n"
           "      samples at --rate HZ (default 48000), as rtl_fm gives them.\n"
           "      The picture keeps the mode's own size (PD120: 640 x 496).\n"
           "  kt9modem modes\n"
           "      Lists the modes with their timings. NAME is a name as listed (\"Martin 1\",\n"
           "      \"Scottie DX\", \"PD120\", ...) or its short form (m1 s1 sdx t180 r36 pd120 ...).\n";
}

int RunFileTool(const std::vector<std::string>& args) {
    if (args.empty()) return Fail("no subcommand", kUsageError);
    if (args[0] == "modes") return args.size() == 1 ? Modes() : Fail("modes takes no arguments", kUsageError);
    if (args[0] == "encode") return Encode(args);
    if (args[0] == "decode") return Decode(args);
    return Fail("unknown subcommand " + args[0], kUsageError);
}

}  // namespace kt9
