// The sound card through PortAudio. Its callback runs on PortAudio's own
// thread and only touches two lock-free rings and counters: capture goes
// into one, playback comes out of the other, so neither the serial line nor
// the demodulator can ever stall the audio, nor the audio them.
#pragma once

#include "serve/SpscRing.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kt9 {

class SoundCard {
public:
    // Opens the default card, or the first whose name contains `name`
    // (case-insensitive), for capture and playback.
    static std::unique_ptr<SoundCard> Open(const std::string& name, std::string* error);
    // A card without a stream: whoever plays the card's part calls Process.
    static std::unique_ptr<SoundCard> Unstreamed(double sampleRate);
    ~SoundCard();
    SoundCard(const SoundCard&) = delete;
    SoundCard& operator=(const SoundCard&) = delete;

    double SampleRate() const { return sampleRate_; }
    const std::string& DeviceName() const { return deviceName_; }
    // Seconds from the card taking a sample to its sounding.
    double OutputLatency() const { return outputLatency_; }

    std::size_t CaptureAvailable() const { return captured_.Available(); }
    std::size_t Capture(float* out, std::size_t count) { return captured_.Read(out, count); }
    std::size_t Play(const float* samples, std::size_t count) { return playback_.Write(samples, count); }
    std::size_t Queued() const { return playback_.Available(); }
    // Samples of playback the card has taken from the ring so far.
    std::uint64_t Played() const { return played_.load(std::memory_order_acquire); }
    // FF 04 stops the audio at once: what waits in the ring is dropped.
    void DropPlayback() { dropPlayback_.store(true, std::memory_order_release); }
    // Until the card has done so, new audio would be dropped with the old.
    bool DropPending() const { return dropPlayback_.load(std::memory_order_acquire); }
    // While a transmission runs, an empty playback ring is an underrun.
    void SetTransmitting(bool on) { transmitting_.store(on, std::memory_order_release); }

    std::uint64_t CaptureOverruns() const { return captureOverruns_.load(std::memory_order_relaxed); }
    std::uint64_t PlaybackUnderruns() const { return playbackUnderruns_.load(std::memory_order_relaxed); }

    // Called on the card's thread only: stores `input`, fills `output`.
    void Process(const float* input, float* output, std::size_t frames);

private:
    SoundCard(double sampleRate, std::size_t ringSize);

    double sampleRate_;
    std::string deviceName_;
    double outputLatency_ = 0.0;
    void* stream_ = nullptr;
    SpscRing<float> captured_;
    SpscRing<float> playback_;
    std::atomic<std::uint64_t> played_{0};
    std::atomic<bool> transmitting_{false};
    std::atomic<bool> dropPlayback_{false};
    std::atomic<std::uint64_t> captureOverruns_{0};
    std::atomic<std::uint64_t> playbackUnderruns_{0};
};

}  // namespace kt9
