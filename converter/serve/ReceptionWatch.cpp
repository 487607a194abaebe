#include "serve/ReceptionWatch.h"

namespace kt9 {

void ReceptionWatch::Handle(const DecoderEvent& event, std::time_t now)
{
    switch (event.kind) {
    case DecoderEvent::PictureStart:
        picture_ = event.mode;
        lines_ = 0;
        mistuningHz_ = event.mistuningHz;
        return;
    case DecoderEvent::Line:
        lines_ = event.lineIndex + 1;
        return;
    case DecoderEvent::PictureEnd:
        picture_ = nullptr;
        last_ = event.mode;
        lastTime_ = now;
        return;
    case DecoderEvent::UnknownVis:
        return;
    }
}

}  // namespace kt9
