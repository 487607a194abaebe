#include "modem/SignalHistory.h"

#include "modem/Angle.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>

namespace kt9 {

double Powers::SnrDb() const
{
    if (noise <= 0)
        return 99;
    if (signal <= 0)
        return -99;
    return 10 * std::log10(signal / noise);
}

SignalHistory::SignalHistory(double rate, std::vector<double> noiseLag) : rate_(rate), lagNoise_(std::move(noiseLag))
{
    Clear();
}

void SignalHistory::Clear()
{
    base_ = 0;
    sums_.assign(1, {});
    z_.clear();
    recent_.assign(static_cast<std::size_t>(Lag()), {0, 0});
}

void SignalHistory::Restart(std::int64_t position)
{
    Clear();
    base_ = position;
}

void SignalHistory::Reserve(std::size_t samples)
{
    sums_.reserve(samples + 1);
    z_.reserve(samples);
}

namespace {

// Two doubles side by side (SSE2, which every x86-64 has and which has no fused
// multiply-add: each product and sum is rounded as the plain expression would be).
typedef double Two __attribute__((vector_size(16)));

Two Widened(std::complex<float> z) { return Two{z.real(), z.imag()}; }

// a * conj(b) for a and b widened from floats: their products are exact in doubles,
// so this is the plain product to the last bit.
Two TimesConjugate(Two a, Two b)
{
    const Two straight = a * b, crossed = a * Two{b[1], b[0]};
    return Two{straight[0], crossed[1]} + Two{straight[1], -crossed[0]};
}

}  // namespace

void SignalHistory::Append(const std::complex<float>* z, std::size_t count)
{
    // The last Lag() samples before the block, oldest first, then the block: each
    // sample's partners lie at fixed distances before it. With no lag beyond one,
    // the long-lag products are the lag-1 ones. The samples kept hold them, but for
    // the first few after a start (zeros before the first).
    const std::size_t lag = recent_.size(), kept = z_.size();
    z_.insert(z_.end(), z, z + count);
    if (kept < lag) {
        window_.assign(recent_.begin(), recent_.end());
        window_.insert(window_.end(), z, z + count);
    }
    const std::complex<float>* w = kept < lag ? window_.data() : z_.data() + (kept - lag);  // w[lag + i] is z[i]
    // The sums side by side in pairs (products, long-lag products, |z|^2 and |z|^4),
    // each pair's running sum one vector addition a sample.
    static_assert(sizeof(Sums) == 3 * sizeof(Two) && offsetof(Sums, p4) == offsetof(Sums, p2) + sizeof(double));
    Two products, longProducts, powers;
    std::memcpy(&products, &sums_.back().q, sizeof products);
    std::memcpy(&longProducts, &sums_.back().qLong, sizeof longProducts);
    std::memcpy(&powers, &sums_.back().p2, sizeof powers);
    const std::size_t first = sums_.size();
    sums_.resize(first + count);
    Sums* out = sums_.data() + first;
    for (std::size_t i = 0; i < count; ++i) {
        const Two now = Widened(w[lag + i]);
        const Two squares = now * now;
        const double m = squares[0] + squares[1];
        products += TimesConjugate(now, Widened(w[lag + i - 1]));
        longProducts += TimesConjugate(now, Widened(w[i]));
        powers += Two{m, m * m};
        std::memcpy(static_cast<void*>(&out[i].q), &products, sizeof products);
        std::memcpy(static_cast<void*>(&out[i].qLong), &longProducts, sizeof longProducts);
        std::memcpy(static_cast<void*>(&out[i].p2), &powers, sizeof powers);
    }
    std::copy(w + count, w + count + lag, recent_.begin());
}

namespace {

// Drops the first `cut` running sums and takes the new first one from the rest, in
// one pass over them: the sums stay small over hours of audio.
template <typename Vector> void Rebase(Vector& sums, std::size_t cut)
{
    using T = typename Vector::value_type;
    const T base = sums[cut];
    std::transform(sums.begin() + static_cast<std::ptrdiff_t>(cut), sums.end(), sums.begin(), [base](const T& v) {
        return T{v.q - base.q, v.qLong - base.qLong, v.p2 - base.p2, v.p4 - base.p4};
    });
    sums.resize(sums.size() - cut);
}

}  // namespace

void SignalHistory::Forget(std::int64_t position)
{
    const std::int64_t cut = std::clamp<std::int64_t>(position - base_, 0, static_cast<std::int64_t>(sums_.size()) - 1);
    if (cut == 0)
        return;
    const auto n = static_cast<std::size_t>(cut);
    Rebase(sums_, n);
    z_.erase(z_.begin(), z_.begin() + cut);
    base_ += cut;
}

SignalHistory::Moments SignalHistory::MomentsAt(double x) const
{
    const auto last = static_cast<std::ptrdiff_t>(sums_.size()) - 1;
    const double rel = std::clamp(x - static_cast<double>(base_), 0.0, static_cast<double>(last));
    const auto i = static_cast<std::ptrdiff_t>(rel);
    if (i >= last)
        return {sums_.back().p2, sums_.back().p4};
    const double f = rel - static_cast<double>(i);
    const Sums &s = sums_[static_cast<std::size_t>(i)], &next = sums_[static_cast<std::size_t>(i + 1)];
    return {s.p2 + (next.p2 - s.p2) * f, s.p4 + (next.p4 - s.p4) * f};
}

Powers SignalHistory::PowersBetween(const Moments& a, const Moments& b, double length)
{
    const double n = std::max(1e-9, length);
    const double m2 = (b.p2 - a.p2) / n;
    const double m4 = (b.p4 - a.p4) / n;
    const double signal = std::sqrt(std::max(0.0, 2 * m2 * m2 - m4));
    return {signal, std::max(0.0, m2 - signal)};
}

Powers SignalHistory::PowersOver(double a, double b) const { return PowersBetween(MomentsAt(a), MomentsAt(b), b - a); }

double SignalHistory::SteadyNoise(double a, double b) const
{
    constexpr double kBlockMs = 8;  // short against a fade, long enough for the moments
    const double block = Samples(kBlockMs);
    std::vector<double> noise;
    noise.reserve(static_cast<std::size_t>(std::max(0.0, (b - a) / block)) + 1);  // grown once
    Moments start = MomentsAt(a);
    for (double t = a; t + block <= b; t += block) {
        const Moments end = MomentsAt(t + block);
        noise.push_back(PowersBetween(start, end, (t + block) - t).noise);
        start = end;
    }
    if (noise.empty())
        return PowersOver(a, b).noise;
    std::nth_element(noise.begin(), noise.begin() + noise.size() / 2, noise.end());
    return noise[noise.size() / 2];
}

double SignalHistory::ToneEnergy(double a, double b, double offsetHz) const
{
    return std::norm(ToneSum(a, b, offsetHz, a));
}

std::complex<double> SignalHistory::ToneSum(double a, double b, double offsetHz, double origin) const
{
    const auto from = static_cast<std::int64_t>(std::ceil(std::max(a, static_cast<double>(base_))));
    const auto to = static_cast<std::int64_t>(std::min(b, static_cast<double>(base_) + static_cast<double>(z_.size())));
    const double w = -2 * std::numbers::pi * offsetHz / rate_;
    const std::complex<double> step = std::polar(1.0, w);
    std::complex<double> turn = std::polar(1.0, w * (static_cast<double>(from) - origin)), sum = 0;
    for (std::int64_t n = from; n < to; ++n) {
        sum += std::complex<double>(z_[static_cast<std::size_t>(n - base_)]) * turn;
        turn *= step;
    }
    return sum;
}

double SignalHistory::OffsetHz(double a, double b, double noise, bool longLag) const
{
    if (!longLag || Lag() <= 1) {
        const std::complex<double> sum = At(&Sums::q, b) - At(&Sums::q, a) - (b - a) * noise * lagNoise_[1];
        return Angle(sum) * rate_ / (2 * std::numbers::pi);
    }
    // A long-lag product is centred Lag() / 2 samples back, a lag-1 product half a sample.
    const double shift = 0.5 * (Lag() - 1);
    const std::complex<double> sum =
        At(&Sums::qLong, b + shift) - At(&Sums::qLong, a + shift) - (b - a) * noise * lagNoise_.back();
    return Angle(sum) * rate_ / (2 * std::numbers::pi * Lag());
}

std::complex<double> SignalHistory::CentredProducts(double a, double b, double noise, bool longLag) const
{
    return ProductsBetween(ProductsTo(a, longLag), ProductsTo(b, longLag), a, b, noise, longLag);
}

double SignalHistory::HzPerRadian(bool longLag) const
{
    return rate_ / (2 * std::numbers::pi * (longLag ? std::max(1, Lag()) : 1));
}

}  // namespace kt9
