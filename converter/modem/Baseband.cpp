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
constexpr double kLeastRate = 11000;   // the picture stream keeps the fastest modes' detail
// The picture stream's pass band, from the band centre: it reaches far above the
// white tone, and below the black tone it stops short of where the mirror image of
// the tones lands after mixing (the real signal's negative frequencies).
constexpr double kPictureLowHz = -2100;
constexpr double kPictureHighHz = 4500;
// A gentle edge: a steep one rings at every jump of the tone.
constexpr double kPictureTransitionHz = 1600;

}  // namespace

struct Baseband::Filters {
    firdecim_crcf decimator = nullptr;
    firfilt_crcf band = nullptr;
    firfilt_cccf picture = nullptr;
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
    if (filters_->picture) firfilt_cccf_destroy(filters_->picture);
}

namespace {

// Correlation of white noise through `h` between outputs 0 .. `lags` apart, relative.
template <typename T>
std::vector<double> NoiseCorrelation(const std::vector<T>& h, std::size_t lags) {
    std::vector<double> r(lags + 1, 0);
    for (std::size_t lag = 0; lag <= lags; ++lag) {
        std::complex<double> sum = 0;
        for (std::size_t k = 0; k + lag < h.size(); ++k) sum += std::complex<double>(h[k + lag]) * std::conj(std::complex<double>(h[k]));
        r[lag] = sum.real();
    }
    for (std::size_t lag = r.size(); lag-- > 0;) r[lag] /= r[0];
    return r;
}

}  // namespace

void Baseband::MakeBandFilter() {
    if (filters_->band) firfilt_crcf_destroy(filters_->band);
    const double half = std::min(narrow_ ? kNarrowHalfBandHz : kWideHalfBandHz, 0.4 * rate_);
    unsigned len = estimate_req_filter_len(static_cast<float>(kTransitionHz / rate_), kStopBandDb);
    len |= 1;   // odd: a whole-sample delay
    std::vector<float> h(len);
    liquid_firdes_kaiser(len, static_cast<float>(half / rate_), kStopBandDb, 0.0f, h.data());
    lagNoise_ = NoiseCorrelation(h, static_cast<std::size_t>(LongLag()));
    filters_->band = firfilt_crcf_create(h.data(), len);

    // The picture band: a low-pass shifted to the middle of the band wanted.
    if (filters_->picture) firfilt_cccf_destroy(filters_->picture);
    const double top = std::min(kPictureHighHz, 0.45 * rate_), bottom = std::max(kPictureLowHz, -0.45 * rate_);
    const double mid = (top + bottom) / 2;
    const unsigned pictureLen =
        std::min(len, estimate_req_filter_len(static_cast<float>(kPictureTransitionHz / rate_), kStopBandDb) | 1);
    std::vector<float> lowpass(len, 0.0f);   // the shorter filter in the middle: the same delay
    liquid_firdes_kaiser(pictureLen, static_cast<float>((top - bottom) / 2 / rate_), kStopBandDb, 0.0f, lowpass.data() + (len - pictureLen) / 2);
    std::vector<std::complex<float>> p(len);
    const double centre = (len - 1) / 2.0;
    for (unsigned k = 0; k < len; ++k)
        p[k] = lowpass[k] * std::polar(1.0f, static_cast<float>(2 * std::numbers::pi * mid * (k - centre) / rate_));
    pictureLagNoise_ = NoiseCorrelation(p, 1);
    filters_->picture = firfilt_cccf_create(reinterpret_cast<liquid_float_complex*>(p.data()), len);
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
    firfilt_cccf_reset(filters_->picture);
    osc_ = {1, 0};
    sinceNormalise_ = 0;
    pending_.clear();
}

void Baseband::Push(const float* samples, std::size_t count, std::vector<std::complex<float>>& out,
                    std::vector<std::complex<float>>& picture) {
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
        firfilt_cccf_push(filters_->picture, y);
        firfilt_crcf_execute(filters_->band, &out.emplace_back());
        firfilt_cccf_execute(filters_->picture, &picture.emplace_back());
    }
}

}  // namespace kt9
