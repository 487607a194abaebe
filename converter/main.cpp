// kt9modem: the software converter. `serve` stands in for the converter box
// on a serial line; `encode`, `decode` and `modes` are the same modem as
// file tools.
#include "modem/CommandGuard.h"
#include "modem/FileTools.h"
#include "serve/Serve.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One literal serves both the full help and the help of serve, so an option described here shows
// up in both. Line breaks and indentation are printed as they stand, and the text ends with its
// own newline. Since the raw string closes at the first parenthesis followed directly by a double
// quote, that pair must not occur inside the text.
const char* const ServeHelp = R"(kt9modem serve [--link PATH | --device DEV]
               [--sound [NAME] | --rx-wav FILE | --rx-stdin [--rate HZ]]
               [--tx-wav PREFIX] [--demo] [--snr DB] [--speed N] [--save-dir DIR] [--panel]
               [--fsk-id CALL | --fsk-id-from FILE] [-v]
               [--ptt WHAT [--ptt-invert] [--ptt-lead MS] [--ptt-tail MS]]
  Takes the converter box's place on a serial line and serves one program
  after another until it is stopped (Ctrl+C).
  --link PATH      make a pseudo-terminal (raw, like a serial line) and a symlink
                   PATH to its slave side; point the program's port at PATH
  --device DEV     use a real serial port (57600 8N1) for a program on another machine
  --sound [NAME]   receive from and transmit to the sound card (the default one, or
                   the first whose name contains NAME)
  --rx-wav FILE    receive from an audio file: it plays from its start each time
                   the program starts a reception
  --rx-stdin       receive live audio from standard input, as from a sound card: raw
                   16-bit little-endian mono samples at --rate HZ (default 48000), or
                   a WAV stream (told by its header); the end of the input ends serve
                   (rtl_fm -M fm -f 145.8M -s 48000 - | kt9modem serve ... --rx-stdin)
  --tx-wav PREFIX  write every transmission to PREFIX-0001.wav, PREFIX-0002.wav, ...
                   (16-bit mono; numbers already taken are skipped)
  --demo           receive a built-in test picture in the current mode within two
                   seconds of each receive start and again ten seconds after the last
                   one ended; every transmission comes back (as far as it went on
                   air) as the next reception
  --snr DB         add white noise to what is received, DB below the signal
                   (noise measured in a 3 kHz bandwidth)
  --speed N        run files and the demo N times faster than real time (for tests)
  --save-dir DIR   also write every received picture to DIR as a BMP at the picture's
                   own size, named by mode, UTC time and the call sign of the FSK ID
                   after it, when one came (Martin1-20261222-040512-DL1ABC.bmp,
                   PD120-20261222-041733.bmp; a '/' in the call sign as '_'; -2, -3 ...
                   when taken); a picture is written once its ID is in, or a few
                   seconds after its end when none comes. A picture in a mode the
                   program cannot select (Robot, PD) reaches the program in its
                   current mode, fitted inside 341 x 256
  --fsk-id CALL    send the call sign CALL (1 to 12 of A-Z, 0-9 and /) as an FSK ID
                   after every picture; the program has its end of transmission when
                   the picture ends, and what it starts meanwhile begins after the ID
  --fsk-id-from FILE
                   the same with the call sign of the program's settings file FILE
                   (PELMAR.KT9), read for every transmission; a picture whose call
                   sign cannot be sent goes out without an ID and one line says why
  --panel          show the front panel: level meters, a waterfall with the measured
                   mistuning, and what the box is doing (needs a display; closing it
                   leaves the converter serving)
  -v               report what the box does (modes, pictures, FSK IDs heard,
                   transmissions, PTT)
  --ptt WHAT       key the transmitter while a transmission is on air; nothing
                   received reaches the program while it is keyed. WHAT is one of
                     hamlib:MODEL[:DEVICE[:BAUD]]  a rig through Hamlib (rigctl -l
                                                   lists the models)
                     rigctld[:HOST:PORT]           a running rigctld (localhost:4532)
                     rts:DEVICE, dtr:DEVICE        that line of a serial port
                   A PTT that cannot be opened stops kt9modem at start; one that
                   cannot be keyed is logged and the program told that the
                   transmission ended, so nothing goes on air unkeyed
  --ptt-invert     the serial line keys on its inactive level
  --ptt-lead MS    keyed this long before the first sound (default 150)
  --ptt-tail MS    released this long after the last sound has left the sound
                   card (default 50)
)";

// Goes to standard output because the help was asked for; the error messages in Run go to standard
// error instead.
void PrintHelp()
{
    // Both texts pass through %s, so a per cent sign in them is printed and not taken as a format.
    // ServeHelp already ends its last line, hence the \n after the first %s gives an empty line
    // before the file tools. The c_str() pointer is used only within this call, which keeps it
    // valid even if FileToolUsage returns a temporary string.
    std::printf("kt9modem: a software SSTV converter for Pelmar.\n\nUsage:\n%s\n%s\n"
                "kt9modem --help\n  This text.\n",
        ServeHelp, kt9::FileToolUsage().c_str());
}

// Picks the command by the first word and returns the exit status of the process: 0 after help, 2
// for a missing or unknown command, otherwise whatever RunServe or RunFileTool returns. The
// program name must already be removed from args.
int Run(const std::vector<std::string>& args)
{
    // Has to come before args[0] is read, since an empty vector has no first element.
    if (args.empty()) {
        std::fprintf(stderr, "kt9modem: no command given (see kt9modem --help)\n");
        return 2;
    }
    const std::string& command = args[0];
    // Only the first word counts here: "kt9modem encode --help" does not stop at this test but
    // reaches RunFileTool with --help still among its arguments.
    if (command == "--help" || command == "-h" || command == "help") {
        PrintHelp();
        return 0;
    }
    if (command == "serve") {
        // Help wins wherever it stands, so "serve --link PATH --help" prints the text and returns
        // before RunServe is called. The loop also passes over args[0], which is "serve" at this
        // point and cannot match.
        for (const std::string& a : args)
            if (a == "--help" || a == "-h") {
                std::printf("Usage:\n%s", ServeHelp);
                return 0;
            }
        // The whole vector is handed on, so the options start at index 1 and args[0] is still the
        // command word.
        return kt9::RunServe(args);
    }
    // Three commands share one entry point; RunFileTool can tell them apart only by args[0], so
    // the word must stay in the vector.
    if (command == "encode" || command == "decode" || command == "modes")
        return kt9::RunFileTool(args);
    std::fprintf(stderr, "kt9modem: unknown command \"%s\" (see kt9modem --help)\n", command.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Skips the program name: "kt9modem decode a.wav" has an argc of 3 and gives {"decode",
    // "a.wav"}. Without arguments the range is empty, which Run answers with status 2.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The lambda holds args by reference, which is valid as long as it is called before main
    // returns. What RunGuarded returns becomes the exit status.
    return kt9::RunGuarded([&] { return Run(args); });
}
