// The picture stream made anew from a row of tones against the front end's own, on
// the audio the sender makes of the same tones.

#include "modem/PictureReplica.h"
#include "modem/Baseband.h"
#include "modem/Encoder.h"
#include "modem/SignalHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace kt9 {
namespace {

double Wrapped(double a) { return a - 2 * std::numbers::pi * std::nearbyint(a / (2 * std::numbers::pi)); }

TEST(PictureReplica, ReadsTheBoundariesAsTheFrontEndDoes)
{
    // Tones of random pitch a fifth of a millisecond each (the shortest samples there
    // are), between steady ones. The phases the front end gives at their boundaries are
    // off the tones' own by a tenth of a radian and more (the smear, the mirror, the
    // finest detail cut off); the stream made anew must be off them by just as much.
    constexpr double kSampleMs = 0.2, kSteadyMs = 20, kSteadyHz = 1900;
    constexpr int kSteadyTones = 30, kTones = 300;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> pitch(kBlackHz, kWhiteHz);
    for (double rate : {11025.0, 44100.0, 48000.0}) {
        std::vector<double> pitches(kSteadyTones, kSteadyHz);
        for (int k = 0; k < kTones; ++k)
            pitches.push_back(pitch(random));
        pitches.insert(pitches.end(), kSteadyTones, kSteadyHz);
        ToneWriter writer(rate);
        std::vector<float> audio;
        writer.Tone(kSteadyHz, kSteadyMs, audio);
        for (double hz : pitches)
            writer.Tone(hz, kSampleMs, audio);
        writer.Tone(kSteadyHz, kSteadyMs, audio);

        Baseband front(rate);
        std::vector<std::complex<float>> out, picture;
        front.Push(audio.data(), audio.size(), out, picture);
        // The row begins at input sample `start`, the audio's phase there sin's at `cycles`.
        const double start = kSteadyMs * rate / 1000, cycles = kSteadyHz * kSteadyMs / 1000;
        const double d = front.Decimation();
        const double from = (start - front.InputPosition(0)) / d, step = kSampleMs * rate / 1000 / d;
        const double phase0 = 2 * std::numbers::pi * cycles - std::numbers::pi / 2 + front.MixingTurn() * start;
        std::vector<float> hz;
        for (double p : pitches)
            hz.push_back(static_cast<float>(p - kCentreHz));
        PictureReplica replica(front);
        std::vector<double> made;
        replica.PhasesAt(from, step, hz, phase0, made);
        ASSERT_EQ(made.size(), hz.size() + 1);

        double madeOff = 0, toneOff = 0, tone = phase0;
        for (std::size_t k = 0; k <= hz.size(); ++k) {
            const double x = from + static_cast<double>(k) * step;
            const auto j = static_cast<std::size_t>(std::floor(x));
            const std::array<double, 4> w = CubicWeights(x - static_cast<double>(j));
            std::complex<double> heard = 0;
            for (std::size_t q = 0; q < 4; ++q)
                heard += w[q] * std::complex<double>(picture[j + q - 1]);
            madeOff = std::max(madeOff, std::abs(Wrapped(std::arg(heard) - made[k])));
            toneOff = std::max(toneOff, std::abs(Wrapped(std::arg(heard) - tone)));
            if (k < hz.size())
                tone += 2 * std::numbers::pi * hz[k] / front.Rate() * step;
        }
        EXPECT_LT(madeOff, 2e-4) << rate;
        EXPECT_GT(toneOff, 0.1) << rate;
    }
}

}  // namespace
}  // namespace kt9
