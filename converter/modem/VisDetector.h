#pragma once
// Finds the VIS header: leader, start bit, seven data bits, even parity, stop bit.
// The leader's offset from 1900 Hz is the mistuning; the start and stop bits must
// lie 700 Hz below it, and each data bit is the one of its two tones (shifted by the
// mistuning) with more energy over the bit without its edges.

#include "modem/AirModes.h"
#include "modem/SignalHistory.h"

#include <optional>
#include <vector>

namespace kt9 {

struct VisHit {
    const AirMode* mode;  // null: a code no mode has
    int code;
    double end;  // position just after the stop bit
    double mistuningHz;
    // Other modes the header may as well have announced: their codes differ from the
    // reading only in bits a fade left too weak to read. The line timing after the
    // header decides between them and `mode`, which then may be one that does not count.
    std::vector<const AirMode*> alternatives = {};
};

class VisDetector {
public:
    explicit VisDetector(const SignalHistory& history) : history_(history) {}
    // Scans the candidates not looked at yet. A VIS of `only` counts (of every mode
    // when `only` is null), with `receiveOnlyToo` also of the modes the program cannot
    // select, and of a code no mode has (for the caller to report).
    std::optional<VisHit> Scan(const AirMode* only, bool receiveOnlyToo = true);
    // Whether a VIS of `mode` counts for a Scan with these settings.
    static bool Counts(const AirMode& mode, const AirMode* only, bool receiveOnlyToo);
    // Continues scanning at `position` (after a hit, a reset or a picture).
    void SkipTo(double position)
    {
        next_ = position;
        noiseAt_ = -1e18;
        noiseMeasured_ = true;  // nothing due: the next place measures anew
    }
    // To be called before the history forgets: the noise due is measured on the
    // sums as they are (forgetting shifts them, and a measurement afterwards could
    // differ in its last bits).
    void BeforeForget() { NoiseNow(); }

private:
    struct Reading {
        int code;
        double score;  // squared deviations from the ideal tones, lower is better
        double mistuningHz;
        unsigned weakBits = 0;  // data bits 0..6 and the parity bit (7) faded too far to read
    };
    // `noise`: of the band around the header (NoiseNear).
    std::optional<Reading> Read(double startBit, bool coarse, double noise) const;
    double StartEdge(double near) const;
    // The modes whose codes the reading's weak bits could also spell.
    static std::vector<const AirMode*> SpelledByWeakBits(const Reading& reading);
    // Whether the start or the stop bit reads at or above the band centre, where
    // neither can be the sync tone: a test that needs no noise.
    bool SyncBitsAboveCentre(double startBit) const;
    // The noise around a header starting its start bit at `startBit`, by short blocks
    // (a fade's changing level does not fool them), measured anew only every few
    // candidates: it changes slowly along the audio. NoiseNear moves the place to
    // measure at; NoiseNow measures there when a reading needs it (most candidates
    // fail before one does).
    void NoiseNear(double startBit);
    double NoiseNow();

    const SignalHistory& history_;
    double next_ = 0;
    double noise_ = 0;
    double noiseAt_ = -1e18;
    bool noiseMeasured_ = true;
};

}  // namespace kt9
