#include "modem/SmearKernel.h"

#include "modem/Baseband.h"
#include "modem/Encoder.h"
#include "modem/SignalHistory.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <numbers>
#include <utility>

namespace kt9 {

namespace {

constexpr int kSteps = 16;               // table entries per sample of u
constexpr int kTones = 9;                // tones from black to white, the smear averaged over them
constexpr double kProbeCycles = 0.0005;  // a small jump, in turns per sample
constexpr int kJumpPlaces = 4;           // jumps at this many places between samples, averaged
constexpr int kInverseGrid = 64;         // patterns along the boundaries the inverse is worked out for
constexpr double kLeastKept = 0.15;      // the least share of a pattern the inverse makes up for

// The phase on a cubic through the four samples around x, as the scans read it.
double CubicPhase(const std::vector<std::complex<double>>& z, double x) { return std::arg(CubicAt(z, 0, x)); }

}  // namespace

const SmearKernel& SmearKernel::Of(const std::vector<std::complex<float>>& taps, double rate)
{
    // Kept for good: a decoder holds on to its kernel, and there are about as many
    // filters as sample rates in use.
    static std::mutex lock;
    static std::deque<std::pair<std::vector<std::complex<float>>, SmearKernel>> made;
    const std::scoped_lock held(lock);
    for (const auto& [filter, kernel] : made)
        if (filter == taps)
            return kernel;
    return made.emplace_back(taps, SmearKernel(taps, rate)).second;
}

SmearKernel::SmearKernel(const std::vector<std::complex<float>>& taps, double rate)
{
    // A tone with a small jump and without, through the filter and read between
    // samples as the scans are: the difference of the phases read is the jump's
    // smear alone, not the cubic's own error.
    const int half = static_cast<int>(taps.size()) / 2;
    const int span = half + 2;
    reach_ = span;
    const int length = 2 * (span + half) + 8, origin = length / 2;
    const int entries = 2 * span * kSteps + 1;
    table_.assign(static_cast<std::size_t>(entries), 0.0);
    std::vector<std::complex<double>> in(static_cast<std::size_t>(length)), out(in.size());
    std::vector<double> plain(static_cast<std::size_t>(entries));
    const double jump = 2 * std::numbers::pi * kProbeCycles;
    for (int t = 0; t < kTones; ++t) {
        const double hz = kBlackHz + (kWhiteHz - kBlackHz) * t / (kTones - 1) - kCentreHz;
        const double w = 2 * std::numbers::pi * hz / rate;
        for (int place = 0; place < kJumpPlaces; ++place) {
            const double e = origin + static_cast<double>(place) / kJumpPlaces;
            for (int withJump = 0; withJump < 2; ++withJump) {
                auto phase = [&](double x) { return w * x + (withJump ? jump * std::max(0.0, x - e) : 0.0); };
                for (int n = 0; n < length; ++n)
                    in[static_cast<std::size_t>(n)] = std::polar(1.0, phase(n));
                for (int n = 0; n < length; ++n) {
                    std::complex<double> sum = 0;
                    for (int k = 0; k < static_cast<int>(taps.size()); ++k)
                        if (const int from = n + half - k; from >= 0 && from < length)
                            sum += std::complex<double>(taps[static_cast<std::size_t>(k)]) *
                                in[static_cast<std::size_t>(from)];
                    out[static_cast<std::size_t>(n)] = sum;
                }
                for (int i = 0; i < entries; ++i) {
                    const double x = e + static_cast<double>(i - span * kSteps) / kSteps;
                    double d = CubicPhase(out, x) - phase(x);
                    d -= 2 * std::numbers::pi * std::round(d / (2 * std::numbers::pi));
                    if (withJump)
                        table_[static_cast<std::size_t>(i)] +=
                            (d - plain[static_cast<std::size_t>(i)]) / jump / (kTones * kJumpPlaces);
                    else
                        plain[static_cast<std::size_t>(i)] = d;
                }
            }
        }
    }
}

double SmearKernel::At(double u) const
{
    if (std::abs(u) >= reach_)
        return 0;
    const double x = (u + reach_) * kSteps;
    const auto i = std::min(static_cast<std::size_t>(x), table_.size() - 2);
    const double f = x - static_cast<double>(i);
    return table_[i] + f * (table_[i + 1] - table_[i]);
}

std::vector<float> SmearKernel::Along(double step, int span) const
{
    std::vector<float> taps(static_cast<std::size_t>(2 * span + 1));
    for (int d = -span; d <= span; ++d)
        taps[static_cast<std::size_t>(d + span)] = static_cast<float>(At(d * step));
    return taps;
}

std::vector<double> SmearKernel::Inverse(double step, int span) const
{
    // A pattern e^(iwk) of the phases at the boundaries k moves each jump by its second
    // difference, and the smear moves the phase read by the jumps around it: it is read
    // as G(w) = 1 + T(w) (2 cos w - 2) / step times itself, T(w) the smear along the
    // boundaries. The inverse's taps from 1 / G(w) over the patterns.
    const int reach = static_cast<int>(std::ceil(reach_ / step));
    std::vector<double> taps(static_cast<std::size_t>(2 * span + 1), 0.0);
    for (int j = 0; j < kInverseGrid; ++j) {
        const double w = 2 * std::numbers::pi * j / kInverseGrid;
        std::complex<double> t = 0;
        for (int d = -reach; d <= reach; ++d)
            t += At(d * step) * std::polar(1.0, -w * d);
        std::complex<double> g = 1.0 + t * (2 * std::cos(w) - 2) / step;
        if (std::abs(g) < kLeastKept)
            g *= kLeastKept / std::max(std::abs(g), 1e-9);
        const std::complex<double> inverse = 1.0 / g;
        for (int d = -span; d <= span; ++d)
            taps[static_cast<std::size_t>(d + span)] += (inverse * std::polar(1.0, w * d)).real() / kInverseGrid;
    }
    return taps;
}

}  // namespace kt9
