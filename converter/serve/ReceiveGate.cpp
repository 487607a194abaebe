#include "serve/ReceiveGate.h"

namespace kt9 {

void ReceiveGate::Open()
{
    if (open_)
        return;
    open_ = true;
    if (pictureInProgress_) {
        startPending_ = false;
        skipLine_ = true;
    }
}

void ReceiveGate::Close()
{
    open_ = false;
    startPending_ = false;
}

void ReceiveGate::Reset() { *this = ReceiveGate{}; }

void ReceiveGate::Handle(const DecoderEvent& event, std::string& toProgram)
{
    switch (event.kind) {
    case DecoderEvent::PictureStart:
        pictureInProgress_ = true;
        startPending_ = open_;
        skipLine_ = false;
        return;
    case DecoderEvent::PictureEnd:
        pictureInProgress_ = false;
        startPending_ = false;
        skipLine_ = false;
        return;
    case DecoderEvent::UnknownVis:
        return;
    case DecoderEvent::Line:
        break;
    }
    if (skipLine_) {
        skipLine_ = false;
        return;
    }
    if (!open_)
        return;
    std::string line;
    line.reserve(event.samples.size() + 2);
    if (startPending_)
        line.push_back(PictureStart);
    startPending_ = false;
    for (const std::uint8_t v : event.samples)
        line.push_back(static_cast<char>(v & 0xFE));
    line.push_back(LineEnd);
    toProgram += line;
}

}  // namespace kt9
