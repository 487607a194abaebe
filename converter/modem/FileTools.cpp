/*
 * Runs the command line's encode, decode and modes subcommands and turns their outcome into an
 * exit code. RunFileTool picks the subcommand, Parse splits its arguments, and these are checked
 * before any audio or picture is read. Encoding goes from bitmap through EncodePicture to a WAV
 * file; decoding goes from a file or standard input through DecodeSamples to a bitmap that is
 * written under a temporary name first. Errors and progress go to standard error, results to
 * standard output.
 */
#include "modem/FileTools.h"

#include "modem/AirModes.h"
#include "modem/AudioStream.h"
#include "modem/BitmapInput.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/FskId.h"
#include "modem/OutputFile.h"
#include "modem/Wav.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <unistd.h>

namespace kt9 {

namespace {

// Exit codes: 2 when the command line itself is wrong, 1 when the work it asked for failed.
constexpr int kUsageError = 2;
constexpr int kFailure = 1;
constexpr double kDefaultRate = 44100;
constexpr double kPipeRate = 48000;  // raw samples on standard input, as rtl_fm -s 48000 gives them

// Hands the code back so that a caller can report and leave in one return statement.
int Fail(const std::string& text, int code = kFailure)
{
    std::cerr << "kt9modem: " << text << "\n";
    return code;
}

const char* LayoutName(Layout l)
{
    switch (l) {
    case Layout::FullGBR:
        return "FullGBR";
    case Layout::HalfGBR:
        return "HalfGBR";
    case Layout::FullRGB:
        return "FullRGB";
    case Layout::HalfRGB:
        return "HalfRGB";
    case Layout::Wide340RGB:
        return "Wide340RGB";
    }
    return "";
}

// Positional arguments and --name value options, each option at most once.
struct Parsed {
    // When error is not empty, the other two hold only what came before the mistake and must not
    // be used.
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
    std::string error;
};

// Starts at 1 because args[0] is the subcommand. A lone "-" is shorter than two characters and so
// counts as positional, which is how decode gets its standard input. Whatever follows an option is
// its value, even if it begins with "--".
Parsed Parse(const std::vector<std::string>& args, const std::vector<std::string>& allowed)
{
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
        // emplace leaves an existing entry alone and reports false, which is how a repeated option
        // shows. The ++i also steps over the value, so the loop does not take it for a positional
        // argument.
        if (!p.options.emplace(a, args[++i]).second) {
            p.error = a + " given twice";
            return p;
        }
    }
    return p;
}

// Standard input to its end: raw 16-bit samples at `rawRate`, or a WAV stream.
std::optional<Audio> ReadPipe(double rawRate, std::string* error)
{
    // rawRate serves input without a header; the rate that counts is the one the stream reports
    // after reading, so it is asked for only then.
    AudioStream stream(rawRate);
    auto samples = ReadAudioStream(STDIN_FILENO, stream, error);
    if (samples && (samples->empty() || !stream.Rate()))
        *error = "no audio on standard input";
    // All three failures leave here with the same prefix: the read itself failed, it gave no
    // samples, or no rate became known. The text for the last two was set just above.
    if (!samples || samples->empty() || !stream.Rate()) {
        *error = "standard input: " + *error;
        return std::nullopt;
    }
    return Audio{std::move(*samples), *stream.Rate()};
}

// The whole text must be a number: "44.1k" stops after 4 of 5 characters and is refused, as is
// 44100.5 for its fraction. stod throws on text that is no number or out of range, and this ends
// as an empty result too.
std::optional<double> ParseRate(const std::string& text)
{
    try {
        std::size_t used = 0;
        const double rate = std::stod(text, &used);
        // A WAV header holds whole hertz only.
        if (used == text.size() && rate >= 8000 && rate <= 192000 && rate == std::floor(rate))
            return rate;
    } catch (const std::exception&) {}
    return std::nullopt;
}

int Modes()
{
    std::printf("%-11s %-6s %4s  %-10s %-11s %7s  %10s  %8s  %s\n", "mode", "short", "VIS", "size", "layout", "samples",
        "line (ms)", "time (s)", "program");
    for (const AirMode& m : AllAirModes()) {
        const std::string size = std::to_string(m.width) + " x " + std::to_string(m.height);
        // The temporary strings behind c_str() live until the end of the full expression, so they
        // are still there when printf reads them. Modes the program cannot select show "-" for
        // layout and samples.
        std::printf("%-11s %-6s %4d  %-10s %-11s %7s  %10.5f  %8.1f  %s\n", m.name, m.shortName, m.vis, size.c_str(),
            m.programMode ? LayoutName(m.layout) : "-",
            m.programMode ? std::to_string(m.samplesPerColour).c_str() : "-", m.lineMs, TransmissionMs(m) / 1000,
            m.programMode ? "yes" : "");
    }
    std::printf("\nThe program selects the modes marked yes. The box receives the others too and hands\n"
                "their pictures to the program in its current mode.\n");
    return 0;
}

// The output is touched last, so a wrong option or an unreadable bitmap leaves an existing file as
// it was.
int Encode(const std::vector<std::string>& args)
{
    const Parsed p = Parse(args, {"--mode", "--rate", "--fsk-id"});
    if (!p.error.empty())
        return Fail(p.error, kUsageError);
    if (p.positional.size() != 2)
        return Fail("usage: kt9modem encode IN.bmp OUT.wav --mode NAME [--rate HZ] [--fsk-id CALL]", kUsageError);
    const auto mode = p.options.find("--mode");
    if (mode == p.options.end())
        return Fail("encode needs --mode NAME", kUsageError);
    const AirMode* air = FindAirMode(mode->second);
    if (!air)
        return Fail("unknown mode '" + mode->second + "' (see kt9modem modes)", kUsageError);
    double rate = kDefaultRate;
    if (const auto r = p.options.find("--rate"); r != p.options.end()) {
        const auto parsed = ParseRate(r->second);
        if (!parsed)
            return Fail(
                "--rate wants a whole number of hertz from 8000 to 192000, not '" + r->second + "'", kUsageError);
        rate = *parsed;
    }
    std::string fskId;
    if (const auto id = p.options.find("--fsk-id"); id != p.options.end()) {
        // Checked here because Encoder::FskId requires a valid call sign. Without the option fskId
        // stays empty, and EncodePicture then appends no ID.
        if (!IsFskIdCallSign(id->second))
            return Fail(FskIdRefusal("--fsk-id", id->second), kUsageError);
        fskId = id->second;
    }
    std::string error;
    const auto picture = ReadBitmapFile(p.positional[0], &error);
    if (!picture)
        return Fail(error);
    const std::vector<float> audio = EncodePicture(*picture, *air, rate, fskId);
    if (!WriteWav16(p.positional[1], audio, rate, &error))
        return Fail(error);
    std::printf("%s, %d x %d, %.1f s\n", air->name, air->width, air->height, static_cast<double>(audio.size()) / rate);
    return 0;
}

// Decodes completely before it resolves the output, so audio without a picture leaves no file
// behind. The mode stays null without --mode, which lets the VIS decide.
int Decode(const std::vector<std::string>& args)
{
    const Parsed p = Parse(args, {"--mode", "--rate"});
    if (!p.error.empty())
        return Fail(p.error, kUsageError);
    if (p.positional.size() != 2)
        return Fail("usage: kt9modem decode IN.wav|- OUT.bmp [--mode NAME] [--rate HZ]", kUsageError);
    const bool fromPipe = p.positional[0] == "-";
    const std::string input = fromPipe ? "standard input" : p.positional[0];
    double rawRate = kPipeRate;
    if (const auto r = p.options.find("--rate"); r != p.options.end()) {
        const auto parsed = ParseRate(r->second);
        if (!parsed)
            return Fail(
                "--rate wants a whole number of hertz from 8000 to 192000, not '" + r->second + "'", kUsageError);
        // A file states its own rate, so the option is refused there instead of being silently
        // ignored.
        if (!fromPipe)
            return Fail("--rate is for raw samples on standard input (decode - OUT.bmp)", kUsageError);
        rawRate = *parsed;
    }
    const AirMode* forced = nullptr;
    if (const auto m = p.options.find("--mode"); m != p.options.end()) {
        forced = FindAirMode(m->second);
        if (!forced)
            return Fail("unknown mode '" + m->second + "' (see kt9modem modes)", kUsageError);
    }
    std::string error;
    const auto audio = fromPipe ? ReadPipe(rawRate, &error) : ReadAudioFile(p.positional[0], &error);
    if (!audio)
        return Fail(error);

    // Progress is drawn only on a terminal, so that a redirected error stream holds no carriage
    // returns. Otherwise DecodeSamples gets an empty function.
    const bool terminal = isatty(STDERR_FILENO);
    int shown = -1;
    // Writes only when the whole percent changes: 0.291 and 0.299 both give 29 and print once.
    // Starting shown at -1 lets 0 % appear as well.
    auto progress = [&](double share) {
        const int percent = static_cast<int>(share * 100);
        if (percent == shown)
            return;
        shown = percent;
        std::fprintf(stderr, "\rdecoding %3d %%", percent);
    };
    const auto decoded = DecodeSamples(
        audio->samples, audio->sampleRate, forced, terminal ? std::function<void(double)>(progress) : nullptr);
    // Blanks out the progress text, whose longest form is "decoding 100 %", and returns to the
    // line's start so the next message begins clean.
    if (terminal)
        std::fprintf(stderr, "\r              \r");
    if (!decoded) {
        if (forced) {
            // Tell the operator when the VIS names another mode than the one asked for.
            const auto announced = DecodeSamples(audio->samples, audio->sampleRate, nullptr);
            // This second pass decodes all the audio again, but only after a forced mode found
            // nothing. viaVis must be set, because a mode found by its syncs alone was not
            // announced by the sender. Modes are compared by address, so both must come from the
            // same table.
            if (announced && announced->viaVis && announced->mode != forced)
                return Fail(input + ": the VIS announces " + announced->mode->name + ", not " + forced->name +
                            " (leave out --mode, or give --mode " + announced->mode->shortName + ")");
        }
        return Fail(input + ": no SSTV picture found");
    }

    // The picture goes to target->temporary and reaches its final name only through CommitOutput,
    // so a failed write does not pass for a finished picture.
    const std::optional<OutputTarget> target = ResolveOutput(p.positional[1], &error);
    if (!target)
        return Fail(error);
    QFile out(QString::fromStdString(target->temporary));
    // flush belongs to the test because QFile buffers: save can succeed while the last bytes are
    // not yet written, and a full disk would show only here. The format is named so that it does
    // not hang on the temporary file's name.
    const bool saved = out.open(QIODevice::WriteOnly) && decoded->picture.save(&out, "BMP") && out.flush();
    out.close();
    if (!saved || out.error() != QFileDevice::NoError) {
        out.remove();
        return Fail(p.positional[1] + ": " + out.errorString().toStdString());
    }
    // Comes after the close, so that the file is complete on our side before it is put in place.
    if (!CommitOutput(*target, &error))
        return Fail(error);
    const AirMode& mode = *decoded->mode;
    std::printf("%s, %d lines", mode.name, decoded->lines);
    if (!mode.programMode)
        std::printf(", %d x %d", mode.width, mode.height);
    if (!decoded->callSign.empty())
        std::printf(", from %s", decoded->callSign.c_str());
    std::printf("\n");
    // A picture cut short is still saved and counts as success. With 200 of 256 lines the summary
    // says 200 lines, this note goes to standard error, and the exit code stays 0.
    if (decoded->lines < mode.lines)
        std::cerr << "kt9modem: the audio ends after line " << decoded->lines << " of " << mode.lines << "\n";
    return 0;
}

}  // namespace

// The default rates and the call sign's limits are written out as text here, so a change to
// kDefaultRate or kPipeRate must be repeated by hand.
std::string FileToolUsage()
{
    return "  kt9modem encode IN.bmp OUT.wav --mode NAME [--rate HZ] [--fsk-id CALL]\n"
           "      Sends a picture as SSTV audio into a 16-bit mono WAV file (default 44100 Hz).\n"
           "      Any size is stretched to the mode's (341 x 256 in the program's modes).\n"
           "      --fsk-id appends the call sign CALL (1 to 12 of A-Z, 0-9 and /) as an FSK ID\n"
           "      after the picture.\n"
           "  kt9modem decode IN.wav|- OUT.bmp [--mode NAME] [--rate HZ]\n"
           "      Receives the first picture in an audio file (any format libsndfile reads;\n"
           "      of several channels the one with the signal). Without --mode the VIS decides.\n"
           "      \"-\" reads standard input: a WAV stream, or raw 16-bit little-endian mono\n"
           "      samples at --rate HZ (default 48000), as rtl_fm gives them.\n"
           "      The picture keeps the mode's own size (PD120: 640 x 496). An FSK ID after\n"
           "      the picture names the sender: \"Martin 1, 256 lines, from DL1ABC\".\n"
           "  kt9modem modes\n"
           "      Lists the modes with their timings. NAME is a name as listed (\"Martin 1\",\n"
           "      \"Scottie DX\", \"PD120\", ...) or its short form (m1 s1 sdx t180 r36 pd120 ...).\n";
}

// args begins with the subcommand, without the program's name, and the result is meant as the
// process's exit code. The empty case must come first, since every later test reads args[0].
int RunFileTool(const std::vector<std::string>& args)
{
    if (args.empty())
        return Fail("no subcommand", kUsageError);
    if (args[0] == "modes")
        return args.size() == 1 ? Modes() : Fail("modes takes no arguments", kUsageError);
    if (args[0] == "encode")
        return Encode(args);
    if (args[0] == "decode")
        return Decode(args);
    return Fail("unknown subcommand " + args[0], kUsageError);
}

}  // namespace kt9
