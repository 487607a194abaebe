#include "modem/Baseband.h"

#include "modem/ComplexProduct.h"
#include "modem/Fir.h"
#include "modem/Memo.h"

#include <complex>
#include <liquid/liquid.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <tuple>

namespace kt9 {

namespace {

constexpr double kNarrowHalfBandHz = 800;
constexpr double kWideHalfBandHz = 1300;
constexpr double kTransitionHz = 400;
constexpr float kStopBandDb = 50;
constexpr double kLeastRate = 11000;  // the picture stream keeps the fastest modes' detail
// The picture stream's pass band, from the band centre: it reaches far above the
// white tone, and below the black tone its edge lies at 0 Hz of the audio, where the
// side bands of the tones meet those of their mirror image (the real signal's negative
// frequencies): an edge lower lets in the mirror's side bands at every jump of the
// tone, which shift the phase there by how the two happen to lie.
constexpr double kPictureLowHz = -kCentreHz;
constexpr double kPictureHighHz = 4500;
// A gentle edge: a steep one rings at every jump of the tone.
constexpr double kPictureTransitionHz = 1600;
// The detail band's top edge, for the picture stream's detail where the receive band
// is read in noise: the side bands of the shortest samples' patterns (0.23 ms) lie
// within about 2.2 kHz of a tone at most 550 Hz above the centre, and the picture
// band's reach beyond that lets in noise the reading then has to smooth away. Its
// low-pass reaches far below the picture band's bottom edge, which stays.
constexpr double kDetailHighHz = 3000;
constexpr double kDetailLowHz = -5000;
// Gentler than the picture band's edge, whose stop band lies not far beyond: a short
// filter, made only where the detail is read.
constexpr double kDetailTransitionHz = 3200;
constexpr int kNormaliseEvery = 1024;  // mixed samples between corrections of the tone's size

// A Kaiser-windowed low-pass of `length` taps, cut off at `cutoff` of the rate.
std::vector<float> KaiserLowPass(unsigned length, float cutoff, float stopBandDb)
{
    static Memo<std::tuple<unsigned, float, float>, std::vector<float>> designed;
    return designed.Get({length, cutoff, stopBandDb}, [&] {
        std::vector<float> h(length);
        liquid_firdes_kaiser(length, cutoff, stopBandDb, 0.0f, h.data());
        return h;
    });
}

}  // namespace

Baseband::Baseband(double inputRate) : inputRate_(inputRate)
{
    if (!(inputRate >= 5000 && inputRate <= 400000))
        throw std::invalid_argument("sample rate out of range");
    decimation_ = std::max(1, static_cast<int>(inputRate / kLeastRate));
    rate_ = inputRate / decimation_;
    const double turn = MixingTurn();
    oscStep_ = std::polar(1.0f, static_cast<float>(turn * decimation_));
    // Mixing, then the low-pass: the sum of h[k] x[n-k] e^(i turn (n-k)) is e^(i turn n)
    // times the sum of h[k] e^(-i turn k) x[n-k]. So the tone turns only the outputs.
    std::vector<float> h = {1};
    if (decimation_ > 1) {
        constexpr unsigned kSemiLength = 5;  // in output samples
        h = KaiserLowPass(2 * kSemiLength * static_cast<unsigned>(decimation_) + 1,
            0.5f / static_cast<float>(decimation_), 60.0f);
    }
    std::vector<std::complex<float>> taps(h.size());
    for (std::size_t k = 0; k < h.size(); ++k)
        taps[k] = std::polar(static_cast<double>(h[k]), -turn * static_cast<double>(k));
    decimator_.emplace(taps, static_cast<std::size_t>(decimation_));
    decimatorTaps_ = taps;
    decimatorCentre_ = (static_cast<double>(h.size()) - 1) / 2;
    MakeBandFilter();
    Reset();
}

namespace {

// Correlation of white noise through `h` between outputs 0 .. `lags` apart, relative.
template <typename T> std::vector<double> NoiseCorrelation(const std::vector<T>& h, std::size_t lags)
{
    std::vector<double> r(lags + 1, 0);
    for (std::size_t lag = 0; lag <= lags; ++lag) {
        std::complex<double> sum = 0;
        for (std::size_t k = 0; k + lag < h.size(); ++k)
            sum += std::complex<double>(h[k + lag]) * std::conj(std::complex<double>(h[k]));
        r[lag] = sum.real();
    }
    for (std::size_t lag = r.size(); lag-- > 0;)
        r[lag] /= r[0];
    return r;
}

}  // namespace

void Baseband::MakeBandFilter()
{
    const double half = std::min(narrow_ ? kNarrowHalfBandHz : kWideHalfBandHz, 0.4 * rate_);
    unsigned len = estimate_req_filter_len(static_cast<float>(kTransitionHz / rate_), kStopBandDb);
    len |= 1;  // odd: a whole-sample delay
    const std::vector<float> h = KaiserLowPass(len, static_cast<float>(half / rate_), kStopBandDb);
    lagNoise_ = NoiseCorrelation(h, static_cast<std::size_t>(LongLag()));
    band_.emplace(h);

    // The picture and detail bands: low-passes shifted to the middle of the band
    // wanted, and delayed to come out with the band filter's output.
    const unsigned pictureLen =
        std::min(len, estimate_req_filter_len(static_cast<float>(kPictureTransitionHz / rate_), kStopBandDb) | 1);
    const auto shiftedBand = [&](double low, double high, unsigned length) {
        const double top = std::min(high, 0.45 * rate_), bottom = std::max(low, -0.45 * rate_);
        const double mid = (top + bottom) / 2;
        const std::vector<float> lowpass =
            KaiserLowPass(length, static_cast<float>((top - bottom) / 2 / rate_), kStopBandDb);
        std::vector<std::complex<float>> p(length);
        const double centre = (length - 1) / 2.0;
        for (unsigned k = 0; k < length; ++k)
            p[k] = lowpass[k] * std::polar(1.0f, static_cast<float>(2 * std::numbers::pi * mid * (k - centre) / rate_));
        return p;
    };
    const std::vector<std::complex<float>> p = shiftedBand(kPictureLowHz, kPictureHighHz, pictureLen);
    detailTaps_ = shiftedBand(kDetailLowHz, kDetailHighHz,
        std::min(
            pictureLen, estimate_req_filter_len(static_cast<float>(kDetailTransitionHz / rate_), kStopBandDb) | 1));
    // The detail stream is the picture stream through the detail taps.
    std::vector<std::complex<float>> detail(p.size() + detailTaps_.size() - 1);
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t k = 0; k < detailTaps_.size(); ++k)
            detail[i + k] += p[i] * detailTaps_[k];
    pictureLagNoise_ = NoiseCorrelation(p, 1);
    detailLagNoise_ = NoiseCorrelation(detail, 1);
    pictureSmear_ = &SmearKernel::Of(p, rate_);
    detailSmear_ = &SmearKernel::Of(detail, rate_);
    pictureTaps_ = p;
    outputCentre_ = (len - 1) / 2.0;
    pictureDelay_ = (len - pictureLen) / 2;
    picture_.emplace(p);

    // The newest History() mixed samples kept (zeros where there were fewer).
    const std::size_t keep = History();
    if (mixed_.size() >= keep)
        mixed_.erase(mixed_.begin(), mixed_.end() - static_cast<std::ptrdiff_t>(keep));
    else
        mixed_.insert(mixed_.begin(), keep - mixed_.size(), {});
}

double Baseband::InputPosition(double n) const
{
    const double d = decimation_;
    return (n - outputCentre_) * d + d - 1 - decimatorCentre_;
}

double Baseband::MixingTurn() const { return -2 * std::numbers::pi * kCentreHz / inputRate_; }

std::complex<double> Baseband::MirrorTurn(double n) const
{
    return std::polar(1.0, 2 * MixingTurn() * InputPosition(n));
}

std::size_t Baseband::History() const
{
    return std::max(band_->Length(), pictureDelay_ + picture_->Length()) - 1;
}

int Baseband::LongLag() const
{
    // The tones we read lie within 700 Hz of the centre (1100 Hz with some mistuning
    // to 2300 Hz with some); keep them under 0.45 of a cycle.
    constexpr double kReachHz = 700;
    return std::max(1, static_cast<int>(0.45 * rate_ / kReachHz));
}

void Baseband::SetNarrow(bool narrow)
{
    if (narrow == narrow_)
        return;
    narrow_ = narrow;
    MakeBandFilter();
}

void Baseband::Reset()
{
    // The first mixed sample comes with the decimation-th input sample, zeros before.
    input_.assign(decimator_->Length() - decimator_->Factor(), 0.0f);
    mixed_.assign(History(), {});
    osc_ = std::polar(1.0f, static_cast<float>(-2 * std::numbers::pi * kCentreHz / inputRate_ * (decimation_ - 1)));
    sinceNormalise_ = 0;
}

void Baseband::MixDown(const float* samples, std::size_t count)
{
    input_.insert(input_.end(), samples, samples + count);
    const std::size_t factor = decimator_->Factor(), reads = decimator_->Length();
    const std::size_t outputs = input_.size() < reads ? 0 : (input_.size() - reads) / factor + 1;
    const std::size_t from = mixed_.size();
    mixed_.resize(from + outputs);
    decimator_->Filter(input_.data(), outputs, mixed_.data() + from);
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(outputs * factor));
    // Kept in locals: as members, every store into mixed_ might change them, and the
    // loop would read them back from memory each sample.
    std::complex<float> osc = osc_;
    const std::complex<float> oscStep = oscStep_;
    int sinceNormalise = sinceNormalise_;
    for (std::size_t j = from; j < mixed_.size(); ++j) {
        mixed_[j] = Times(mixed_[j], osc);
        osc = Times(osc, oscStep);
        if (++sinceNormalise == kNormaliseEvery) {
            osc /= std::abs(osc);
            sinceNormalise = 0;
        }
    }
    osc_ = osc;
    sinceNormalise_ = sinceNormalise;
}

void Baseband::Push(const float* samples, std::size_t count, std::vector<std::complex<float>>& out,
    std::vector<std::complex<float>>& picture)
{
    MixDown(samples, count);
    const std::size_t history = History(), fresh = mixed_.size() - history;
    const std::size_t outAt = out.size(), pictureAt = picture.size();
    out.resize(outAt + fresh);
    picture.resize(pictureAt + fresh);
    // Mixed sample history + j is the newest the band filter's output j reads, and it
    // lies pictureDelay_ past the newest the picture filter's output j reads.
    band_->Filter(mixed_.data() + history + 1 - band_->Length(), fresh, out.data() + outAt);
    picture_->Filter(
        mixed_.data() + history + 1 - pictureDelay_ - picture_->Length(), fresh, picture.data() + pictureAt);
    mixed_.erase(mixed_.begin(), mixed_.begin() + static_cast<std::ptrdiff_t>(fresh));
}

}  // namespace kt9
