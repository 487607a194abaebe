#include "serve/Handover.h"

#include "modem/PictureFit.h"

namespace kt9 {

void Handover::Handle(const DecoderEvent& event, const AirMode& programMode, std::vector<DecoderEvent>& out)
{
    const bool foreign = event.mode && !event.mode->programMode;
    if (!foreign) {
        out.push_back(event);
        return;
    }
    switch (event.kind) {
    case DecoderEvent::PictureStart:
        picture_.emplace(Picture{event.mode, &programMode, RowAssembler(*event.mode),
            QImage(kPictureWidth, kPictureHeight, QImage::Format_RGB32), 0, event.mistuningHz});
        picture_->fitted.fill(Qt::black);
        out.push_back({DecoderEvent::PictureStart, &programMode, event.viaVis, event.mistuningHz, 0, {}});
        SendReadyLines(out);  // the top bar needs nothing
        return;
    case DecoderEvent::Line:
        if (!picture_ || picture_->source != event.mode)
            return;
        picture_->rows.Add(event.lineIndex, event.samples);
        SendReadyLines(out);
        return;
    case DecoderEvent::PictureEnd:
        if (!picture_ || picture_->source != event.mode)
            return;
        out.push_back({DecoderEvent::PictureEnd, picture_->target, false, picture_->mistuningHz, picture_->sent, {}});
        picture_.reset();
        return;
    case DecoderEvent::UnknownVis:
        out.push_back(event);
        return;
    }
}

void Handover::SendReadyLines(std::vector<DecoderEvent>& out)
{
    Picture& p = *picture_;
    const QSize box(kPictureWidth, kPictureHeight);
    const QSize size = PictureSize(*p.source);
    while (p.sent < kPictureHeight && SourceRowsFor(size, box, p.sent) <= p.rows.RowsDone()) {
        FitRow(p.rows.Picture(), box, p.sent, reinterpret_cast<QRgb*>(p.fitted.scanLine(p.sent)));
        ProtocolLine line = PictureRowToProtocolLine(p.fitted, p.sent, *p.target);
        for (std::uint8_t& v : line)
            v &= 0xFE;
        out.push_back({DecoderEvent::Line, p.target, false, p.mistuningHz, p.sent, std::move(line)});
        ++p.sent;
    }
}

}  // namespace kt9
