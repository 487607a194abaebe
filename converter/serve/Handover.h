// A picture in a mode the program cannot select (announced by its VIS) reaches
// the program in the layout of the program's current mode: its 256 lines, the
// picture fitted inside 341 x 256 keeping its aspect with black bars, each line
// sent as soon as the rows it shows have arrived. Pictures in the program's own
// modes pass through unchanged.
#pragma once

#include "modem/AirLines.h"
#include "modem/Decoder.h"

#include <QImage>
#include <optional>
#include <vector>

namespace kt9 {

class Handover {
public:
    // Appends to `out` what the program's side sees of `event`.
    void Handle(const DecoderEvent& event, const AirMode& programMode, std::vector<DecoderEvent>& out);
    // Forgets a picture in progress (the demodulator was reset).
    void Reset() { picture_.reset(); }

private:
    void SendReadyLines(std::vector<DecoderEvent>& out);

    struct Picture {
        const AirMode* source;
        const AirMode* target;
        RowAssembler rows;
        QImage fitted;  // 341 x 256, filled as lines go out
        int sent = 0;
        double mistuningHz = 0;
    };
    std::optional<Picture> picture_;
};

}  // namespace kt9
