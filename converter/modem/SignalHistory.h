#pragma once
// The recent baseband signal, kept as running sums so that the mean frequency and the
// signal and noise power over any stretch cost O(1). Positions are absolute sample
// indices at the baseband rate, fractional where a stretch starts or ends between
// samples.
//
// Frequency over a stretch is the angle of the summed products z[n] * conj(z[n-1]):
// in noise this degrades far more gracefully than averaging per-sample angles. Noise
// adds a bias towards the band centre; it is taken out with the noise power measured
// from the second and fourth moments of |z| (the FM signal has a constant envelope).
// Where noise matters more than detail, the products over a longer lag, z[n] *
// conj(z[n-L]), see the same frequency as an L times larger angle against the same
// noise: their spread is L times smaller, at the price of L samples of blur.
//
// A clean signal's frequency is read exactly from the phase: the phase advance over
// a stretch over its length, the phase at the stretch's ends taken between samples
// on a cubic through four of them (the sums of products, taken linearly between
// samples, blur a jump of the tone that falls inside one).

#include "modem/LargePages.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace kt9 {

// The weights of the four samples around a point `f` past the second of them, on the
// cubic through all four.
template <typename T> std::array<T, 4> CubicWeights(T f)
{
    return {-f * (f - 1) * (f - 2) / 6, (f + 1) * (f - 1) * (f - 2) / 2, -(f + 1) * f * (f - 2) / 2,
        (f + 1) * f * (f - 1) / 6};
}

// The cubic through the four of `samples` around `x`, the first of them at position `first`.
template <typename T>
std::complex<double> CubicAt(const std::vector<std::complex<T>>& samples, std::int64_t first, double x)
{
    const auto j = static_cast<std::int64_t>(std::floor(x));
    const std::array<double, 4> w = CubicWeights(x - static_cast<double>(j));
    std::complex<double> sum = 0;
    for (int q = 0; q < 4; ++q)
        sum += w[q] * std::complex<double>(samples[static_cast<std::size_t>(j + q - 1 - first)]);
    return sum;
}

struct Powers {
    double signal;
    double noise;
    double SnrDb() const;
};

class SignalHistory {
public:
    // `noiseLag[k]`: the correlation of the band's noise between samples k apart
    // (k = 0 .. Lag()); Lag() is the longer lag used.
    SignalHistory(double rate, std::vector<double> noiseLag);

    void Append(const std::complex<float>* z, std::size_t count);
    // Room for this many samples without moving what is kept (growing moves it all).
    void Reserve(std::size_t samples);
    // Drops what lies before `position`.
    void Forget(std::int64_t position);
    void Clear();
    // Cleared, the next sample appended at `position`.
    void Restart(std::int64_t position);

    std::int64_t Begin() const { return base_; }
    std::int64_t End() const { return base_ + static_cast<std::int64_t>(sums_.size()) - 1; }
    double Rate() const { return rate_; }
    void SetNoiseLag(std::vector<double> noiseLag) { lagNoise_ = std::move(noiseLag); }
    int Lag() const { return static_cast<int>(lagNoise_.size()) - 1; }
    double Samples(double ms) const { return ms * rate_ / 1000.0; }
    // The samples from `position` (at least Begin()) on, to End().
    const std::complex<float>* SamplesFrom(std::int64_t position) const { return z_.data() + (position - base_); }

    Powers PowersOver(double a, double b) const;
    // The noise over [a, b) as the median of short blocks: a fade inside the stretch
    // changes the signal's level, which the moments over all of it would read as noise.
    double SteadyNoise(double a, double b) const;
    // Energy of the tone at `offsetHz` from the band centre over [a, b), summed
    // coherently: the matched detector for a steady tone, far better than the
    // frequency in strong noise.
    double ToneEnergy(double a, double b, double offsetHz) const;
    // The samples of [a, b) turned back by a tone at `offsetHz`, summed; its angle is
    // the tone's phase at `origin`.
    std::complex<double> ToneSum(double a, double b, double offsetHz, double origin) const;
    // Mean frequency over [a, b) relative to the baseband centre, in Hz; `longLag`
    // takes the products over Lag() samples (centred on the same stretch).
    double OffsetHz(double a, double b, double noise, bool longLag = false) const;
    // The products whose middles lie in [a, b), summed, the noise's share taken out:
    // their angle times HzPerRadian(longLag) is the mean frequency over exactly that
    // stretch, their size about (b - a) times the signal power.
    std::complex<double> CentredProducts(double a, double b, double noise, bool longLag) const;
    // CentredProducts in two steps: the running sum of products at each end of the
    // stretch, then the stretch's share. Samples read in turn share their ends.
    std::complex<double> ProductsTo(double x, bool longLag) const;
    std::complex<double> ProductsBetween(
        std::complex<double> toA, std::complex<double> toB, double a, double b, double noise, bool longLag) const;
    double HzPerRadian(bool longLag) const;
    // The signal at x, between samples on a cubic through the four around it (its angle:
    // the phase at x).
    std::complex<double> ValueOf(double x) const;
    // The phase advance over [a, b) from the phases at its ends (ValueOf, or a steady
    // tone's phase run on to the end), in radians; `productsAngle` (the angle of
    // CentredProducts over the same stretch) settles the whole turns, so that a noise
    // click that slips the phase by a turn costs nothing.
    double PhaseAdvance(double a, double b, double phaseA, double phaseB, double productsAngle) const;

private:
    // The running sums up to a sample, side by side: a stretch reads them at its two ends.
    struct Sums {
        std::complex<double> q;      // of z[n] * conj(z[n-1])
        std::complex<double> qLong;  // of z[n] * conj(z[n-Lag()])
        double p2, p4;               // of |z|^2 and |z|^4
    };
    template <typename T> T At(T Sums::*part, double x) const;
    // The running sums of |z|^2 and |z|^4 at x, as At takes each: a stretch's powers
    // come from them at its two ends, and neighbouring stretches share an end.
    struct Moments {
        double p2, p4;
    };
    Moments MomentsAt(double x) const;
    static Powers PowersBetween(const Moments& a, const Moments& b, double length);

    double rate_;
    std::vector<double> lagNoise_;
    std::int64_t base_ = 0;                    // position of sums_[0]
    std::vector<Sums, LargePageAllocator<Sums>> sums_;
    std::vector<std::complex<float>> recent_;  // the last Lag() samples, oldest first
    std::vector<std::complex<float>> window_;  // while appending: those, then the new ones
    std::vector<std::complex<float>, LargePageAllocator<std::complex<float>>> z_;  // the samples, z_[0] at base_
};

// Inline: a row's samples read them several times each.

template <typename T> T SignalHistory::At(T Sums::*part, double x) const
{
    // Signed indices: they convert to and from double in fewer steps.
    const auto last = static_cast<std::ptrdiff_t>(sums_.size()) - 1;
    const double rel = std::clamp(x - static_cast<double>(base_), 0.0, static_cast<double>(last));
    const auto i = static_cast<std::ptrdiff_t>(rel);
    if (i >= last)
        return sums_.back().*part;
    const double f = rel - static_cast<double>(i);
    const Sums &s = sums_[static_cast<std::size_t>(i)], &next = sums_[static_cast<std::size_t>(i + 1)];
    return s.*part + (next.*part - s.*part) * f;
}

inline std::complex<double> SignalHistory::ProductsTo(double x, bool longLag) const
{
    // The product of z[n] and z[n - lag] sits lag / 2 samples before n, and a running
    // sum at x has taken in the product of sample floor(x) as far as x's fraction:
    // the product whose middle lies at m is taken in around m + (lag + 1) / 2.
    if (!longLag || Lag() <= 1)
        return At(&Sums::q, x + 1);
    return At(&Sums::qLong, x + 0.5 * (Lag() + 1));
}

inline std::complex<double> SignalHistory::ProductsBetween(
    std::complex<double> toA, std::complex<double> toB, double a, double b, double noise, bool longLag) const
{
    const double lagNoise = !longLag || Lag() <= 1 ? lagNoise_[1] : lagNoise_.back();
    return toB - toA - (b - a) * noise * lagNoise;
}

inline std::complex<double> SignalHistory::ValueOf(double x) const
{
    // The tones turn by a fraction of a radian from one sample to the next, which a
    // cubic follows to within a thousandth of one.
    const auto last = static_cast<std::ptrdiff_t>(z_.size()) - 1;
    if (last < 3)
        return last < 0 ? 0 : std::complex<double>(z_.back());
    const double rel = std::clamp(x - static_cast<double>(base_), 1.0, static_cast<double>(last - 1));
    const auto j = std::min(static_cast<std::ptrdiff_t>(rel), last - 2);
    const std::array<double, 4> w = CubicWeights(rel - static_cast<double>(j));
    std::complex<double> sum = 0;
    for (int k = 0; k < 4; ++k)
        sum += w[k] * std::complex<double>(z_[static_cast<std::size_t>(j + k - 1)]);
    return sum;
}

inline double SignalHistory::PhaseAdvance(double a, double b, double phaseA, double phaseB, double productsAngle) const
{
    const double advance = phaseB - phaseA;
    const double roughly = productsAngle * (b - a);
    constexpr double kTurn = 2 * std::numbers::pi;
    return advance - kTurn * std::nearbyint((advance - roughly) / kTurn);
}

}  // namespace kt9
