#include "modem/SignalHistory.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kt9 {

double Powers::SnrDb() const {
    if (noise <= 0) return 99;
    if (signal <= 0) return -99;
    return 10 * std::log10(signal / noise);
}

SignalHistory::SignalHistory(double rate, std::vector<double> noiseLag) : rate_(rate), lagNoise_(std::move(noiseLag)) {
    Clear();
}

void SignalHistory::Clear() {
    base_ = 0;
    q_.assign(1, {});
    qLong_.assign(1, {});
    p2_.assign(1, 0);
    p4_.assign(1, 0);
    z_.clear();
    recent_.assign(static_cast<std::size_t>(Lag()), {0, 0});
    oldest_ = 0;
}

void SignalHistory::Append(const std::complex<float>* z, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::complex<double> v(z[i]);
        const double m = std::norm(v);
        const std::size_t lag = recent_.size();
        const std::complex<double> last(recent_[(oldest_ + lag - 1) % lag]), early(recent_[oldest_]);
        q_.push_back(q_.back() + v * std::conj(last));
        qLong_.push_back(qLong_.back() + v * std::conj(early));
        p2_.push_back(p2_.back() + m);
        p4_.push_back(p4_.back() + m * m);
        z_.push_back(z[i]);
        recent_[oldest_] = z[i];
        oldest_ = (oldest_ + 1) % lag;
    }
}

void SignalHistory::Forget(std::int64_t position) {
    const std::int64_t cut = std::clamp<std::int64_t>(position - base_, 0, static_cast<std::int64_t>(q_.size()) - 1);
    if (cut == 0) return;
    // Rebase the sums so they stay small over hours of audio.
    const auto q0 = q_[cut], l0 = qLong_[cut];
    const double a = p2_[cut], b = p4_[cut];
    q_.erase(q_.begin(), q_.begin() + cut);
    qLong_.erase(qLong_.begin(), qLong_.begin() + cut);
    z_.erase(z_.begin(), z_.begin() + cut);
    p2_.erase(p2_.begin(), p2_.begin() + cut);
    p4_.erase(p4_.begin(), p4_.begin() + cut);
    for (auto& v : q_) v -= q0;
    for (auto& v : qLong_) v -= l0;
    for (auto& v : p2_) v -= a;
    for (auto& v : p4_) v -= b;
    base_ += cut;
}

template <typename T>
T SignalHistory::At(const std::vector<T>& sums, double x) const {
    const double rel = std::clamp(x - static_cast<double>(base_), 0.0, static_cast<double>(sums.size() - 1));
    const auto i = static_cast<std::size_t>(rel);
    if (i + 1 >= sums.size()) return sums.back();
    const double f = rel - static_cast<double>(i);
    return sums[i] + (sums[i + 1] - sums[i]) * f;
}

Powers SignalHistory::PowersOver(double a, double b) const {
    const double n = std::max(1e-9, b - a);
    const double m2 = (At(p2_, b) - At(p2_, a)) / n;
    const double m4 = (At(p4_, b) - At(p4_, a)) / n;
    const double signal = std::sqrt(std::max(0.0, 2 * m2 * m2 - m4));
    return {signal, std::max(0.0, m2 - signal)};
}

double SignalHistory::ToneEnergy(double a, double b, double offsetHz) const {
    return std::norm(ToneSum(a, b, offsetHz, a));
}

std::complex<double> SignalHistory::ToneSum(double a, double b, double offsetHz, double origin) const {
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

double SignalHistory::OffsetHz(double a, double b, double noise, bool longLag) const {
    if (!longLag || Lag() <= 1) {
        const std::complex<double> sum = At(q_, b) - At(q_, a) - (b - a) * noise * lagNoise_[1];
        return std::arg(sum) * rate_ / (2 * std::numbers::pi);
    }
    // A long-lag product is centred Lag() / 2 samples back, a lag-1 product half a sample.
    const double shift = 0.5 * (Lag() - 1);
    const std::complex<double> sum = At(qLong_, b + shift) - At(qLong_, a + shift) - (b - a) * noise * lagNoise_.back();
    return std::arg(sum) * rate_ / (2 * std::numbers::pi * Lag());
}

std::complex<double> SignalHistory::CentredProducts(double a, double b, double noise, bool longLag) const {
    // The product of z[n] and z[n - lag] sits lag / 2 samples before n, and a running
    // sum at x has taken in the product of sample floor(x) as far as x's fraction:
    // the product whose middle lies at m is taken in around m + (lag + 1) / 2.
    if (!longLag || Lag() <= 1) return At(q_, b + 1) - At(q_, a + 1) - (b - a) * noise * lagNoise_[1];
    const double shift = 0.5 * (Lag() + 1);
    return At(qLong_, b + shift) - At(qLong_, a + shift) - (b - a) * noise * lagNoise_.back();
}

double SignalHistory::HzPerRadian(bool longLag) const {
    return rate_ / (2 * std::numbers::pi * (longLag ? std::max(1, Lag()) : 1));
}

}  // namespace kt9
