#include "modem/Baseband.h"

#include "modem/Fir.h"

#include <complex>
#include <liquid/liquid.h>

#include <algorithm>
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

}  // namespace

struct Baseband::Filters {
    // A delay of whole samples.
    class Delay {
    public:
        explicit Delay(std::size_t samples) : ring_(samples + 1) {}
        std::complex<float> Pass(std::complex<float> x)
        {
            ring_[at_] = x;
            if (++at_ == ring_.size())
                at_ = 0;
            return ring_[at_];
        }
        void Reset()
        {
            std::fill(ring_.begin(), ring_.end(), std::complex<float>{});
            at_ = 0;
        }

    private:
        std::vector<std::complex<float>> ring_;
        std::size_t at_ = 0;
    };

    std::optional<ComplexFir> decimator;
    std::optional<ComplexFir> band;
    std::optional<ComplexFir> picture;
    std::optional<Delay> pictureDelay;  // makes up for the picture filter being shorter
};

Baseband::Baseband(double inputRate) : inputRate_(inputRate), filters_(std::make_unique<Filters>())
{
    if (!(inputRate >= 5000 && inputRate <= 400000))
        throw std::invalid_argument("sample rate out of range");
    decimation_ = std::max(1, static_cast<int>(inputRate / kLeastRate));
    rate_ = inputRate / decimation_;
    oscStep_ = std::polar(1.0f, static_cast<float>(-2 * std::numbers::pi * kCentreHz / inputRate));
    if (decimation_ > 1) {
        constexpr unsigned kSemiLength = 5;  // in output samples
        std::vector<float> h(2 * kSemiLength * static_cast<unsigned>(decimation_) + 1);
        liquid_firdes_kaiser(
            static_cast<unsigned>(h.size()), 0.5f / static_cast<float>(decimation_), 60.0f, 0.0f, h.data());
        filters_->decimator.emplace(h);
    }
    MakeBandFilter();
}

Baseband::~Baseband() = default;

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
    std::vector<float> h(len);
    liquid_firdes_kaiser(len, static_cast<float>(half / rate_), kStopBandDb, 0.0f, h.data());
    lagNoise_ = NoiseCorrelation(h, static_cast<std::size_t>(LongLag()));
    filters_->band.emplace(h);

    // The picture band: a low-pass shifted to the middle of the band wanted, and
    // delayed to come out with the band filter's output.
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
    filters_->pictureDelay.emplace((len - pictureLen) / 2);
    filters_->picture.emplace(p);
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
    if (filters_->decimator)
        filters_->decimator->Reset();
    filters_->band->Reset();
    filters_->picture->Reset();
    filters_->pictureDelay->Reset();
    osc_ = {1, 0};
    sinceNormalise_ = 0;
    pending_ = 0;
}

void Baseband::Push(const float* samples, std::size_t count, std::vector<std::complex<float>>& out,
    std::vector<std::complex<float>>& picture)
{
    out.reserve(out.size() + count / static_cast<std::size_t>(decimation_) + 1);
    picture.reserve(picture.size() + count / static_cast<std::size_t>(decimation_) + 1);
    // Kept in locals: as members, every store into the filters' windows might change
    // them, and the loop would read them back from memory each sample.
    std::complex<float> osc = osc_;
    const std::complex<float> step = oscStep_;
    int sinceNormalise = sinceNormalise_, pending = pending_;
    Filters& f = *filters_;
    for (std::size_t i = 0; i < count; ++i) {
        const std::complex<float> mixed = samples[i] * osc;
        // Written out: the library's complex product checks for infinities on every call.
        osc = {
            osc.real() * step.real() - osc.imag() * step.imag(), osc.real() * step.imag() + osc.imag() * step.real()};
        if (++sinceNormalise == 4096) {
            osc /= std::abs(osc);
            sinceNormalise = 0;
        }
        std::complex<float> y = mixed;
        if (decimation_ > 1) {
            f.decimator->Push(mixed);
            if (++pending < decimation_)
                continue;
            pending = 0;
            y = f.decimator->Output();
        }
        f.band->Push(y);
        f.picture->Push(y);
        out.push_back(f.band->Output());
        picture.push_back(f.pictureDelay->Pass(f.picture->Output()));
    }
    osc_ = osc;
    sinceNormalise_ = sinceNormalise;
    pending_ = pending;
}

}  // namespace kt9
