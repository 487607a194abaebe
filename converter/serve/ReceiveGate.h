// The box's receive output: FF 01 and FF 02 only gate what goes to the
// program, the demodulator runs regardless. Whole lines only, 0xFF once just
// before line 0 of a picture, samples as even bytes, 0x03 after each line.
#pragma once

#include "modem/Decoder.h"

#include <string>

namespace kt9 {

class ReceiveGate {
public:
    static constexpr char PictureStart = static_cast<char>(0xFF);
    static constexpr char LineEnd = 0x03;

    void Open();   // FF 01
    void Close();  // FF 02
    void Reset();  // idle, nothing in progress
    bool IsOpen() const { return open_; }

    void Handle(const DecoderEvent& event, std::string& toProgram);

private:
    bool open_ = false;
    bool pictureInProgress_ = false;
    bool startPending_ = false;  // 0xFF still to go before line 0
    bool skipLine_ = false;      // output opened inside a line: wait for the boundary
};

}  // namespace kt9
