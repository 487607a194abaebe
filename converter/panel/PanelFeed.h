// The way from the serving loop to the front panel. The loop hands it the air
// heard and sent and, a steady number of times a second, the box's state; it
// turns them into frames in a lock-free ring that the panel empties when it
// can. A full ring drops the frame, so a slow or hidden panel costs the
// audio nothing.
#pragma once

#include "panel/BandPower.h"
#include "panel/PanelFrame.h"
#include "serve/SpscRing.h"

#include <atomic>
#include <optional>

namespace kt9 {

class PanelFeed {
public:
    static constexpr double DefaultFramesPerSecond = 20;
    // Frames the ring holds: what the panel may lag behind before frames go.
    static constexpr std::size_t RingFrames = 16;

    // A rate of 0: nothing goes that way. While the box transmits, the
    // waterfall shows what goes on air.
    PanelFeed(double rxRate, double txRate, double framesPerSecond = DefaultFramesPerSecond);

    // Serving loop.
    void Heard(const float* samples, std::size_t count);
    void Sent(const float* samples, std::size_t count);
    // Whether a frame is due at wall time `now` (seconds); once it is, the
    // next falls one period later.
    bool Due(double now);
    void Publish(const PanelState& state);
    void Finish() { finished_.store(true, std::memory_order_release); }

    // Panel.
    std::optional<PanelFrame> Next();
    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    std::uint64_t DroppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

private:
    double period_;
    std::optional<double> nextAt_;
    std::optional<BandPower> heardPower_;
    std::optional<BandPower> sentPower_;
    bool heard_ = false;
    bool sent_ = false;
    bool lastClipped_ = false;
    float inputPeak_ = 0;
    double inputSquares_ = 0;
    std::size_t inputCount_ = 0;
    float outputPeak_ = 0;
    std::uint64_t clips_ = 0;
    SpscRing<PanelFrame> ring_;
    std::atomic<bool> finished_{false};
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace kt9
