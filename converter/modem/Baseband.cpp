#include "Baseband.h"

#include <complex>
#include <liquid/liquid.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kt9 {

namespace {

constexpr double kNarrowHalfBandHz = 800;
constexpr double kWideHalfBandHz = 1300;
constexpr double kTransitionHz = 400;
constexpr float kStopBandDb = 50;
constexpr double kLeastRate = 8000;

}  // namespace

struct Baseband::Filters {
    firdecim_crcf decimator = nullptr;
    firfilt_crcf band = nullptr;
};

Baseband::Baseband(double inputRate)
    : inputRate_(inputRate), filters_(std::make_unique<Filters>()) {
    if (!(inputRate >= 5000 && inputRate <= 400000))
        throw std::invalid_argument("sample rate out of range");
    decimation_ = std::max(1, static_cast<int>(inputRate / kLeastRate));
    rate_ = inputRate / decimation_;
    oscStep_ = std::polar(1.0f, static_cast<float>(-2 * std::numbers::pi * kCentreHz / inputRate));
    if (decimation_ > 1)
        filters_->decimator = firdecim_crcf_create_kaiser(static_cast<unsigned>(decimation_), 5, 60.0f);
    MakeBandFilter();
}

Baseband::~Baseband() {
    if (filters_->decimator) firdecim_crcf_destroy(filters_->decimator);
    if (filters_->band) firfilt_crcf_destroy(filters_->band);
}

void Baseband::MakeBandFilter() {
    if (filters_->band) firfilt_crcf_destroy(filters_->band);
    const double half = std::min(narrow_ ? kNarrowHalfBandHz : kWideHalfBandHz, 0.4 * rate_);
    unsigned len = estimate_req_filter_len(static_cast<float>(kTransitionHz / rate_), kStopBandDb);
    len |= 1;   // odd: a whole-sample delay
    std::vector<float> h(len);
    liquid_firdes_kaiser(len, static_cast<float>(half / rate_), kStopBandDb, 0.0f, h.data());
    lagNoise_.assign(static_cast<std::size_t>(LongLag()) + 1, 0);
    for (std::size_t lag = 0; lag < lagNoise_.size(); ++lag)
        for (std::size_t k = 0; k + lag < len; ++k) lagNoise_[lag] += double(h[k]) * h[k + lag];
    for (std::size_t lag = lagNoise_.size(); lag-- > 0;) lagNoise_[lag] /= lagNoise_[0];
    filters_->band = firfilt_crcf_create(h.data(), len);
}

int Baseband::LongLag() const {
    // The tones we read lie within 700 Hz of the centre (1100 Hz with some mistuning
    // to 2300 Hz with some); keep them under 0.45 of a cycle.
    constexpr double kReachHz = 700;
    return std::max(1, static_cast<int>(0.45 * rate_ / kReachHz));
}

void Baseband::SetNarrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    MakeBandFilter();
}

void Baseband::Reset() {
    if (filters_->decimator) firdecim_crcf_reset(filters_->decimator);
    firfilt_crcf_reset(filters_->band);
    osc_ = {1, 0};
    sinceNormalise_ = 0;
    pending_.clear();
}

void Baseband::Push(const float* samples, std::size_t count, std::vector<std::complex<float>>& out) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::complex<float> mixed = samples[i] * osc_;
        osc_ *= oscStep_;
        if (++sinceNormalise_ == 4096) {
            osc_ /= std::abs(osc_);
            sinceNormalise_ = 0;
        }
        std::complex<float> y;
        if (decimation_ > 1) {
            pending_.push_back(mixed);
            if (static_cast<int>(pending_.size()) < decimation_) continue;
            firdecim_crcf_execute(filters_->decimator, pending_.data(), &y);
            pending_.clear();
        } else {
            y = mixed;
        }
        firfilt_crcf_push(filters_->band, y);
        firfilt_crcf_execute(filters_->band, &y);
        out.push_back(y);
    }
}

}  // namespace kt9
