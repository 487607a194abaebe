#include "panel/PanelFeed.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

// A sample this close to full scale has hit the converter's limit.
constexpr float ClipLevel = 0.999f;

}  // namespace

PanelFeed::PanelFeed(double rxRate, double txRate, double framesPerSecond)
    : period_(1 / framesPerSecond), ring_(RingFrames)
{
    if (rxRate > 0)
        heardPower_.emplace(rxRate);
    if (txRate > 0)
        sentPower_.emplace(txRate);
}

void PanelFeed::Heard(const float* samples, std::size_t count)
{
    if (heardPower_)
        heardPower_->Push(samples, count);
    heard_ = heard_ || count > 0;
    for (std::size_t i = 0; i < count; ++i) {
        const float level = std::abs(samples[i]);
        inputPeak_ = std::max(inputPeak_, level);
        inputSquares_ += static_cast<double>(level) * level;
        // A run of clipped samples is one clipping.
        const bool clipped = level >= ClipLevel;
        if (clipped && !lastClipped_)
            ++clips_;
        lastClipped_ = clipped;
    }
    inputCount_ += count;
}

void PanelFeed::Sent(const float* samples, std::size_t count)
{
    if (sentPower_)
        sentPower_->Push(samples, count);
    sent_ = sent_ || count > 0;
    for (std::size_t i = 0; i < count; ++i)
        outputPeak_ = std::max(outputPeak_, std::abs(samples[i]));
}

bool PanelFeed::Due(double now)
{
    if (nextAt_ && now < *nextAt_)
        return false;
    // After a stall the rate starts anew rather than catching up in a burst.
    nextAt_ = nextAt_ && now - *nextAt_ < period_ ? *nextAt_ + period_ : now + period_;
    return true;
}

void PanelFeed::Publish(const PanelState& state)
{
    PanelFrame frame;
    frame.state = state;
    frame.inputPeak = inputPeak_;
    frame.inputRms =
        inputCount_ > 0 ? static_cast<float>(std::sqrt(inputSquares_ / static_cast<double>(inputCount_))) : 0.0f;
    frame.outputPeak = outputPeak_;
    frame.clips = clips_;
    if (sentPower_ && sent_)
        frame.bandDb = sentPower_->Row();
    else if (heardPower_ && heard_)
        frame.bandDb = heardPower_->Row();
    else
        frame.bandDb.fill(kPanelFloorDb);
    heard_ = false;
    sent_ = false;
    inputPeak_ = 0;
    inputSquares_ = 0;
    inputCount_ = 0;
    outputPeak_ = 0;
    if (ring_.Write(&frame, 1) == 0)
        dropped_.fetch_add(1, std::memory_order_relaxed);
}

std::optional<PanelFrame> PanelFeed::Next()
{
    PanelFrame frame;
    if (ring_.Read(&frame, 1) == 0)
        return std::nullopt;
    return frame;
}

}  // namespace kt9
