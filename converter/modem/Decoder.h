#pragma once
// Streaming SSTV decoder: audio in, picture lines out on the protocol grid.
//
// The decoder finds a picture by its VIS header (the leader also gives the receiver's
// mistuning, applied to everything after) or, when the VIS was missed, by several
// sync pulses in a row at the current mode's line time. It then times every line from
// a least-squares fit of the sync pulses against the line number (slant correction),
// reads it as far off the fit as the syncs around it lie where that is more than noise
// explains (a fading path's stronger echo moves whole lines), runs on by the fit
// through lost syncs, and always delivers all the mode's lines.
// Each line is smoothed with the two lines above and below it, so it is delivered
// once two more lines have been read: about two line times after its audio has ended.

#include "modem/AirModes.h"
#include "modem/ProtocolLine.h"

#include <QImage>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kt9 {

struct DecoderEvent {
    enum Kind { PictureStart, Line, PictureEnd, UnknownVis } kind;
    const AirMode* mode;   // mode of the picture (UnknownVis: null)
    bool viaVis;           // PictureStart: a VIS was seen (false: sync lock on the current mode)
    double mistuningHz;    // PictureStart: how far the sender lies above our tones
    int lineIndex;         // Line: 0 .. mode->lines - 1. PictureEnd: lines delivered (all unless
                           // cut short). UnknownVis: the code.
    ProtocolLine samples;  // Line: DecodedLineBytes in plane order; in the program's modes the
                           // protocol line, values v & 0xFE
};

class Decoder {
public:
    // Any rate from 5000 to 400000 Hz (else std::invalid_argument).
    explicit Decoder(double sampleRate);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // A VIS of another of the program's modes is ignored (those of the modes it cannot
    // select start their pictures); sync lock uses this mode. Switching modes
    // during a picture ends it (a partly demodulated line is dropped). Default: Martin 1.
    void SetCurrentMode(const AirMode&);
    // A VIS of any mode starts a picture in its mode (file decoding).
    void SetAnyVis(bool on);
    // Only a VIS of the current mode starts a picture (a mode forced by the user).
    void SetOnlyCurrentVis(bool on);
    // The receive band-pass (about 950..2550 Hz); off, the band is 450..3050 Hz. Default on.
    void SetFilter(bool on);

    void Push(const float* samples, std::size_t count);
    // The input has ended: a picture in progress runs on to its last line by its line
    // clock as far as audio exists, then ends.
    void Finish();
    std::optional<DecoderEvent> Poll();  // events in order
    // Forgets the signal heard so far; mode, filter and VIS setting stay.
    void Reset();

    double SampleRate() const;
    // Sync pulses found in the current or the last picture (a measure of how well it locked).
    int SyncsFound() const;
    // Signal to noise in the band over the last line read, while a picture runs.
    std::optional<double> PictureSnrDb() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Whole-file decoding: the first picture in the audio, at the mode's own size (in the
// program's modes 341 x 256 as the program draws a reception), and the call sign of the
// FSK ID after it. Without a forced mode the VIS decides; without a VIS, the program's
// mode whose syncs lock best.
struct DecodedPicture {
    const AirMode* mode;
    QImage picture;
    int lines;                       // lines that had audio (mode->lines for a whole picture)
    std::vector<ProtocolLine> grid;  // the lines as decoded, in plane order
    bool viaVis = false;             // the VIS announced it
    std::string callSign;            // from the FSK ID after it; empty when none was heard
};
// `progress`, when given, hears the share of the work done (0..1) now and then.
std::optional<DecodedPicture> DecodeSamples(const std::vector<float>& samples, double sampleRate, const AirMode* forced,
    const std::function<void(double)>& progress = {});

}  // namespace kt9
