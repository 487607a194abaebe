#include "modem/DetailStream.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

// Samples beyond the stretch: what a reading at its ends takes in (the cubic between
// samples, the products).
constexpr std::int64_t kAroundSamples = 4;

}  // namespace

DetailStream::DetailStream(const Baseband& front)
    : filter_(front.DetailTaps()),
      centre_(static_cast<std::int64_t>(front.DetailTaps().size() - 1) / 2),
      history_(front.Rate(), front.DetailNoiseLag())
{}

const SignalHistory& DetailStream::Over(const SignalHistory& picture, double a, double b)
{
    // Output n reads the picture stream's samples n + centre_ back to n + centre_ -
    // (Length() - 1), taps[0] weighing the newest.
    const auto reach = static_cast<std::int64_t>(filter_.Length()) - 1;
    const std::int64_t first =
        std::max(static_cast<std::int64_t>(std::floor(a)) - kAroundSamples, picture.Begin() + reach - centre_);
    const std::int64_t end =
        std::min(static_cast<std::int64_t>(std::ceil(b)) + kAroundSamples, picture.End() - centre_);
    history_.Restart(first);
    if (end > first) {
        made_.resize(static_cast<std::size_t>(end - first));
        filter_.Filter(picture.SamplesFrom(first + centre_ - reach), made_.size(), made_.data());
        history_.Append(made_.data(), made_.size());
    }
    return history_;
}

}  // namespace kt9
