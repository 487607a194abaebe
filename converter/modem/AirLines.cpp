/*
 * Turns a picture into the sample lines of a mode and builds a picture from such lines again. A
 * line holds its planes one after another, each samplesPerColour bytes long. Both directions test
 * for RGB, paired rows and alternating lines in the same order and treat the rest as one full row
 * per line, so a change to one side's plane order needs the same change on the other. RowAssembler
 * keeps state between calls: an alternating pair is drawn only when its odd line arrives, so its
 * even line must be added first.
 */
#include "modem/AirLines.h"

#include "modem/YuvColour.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

constexpr int kY = 0, kRy = 1, kBy = 2, kY2 = 3;

// Rounds, then limits: 254.6 gives 255, 260 gives 255 and -3 gives 0. The bounds are long because
// lround returns long and clamp needs a single type.
std::uint8_t Byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

bool PairsRows(const AirMode& mode) { return mode.planes == 4; }        // PD
bool Alternates(const AirMode& mode) { return mode.oddStepCount > 0; }  // Robot 36

// Row `row` as Y, R-Y and B-Y; `pair`: the colour differences averaged with row + 1.
void YuvRow(const QImage& picture, int row, bool pair, std::uint8_t* y, std::uint8_t* ry, std::uint8_t* by)
{
    const auto* a = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
    // The last row has no row below it and is paired with itself, which keeps the read inside the
    // image.
    const auto* b = reinterpret_cast<const QRgb*>(picture.constScanLine(std::min(row + 1, picture.height() - 1)));
    for (int x = 0; x < picture.width(); ++x) {
        const Yuv p = RgbToYuv(a[x]);
        const Yuv q = pair ? RgbToYuv(b[x]) : p;
        if (y)
            y[x] = Byte(p.y);
        // Without pairing q equals p, so the average is the row's own value.
        if (ry)
            ry[x] = Byte((p.ry + q.ry) / 2);
        if (by)
            by[x] = Byte((p.by + q.by) / 2);
    }
}

}  // namespace

QSize PictureSize(const AirMode& mode) { return {mode.width, mode.height}; }

std::vector<ProtocolLine> PictureToLines(const QImage& picture, const AirMode& mode)
{
    const QSize size = PictureSize(mode);
    // The conversion comes last so that the rows are 32-bit pixels whatever the input was; YuvRow
    // casts them to QRgb.
    const QImage frame =
        (picture.size() == size ? picture : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            .convertToFormat(QImage::Format_RGB32);
    std::vector<ProtocolLine> lines;
    lines.reserve(static_cast<std::size_t>(mode.lines));
    const int n = mode.samplesPerColour;
    for (int line = 0; line < mode.lines; ++line) {
        if (mode.colour == ColourModel::Rgb) {
            lines.push_back(PictureRowToProtocolLine(frame, line, mode));
            continue;
        }
        // In an alternating line the colour difference that is not carried keeps this middle value
        // of 128.
        ProtocolLine out(static_cast<std::size_t>(DecodedLineBytes(mode)), 128);
        // YuvRow writes one sample per pixel, so a luminance mode needs samplesPerColour equal to
        // its width. A three-plane line has no room for a fourth plane, hence the null.
        std::uint8_t* plane[4] = {
            out.data(), out.data() + n, out.data() + 2 * n, PairsRows(mode) ? out.data() + 3 * n : nullptr};
        if (PairsRows(mode)) {
            YuvRow(frame, 2 * line, true, plane[kY], plane[kRy], plane[kBy]);
            YuvRow(frame, 2 * line + 1, false, plane[kY2], nullptr, nullptr);
        } else if (Alternates(mode)) {
            const int first = line - line % 2;  // the pair's even row
            YuvRow(frame, line, false, plane[kY], nullptr, nullptr);
            YuvRow(frame, first, true, nullptr, line % 2 ? nullptr : plane[kRy], line % 2 ? plane[kBy] : nullptr);
        } else {
            YuvRow(frame, line, false, plane[kY], plane[kRy], plane[kBy]);
        }
        lines.push_back(std::move(out));
    }
    return lines;
}

// Only a reference to the mode is kept, so the mode must outlive the assembler.
RowAssembler::RowAssembler(const AirMode& mode) : mode_(mode), picture_(PictureSize(mode), QImage::Format_RGB32)
{
    picture_.fill(Qt::black);
}

void RowAssembler::DrawYuvRow(int row, const std::uint8_t* y, const std::uint8_t* ry, const std::uint8_t* by)
{
    auto* out = reinterpret_cast<QRgb*>(picture_.scanLine(row));
    for (int x = 0; x < mode_.width; ++x)
        out[x] = YuvToRgb({double(y[x]), double(ry[x]), double(by[x])});
}

int RowAssembler::Add(int line, const ProtocolLine& samples)
{
    // A line out of range or of the wrong length changes neither the picture nor the count.
    if (line < 0 || line >= mode_.lines || static_cast<int>(samples.size()) != DecodedLineBytes(mode_))
        return rowsDone_;
    const int n = mode_.samplesPerColour;
    const std::uint8_t* s = samples.data();
    int done = line + 1;
    if (mode_.colour == ColourModel::Rgb) {
        DrawProtocolLine(picture_, line, samples, mode_);
    } else if (PairsRows(mode_)) {
        DrawYuvRow(2 * line, s + kY * n, s + kRy * n, s + kBy * n);
        DrawYuvRow(2 * line + 1, s + kY2 * n, s + kRy * n, s + kBy * n);
        done = 2 * line + 2;
    } else if (Alternates(mode_)) {
        if (line % 2 == 0) {
            evenLine_ = samples;
            done = line;
        } else if (evenLine_.size() == samples.size()) {
            const std::uint8_t* even = evenLine_.data();
            // Both rows of the pair take R-Y from the stored even line and B-Y from the odd one;
            // only the luminance is their own.
            DrawYuvRow(line - 1, even + kY * n, even + kRy * n, s + kBy * n);
            DrawYuvRow(line, s + kY * n, even + kRy * n, s + kBy * n);
        }
    } else {
        DrawYuvRow(line, s + kY * n, s + kRy * n, s + kBy * n);
    }
    // A repeated or late line cannot lower the count.
    rowsDone_ = std::max(rowsDone_, done);
    return rowsDone_;
}

QImage LinesToPicture(const std::vector<ProtocolLine>& lines, const AirMode& mode)
{
    RowAssembler assembler(mode);
    // The index is the line number, so a rejected entry does not shift the lines after it.
    for (std::size_t i = 0; i < lines.size(); ++i)
        assembler.Add(static_cast<int>(i), lines[i]);
    return assembler.Picture();
}

}  // namespace kt9
