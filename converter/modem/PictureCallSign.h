#pragma once
// Pairs each received picture with the FSK ID that follows it: fed the receiver's
// audio and the decoder's picture starts and ends, it names every picture that
// ended, once no ID can still come for it.

#include "modem/Decoder.h"
#include "modem/FskId.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace kt9 {

class PictureCallSign {
public:
    // An ID belongs to a picture when its values begin after the picture's start and
    // at most this long after its end.
    static constexpr double WithinSeconds = 3.0;

    explicit PictureCallSign(double sampleRate);

    // The same audio as the decoder gets, before its events are handed on.
    void Push(const float* samples, std::size_t count);
    // The decoder's PictureStart and PictureEnd (other events are ignored): they
    // happened at the end of the audio pushed so far.
    void Handle(const DecoderEvent& event);
    void PictureStarted();
    void PictureEnded();
    // The input has ended: every picture ended is decided.
    void Finish();
    // Decides every picture ended with what has been heard, then forgets the audio.
    void Reset();

    // For each picture ended, in order, once decided: its call sign, empty for none.
    std::optional<std::string> Poll();
    // Pictures ended that wait for their decision.
    std::size_t Waiting() const { return ended_.size(); }

private:
    struct Ended {
        std::int64_t start;
        std::int64_t end;
        std::optional<std::string> callSign;
    };

    void Collect();

    FskIdReader reader_;
    std::int64_t within_;
    std::int64_t position_ = 0;
    std::optional<std::int64_t> pictureStart_;
    std::optional<std::string> pictureCallSign_;  // heard while the picture still runs
    std::deque<Ended> ended_;
    std::deque<std::string> decided_;
};

}  // namespace kt9
