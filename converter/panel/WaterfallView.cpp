#include "panel/WaterfallView.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kt9 {

namespace {

// The colours span this range of dB of full scale.
constexpr float DarkDb = -90;
constexpr float BrightDb = -10;
constexpr int PixelsPerBin = 2;

struct Mark {
    double hz;
    const char* label;
};
constexpr std::array<Mark, 3> Marks{{{1200, "1200"}, {1500, "1500"}, {2300, "2300"}}};

// Black through blue, cyan and yellow to white.
QRgb WaterfallColour(float db)
{
    static const std::array<QRgb, 256> table = [] {
        std::array<QRgb, 256> t{};
        const std::array<QColor, 5> stops{
            QColor(0, 0, 0), QColor(0, 0, 160), QColor(0, 190, 220), QColor(250, 230, 0), QColor(255, 255, 255)};
        for (int i = 0; i < 256; ++i) {
            const double at = i / 255.0 * (stops.size() - 1);
            const auto k = std::min(static_cast<std::size_t>(at), stops.size() - 2);
            const double f = at - static_cast<double>(k);
            auto mix = [&](int a, int b) { return static_cast<int>(a + (b - a) * f); };
            t[static_cast<std::size_t>(i)] = qRgb(mix(stops[k].red(), stops[k + 1].red()),
                mix(stops[k].green(), stops[k + 1].green()), mix(stops[k].blue(), stops[k + 1].blue()));
        }
        return t;
    }();
    const float share = std::clamp((db - DarkDb) / (BrightDb - DarkDb), 0.0f, 1.0f);
    return table[static_cast<std::size_t>(share * 255)];
}

}  // namespace

WaterfallView::WaterfallView(const PanelModel& model, QWidget* parent)
    : QWidget(parent), model_(model), image_(kPanelBins * PixelsPerBin, Rows, QImage::Format_RGB32)
{
    image_.fill(WaterfallColour(kPanelFloorDb));
    setFixedSize(kPanelBins * PixelsPerBin, Rows + ScaleHeight());
    // Opaque, so that moving the rows down is a copy in the window system
    // and only the new rows are drawn and sent.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int WaterfallView::ScaleHeight() const { return fontMetrics().height() + 4; }

void WaterfallView::Refresh()
{
    const auto fresh =
        static_cast<int>(std::min<std::uint64_t>({model_.FramesTaken() - framesShown_, Rows, model_.Rows().size()}));
    framesShown_ = model_.FramesTaken();
    if (fresh == 0)
        return;
    const auto stride = static_cast<std::size_t>(image_.bytesPerLine());
    std::memmove(image_.scanLine(fresh), image_.constScanLine(0), stride * static_cast<std::size_t>(Rows - fresh));
    for (int y = 0; y < fresh; ++y) {
        const PanelRow& row = model_.Rows()[static_cast<std::size_t>(y)];
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
        // Drawn at its size: a scaled image would cost more than all else.
        for (int bin = 0; bin < kPanelBins; ++bin)
            std::fill_n(line + bin * PixelsPerBin, PixelsPerBin, WaterfallColour(row[static_cast<std::size_t>(bin)]));
    }
    scroll(0, fresh, QRect(0, ScaleHeight(), width(), Rows));
}

void WaterfallView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int top = ScaleHeight();
    p.fillRect(QRect(0, 0, width(), top), palette().window());
    p.drawImage(0, top, image_);
    for (const Mark& mark : Marks) {
        const int x =
            static_cast<int>(std::lround((mark.hz - kPanelLowHz) / kPanelBinHz * PixelsPerBin)) + PixelsPerBin / 2;
        // Solid: the rows move down under it, and a dash would not line up.
        p.setPen(QPen(QColor(255, 80, 80, 160), 1));
        p.drawLine(x, top, x, height());
        p.setPen(palette().windowText().color());
        const int w = fontMetrics().horizontalAdvance(mark.label);
        p.drawText(QRect(x - w / 2, 0, w, top), Qt::AlignCenter, mark.label);
    }
}

}  // namespace kt9
