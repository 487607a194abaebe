#pragma once
// Whether sync pulses found without a VIS are a picture's. Noise of any colour, a
// quiet sound card's hiss and digital silence all throw up pulse-like dips of the
// frequency now and then, and a few of them fall at a line time's distance by chance.
// A picture shows more: FM signal power above the noise in the band, pulses spaced
// by one steady line time, and each pulse a steady tone at the sync frequency.

#include "modem/SignalHistory.h"

#include <vector>

namespace kt9 {

struct LockEvidence {
    int pulses;            // in the chain weighed
    int mostPulses;        // the longest chain the mode allows
    double snrDb;          // over the pulses' span, in the band
    double signalDbfs;     // the FM signal's level against a full-scale tone
    double spreadMs;       // RMS distance of the pulses from one steady line time
    double syncToneShare;  // mean share of each pulse's power in the sync tone

    bool IsPicture() const;
    // The longest chain worth weighing for a mode of this line time: as much as the
    // decoder's memory of the audio holds.
    static int MostPulses(double lineMs);
};

// The baseband power of a full-scale tone (RMS 1/sqrt 2) through the front end at this
// input rate and band: the reference for levels read from the history.
double FullScaleTonePower(double inputRate, bool narrow);

// `starts`: leading edges of pulses one line time apart, `mistuningHz` as they show it.
LockEvidence WeighLock(const SignalHistory& history, const std::vector<double>& starts, double syncMs, double period,
    double mistuningHz, double fullScalePower);

}  // namespace kt9
