// --save-dir: every picture the demodulator completes is written as a BMP at
// its mode's own size, named by its mode, the UTC time to the second of its end
// and the call sign of the FSK ID after it. Files appear whole (written aside,
// then linked into place) and never replace another.
#pragma once

#include "modem/Decoder.h"

#include <QImage>

#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kt9 {

class PictureSaver {
public:
    using Clock = std::function<std::time_t()>;

    explicit PictureSaver(
        std::string dir, Clock clock = [] { return std::time(nullptr); });

    // Collects the lines of a picture; at its end keeps it until its call sign
    // is known.
    void Handle(const DecoderEvent& event);
    // Writes the oldest picture kept, named with `callSign` (empty: none), and
    // returns the path written, or nothing and the reason in `error`; nothing
    // and no reason when no picture waits.
    std::optional<std::string> SaveNext(const std::string& callSign, std::string* error);

    // "Martin1-20261222-040512", "PD120-…": mode name without blanks, UTC date and
    // time, then "-DL1ABC" with a call sign, its '/' written as '_'.
    static std::string FileStem(const AirMode& mode, std::time_t utc, const std::string& callSign = {});
    // Writes `picture` as <dir>/<stem>.bmp, or <stem>-2.bmp, -3 … when taken.
    static std::optional<std::string> Save(
        const QImage& picture, const std::string& dir, const std::string& stem, std::string* error);

private:
    struct Finished {
        QImage picture;
        const AirMode* mode;
        std::time_t utc;
    };

    std::string dir_;
    Clock clock_;
    const AirMode* mode_ = nullptr;
    std::vector<ProtocolLine> lines_;
    std::deque<Finished> finished_;
};

}  // namespace kt9
