#include "modem/Baseband.h"

#include "modem/Fir.h"

#include <complex>
#include <liquid/liquid.h>

#include <cmath>
#include <numbers>
#include <optional>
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
    std::optional<ComplexFir> decimator;
    std::optional<ComplexFir> band;
    std::optional<ComplexFir> picture;
    wdelaycf pictureDelay = nullptr;   // makes up for the picture filter being shorter
};

Baseband::Baseband(double inputRate)
    : inputRate_(inputRate), filters_(std::make_unique<Filters>()) {
    if (!(inputRate >= 5000 && inputRate <= 400000))
        throw std::invalid_argument("sample rate out of range");
    decimation_ = std::max(1, static_cast<int>(inputRate / kLeastRate));
    rate_ = inputRate / decimation_;
    oscStep_ = std::polar(1.0f, static_cast<float>(-2 * std::numbers::pi * kCentreHz / inputRate));
    if (decimation_ > 1) {
        constexpr unsigned kSemiLength = 5;   // in output samples
        std::vector<float> h(2 * kSemiLength * static_cast<unsigned>(decimation_) + 1);
        liquid_firdes_kaiser(static_cast<unsigned>(h.size()), 0.5f / static_cast<float>(decimation_), 60.0f, 0.0f,
                             h.data());
        filters_->decimator.emplace(h);
    }
    MakeBandFilter();
}

Baseband::~Baseband() {
    if (filters_->pictureDelay) wdelaycf_destroy(filters_->pictureDelay);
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
    const double half = std::min(narrow_ ? kNarrowHalfBandHz : kWideHalfBandHz, 0.4 * rate_);
    unsigned len = estimate_req_filter_len(static_cast<float>(kTransitionHz / rate_), kStopBandDb);
    len |= 1;   // odd: a whole-sample delay
    std::vector<float> h(len);
    liquid_firdes_kaiser(len, static_cast<float>(half / rate_), kStopBandDb, 0.0f, h.data());
    lagNoise_ = NoiseCorrelation(h, static_cast<std::size_t>(LongLag()));
    filters_->band.emplace(h);

    // The picture band: a low-pass shifted to the middle of the band wanted, and
    // delayed to come out with the band filter's output.
    if (filters_->pictureDelay) wdelaycf_destroy(filters_->pictureDelay);
    const double top = std::min(kPictureHighHz, 0.45 * rate_), bottom = std::max(kPictureLowHz, -0.45 * rate_);
    const double mid = (top + bottom) / 2;
    const unsigned pictureLen =
        std::min(len, estimate_req_filter_len(static_cast<float>(kPictureTransitionHz / rate_), kStopBandDb) | 1);
    std::vector<float> lowpass(pictureLen);
    liquid_firdes_kaiser(pictureLen, static_cast<float>((top - bottom) / 2 / rate_), kStopBandDb, 0.0f, lowpass.data());
    std::vector<std::complex<float>> p(pictureLen);
    const double centre = (pictureLen - 1) / 2.0;
    for (unsigned k = 0; k < pictureLen; ++k)
        p[k] = lowpass[k] * std::polar(1.0f, static_cast<float>(2 * std::numbers::pi * mid * (k - centre) / rate_));
    pictureLagNoise_ = NoiseCorrelation(p, 1);
    filters_->pictureDelay = wdelaycf_create((len - pictureLen) / 2);
    filters_->picture.emplace(p);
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
    if (filters_->decimator) filters_->decimator->Reset();
    filters_->band->Reset();
    filters_->picture->Reset();
    wdelaycf_reset(filters_->pictureDelay);
    osc_ = {1, 0};
    sinceNormalise_ = 0;
    pending_ = 0;
}

void Baseband::Push(const float* samples, std::size_t count, std::vector<std::complex<float>>& out,
                    std::vector<std::complex<float>>& picture) {
    out.reserve(out.size() + count / static_cast<std::size_t>(decimation_) + 1);
    picture.reserve(picture.size() + count / static_cast<std::size_t>(decimation_) + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const std::complex<float> mixed = samples[i] * osc_;
        // Written out: the library's complex product checks for infinities on every call.
        osc_ = {osc_.real() * oscStep_.real() - osc_.imag() * oscStep_.imag(),
                osc_.real() * oscStep_.imag() + osc_.imag() * oscStep_.real()};
        if (++sinceNormalise_ == 4096) {
            osc_ /= std::abs(osc_);
            sinceNormalise_ = 0;
        }
        std::complex<float> y = mixed;
        if (decimation_ > 1) {
            filters_->decimator->Push(mixed);
            if (++pending_ < decimation_) continue;
            pending_ = 0;
            y = filters_->decimator->Output();
        }
        filters_->band->Push(y);
        filters_->picture->Push(y);
        out.push_back(filters_->band->Output());
        wdelaycf_push(filters_->pictureDelay, filters_->picture->Output());
        wdelaycf_read(filters_->pictureDelay, &picture.emplace_back());
    }
}

}  // namespace kt9
