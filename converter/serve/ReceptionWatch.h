// What the front panel tells of the reception: the picture being heard (its
// mode, lines and mistuning) and the last one that ended.
#pragma once

#include "modem/Decoder.h"

#include <ctime>
#include <optional>

namespace kt9 {

class ReceptionWatch {
public:
    // `now`: wall clock, UTC.
    void Handle(const DecoderEvent& event, std::time_t now);
    // The decoder forgot what it heard: a picture in progress is gone.
    void Forget() { picture_ = nullptr; }

    const AirMode* Picture() const { return picture_; }
    int LinesHeard() const { return lines_; }
    // Of the picture now heard, else of the last one.
    std::optional<double> MistuningHz() const { return mistuningHz_; }
    const AirMode* LastPicture() const { return last_; }
    std::time_t LastPictureTime() const { return lastTime_; }

private:
    const AirMode* picture_ = nullptr;
    int lines_ = 0;
    std::optional<double> mistuningHz_;
    const AirMode* last_ = nullptr;
    std::time_t lastTime_ = 0;
};

}  // namespace kt9
