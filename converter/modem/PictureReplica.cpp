#include "modem/PictureReplica.h"

#include "modem/Angle.h"
#include "modem/ComplexProduct.h"
#include "modem/SignalHistory.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kt9 {

namespace {

constexpr int kExactEveryTones = 32;  // tones turned on from the last, the phase set exactly this often

// e^(ia), without the sine and cosine where the turn is small.
inline std::complex<float> SmallTurn(double a)
{
    if (std::abs(a) < 0.5) [[likely]]
        return Turn(static_cast<float>(a));
    return std::complex<float>(std::polar(1.0, a));
}

}  // namespace

PictureReplica::PictureReplica(const Baseband& front)
    : front_(front), decimator_(front.DecimatorTaps(), static_cast<std::size_t>(front.Decimation())),
      picture_(front.PictureTaps())
{
}

void PictureReplica::MakeAudio(
    std::int64_t first, std::size_t count, double from, double step, std::span<const float> hz, double phase0)
{
    // Input sample m lies at output position x(m); its tone's phase there, the mixing
    // tone's turn added back, is the audio's. Turned on sample by sample, and from one
    // tone to the next; set exactly every so many tones.
    const int total = static_cast<int>(hz.size());
    const double d = front_.Decimation(), radiansPerHz = 2 * std::numbers::pi / front_.Rate();
    const double turn = front_.MixingTurn();
    const double x0 = static_cast<double>(first) - front_.InputPosition(0);  // x(m) = (m + x0) / d
    boundary_.resize(hz.size() + 1);
    boundary_[0] = phase0;
    for (int k = 0; k < total; ++k)
        boundary_[static_cast<std::size_t>(k + 1)] =
            boundary_[static_cast<std::size_t>(k)] + hz[static_cast<std::size_t>(k)] * radiansPerHz * step;
    audio_.resize(count);
    std::size_t m = 0;
    std::complex<float> z;  // the tone at input sample m, as the last tone turned it
    double before = 0;      // ... that tone's turn per output sample
    bool exact = true;
    for (int k = 0; k < total && m < count; ++k) {
        const double start = from + k * step, w = hz[static_cast<std::size_t>(k)] * radiansPerHz;
        // The input samples up to the tone's end (the last tone: to the end).
        std::size_t until = count;
        if (k + 1 < total)
            until = std::clamp(static_cast<std::size_t>(std::max(0.0, std::ceil((start + step) * d - x0))), m, count);
        if (until == m) {
            exact = true;
            continue;
        }
        const double x = (static_cast<double>(m) + x0) / d;
        if (exact || k % kExactEveryTones == 0) {
            const double phase = boundary_[static_cast<std::size_t>(k)] + (x - start) * w -
                turn * static_cast<double>(first + static_cast<std::int64_t>(m));
            z = std::polar(1.0f, static_cast<float>(std::remainder(phase, 2 * std::numbers::pi)));
        } else {
            // Turned by the last tone since its end, where this one turned it.
            z = Times(z, SmallTurn((x - start) * (w - before)));
        }
        const std::complex<float> on = SmallTurn(w / d - turn);
        for (; m < until; ++m) {
            audio_[m] = z.real();
            z = Times(z, on);
        }
        before = w;
        exact = false;
    }
}

void PictureReplica::PhasesAt(
    double from, double step, std::span<const float> hz, double phase0, std::vector<double>& phases)
{
    const int total = static_cast<int>(hz.size());
    // The outputs the boundaries are read from, the mixed samples they filter, the
    // input samples those take in.
    const auto nFirst = static_cast<std::int64_t>(std::floor(from)) - 1;
    const auto nLast = static_cast<std::int64_t>(std::floor(from + total * step)) + 2;
    const auto outputs = static_cast<std::size_t>(nLast - nFirst + 1);
    const auto pictureLength = static_cast<std::int64_t>(picture_.Length());
    const std::int64_t pictureCentre = static_cast<std::int64_t>(front_.PictureTaps().size()) / 2;
    const std::int64_t jFirst = front_.MixedIndex(nFirst) + pictureCentre - (pictureLength - 1);
    const std::size_t mixed = outputs + picture_.Length() - 1;
    const std::int64_t d = front_.Decimation();
    const std::int64_t mFirst = jFirst * d + d - 1 - (static_cast<std::int64_t>(decimator_.Length()) - 1);
    MakeAudio(mFirst, (mixed - 1) * static_cast<std::size_t>(d) + decimator_.Length(), from, step, hz, phase0);
    mixed_.resize(mixed);
    decimator_.Filter(audio_.data(), mixed, mixed_.data());
    const double turn = front_.MixingTurn();
    // The mixing tone, as the front end turns the outputs by it.
    const auto oscStep = std::complex<float>(std::polar(1.0, turn * static_cast<double>(d)));
    auto osc = std::complex<float>(
        std::polar(1.0, std::remainder(turn * static_cast<double>(jFirst * d + d - 1), 2 * std::numbers::pi)));
    for (auto& v : mixed_) {
        v = Times(v, osc);
        osc = Times(osc, oscStep);
    }
    out_.resize(outputs);
    picture_.Filter(mixed_.data(), outputs, out_.data());
    phases.resize(hz.size() + 1);
    for (int k = 0; k <= total; ++k)
        phases[static_cast<std::size_t>(k)] = Angle(CubicAt(out_, nFirst, from + k * step));
}

}  // namespace kt9
