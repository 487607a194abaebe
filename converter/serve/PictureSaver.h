// --save-dir: every picture the demodulator completes is written as a BMP at
// its mode's own size, named by its mode and the UTC time to the second. Files appear whole
// (written aside, then linked into place) and never replace another.
#pragma once

#include "modem/Decoder.h"

#include <QImage>

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kt9 {

class PictureSaver {
public:
    using Clock = std::function<std::time_t()>;

    explicit PictureSaver(std::string dir, Clock clock = [] { return std::time(nullptr); });

    // Collects the lines of a picture; at its end writes it and returns the
    // path written, or the reason it could not be in `error`.
    std::optional<std::string> Handle(const DecoderEvent& event, std::string* error);

    // "Martin1-20261222-040512", "PD120-…": mode name without blanks, UTC date and time.
    static std::string FileStem(const AirMode& mode, std::time_t utc);
    // Writes `picture` as <dir>/<stem>.bmp, or <stem>-2.bmp, -3 … when taken.
    static std::optional<std::string> Save(const QImage& picture, const std::string& dir,
                                           const std::string& stem, std::string* error);

private:
    std::string dir_;
    Clock clock_;
    const AirMode* mode_ = nullptr;
    std::vector<ProtocolLine> lines_;
};

}  // namespace kt9
