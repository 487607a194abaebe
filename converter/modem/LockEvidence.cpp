#include "modem/LockEvidence.h"

#include "modem/Baseband.h"
#include "modem/Encoder.h"
#include "modem/LineClock.h"
#include "modem/Memo.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

namespace kt9 {

namespace {

// A few pulses lock when the signal stands clear of the noise: SNR in the band (about
// 3 dB above the SNR in 3 kHz), where noise alone reads below 0 dB and even noise
// clipped at full scale no more than about 2.2 dB.
constexpr double kLeastSnrDb = 6;
constexpr double kMostSpreadMs = 1.0;  // pulses of a picture at 10 dB lie within 0.6
// A picture's pulses at 10 dB hold 0.8 and more of their power in the sync tone; noise
// squeezed into the band by the filter may hold half now and then.
constexpr double kLeastSyncToneShare = 0.7;
// Weaker, the pulses must keep the line time for as long as the audio kept allows.
constexpr double kWeakLeastSnrDb = 3;
constexpr double kWeakMostSpreadMs = 0.8;
constexpr double kWeakLeastSyncToneShare = 0.5;
constexpr double kLeastSignalDbfs = -70;  // below, a quiet card's hiss is all there is
constexpr double kCalibrationMs = 200;
constexpr double kLongestChainMs = 5500;  // well within the audio the decoder keeps

}  // namespace

bool LockEvidence::IsPicture() const
{
    if (signalDbfs < kLeastSignalDbfs)
        return false;
    if (snrDb >= kLeastSnrDb && spreadMs <= kMostSpreadMs && syncToneShare >= kLeastSyncToneShare)
        return true;
    return pulses >= mostPulses && snrDb >= kWeakLeastSnrDb && spreadMs <= kWeakMostSpreadMs &&
           syncToneShare >= kWeakLeastSyncToneShare;
}

namespace {

double MeasureFullScaleTone(double inputRate, bool narrow)
{
    Baseband front(inputRate);
    front.SetNarrow(narrow);
    std::vector<float> tone;
    ToneWriter(inputRate, 1.0f).Tone(kCentreHz, kCalibrationMs, tone);
    std::vector<std::complex<float>> z, picture;
    front.Push(tone.data(), tone.size(), z, picture);
    // The second half, past the filters' start-up.
    double power = 0;
    for (std::size_t i = z.size() / 2; i < z.size(); ++i)
        power += std::norm(std::complex<double>(z[i]));
    return power / static_cast<double>(z.size() - z.size() / 2);
}

}  // namespace

double FullScaleTonePower(double inputRate, bool narrow)
{
    static Memo<std::pair<double, bool>, double> measured;
    return measured.Get({inputRate, narrow}, [&] { return MeasureFullScaleTone(inputRate, narrow); });
}

int LockEvidence::MostPulses(double lineMs) { return std::clamp(1 + static_cast<int>(kLongestChainMs / lineMs), 4, 8); }

LockEvidence WeighLock(const SignalHistory& history, const std::vector<double>& starts, double syncMs, double period,
    double mistuningHz, double fullScalePower)
{
    LockEvidence e{
        static_cast<int>(starts.size()), LockEvidence::MostPulses(period * 1000 / history.Rate()), -99, -200, 1e9, 0};
    if (starts.size() < 2)
        return e;
    const Powers powers = history.PowersOver(starts.front(), starts.back());
    e.snrDb = powers.noise > 0 || powers.signal > 0 ? powers.SnrDb() : -99;
    e.signalDbfs = powers.signal > 0 ? 10 * std::log10(powers.signal / fullScalePower) : -200;

    LineClock clock(period, starts.front());
    for (std::size_t k = 0; k < starts.size(); ++k)
        clock.Add(static_cast<int>(k), starts[k]);
    e.spreadMs = clock.Spread() * 1000 / history.Rate();

    // A steady tone sums coherently over the pulse, noise only in power: the share
    // of a pulse's power that the tone's coherent sum holds.
    double share = 0;
    for (const double s : starts) {
        const double a = s + history.Samples(0.1 * syncMs), b = s + history.Samples(0.9 * syncMs);
        const Powers p = history.PowersOver(a, b);
        const double total = (p.signal + p.noise) * (b - a) * (b - a);
        if (total > 0)
            share += history.ToneEnergy(a, b, kSyncHz + mistuningHz - kCentreHz) / total;
    }
    e.syncToneShare = share / static_cast<double>(starts.size());
    return e;
}

}  // namespace kt9
