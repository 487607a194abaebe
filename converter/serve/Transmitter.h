// The box's transmit side: turns the program's lines into air audio as the
// audio is taken, asks for lines so that two always wait, and says when the
// last line has finished playing. An FSK ID follows the last line on air as
// part of the transmission: the program hears the end of the picture, the
// transmission ends with the ID.
#pragma once

#include "modem/Encoder.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace kt9 {

class Transmitter {
public:
    static constexpr int PictureLines = 256;
    static constexpr std::uint8_t LineRequest = 0x01;
    static constexpr std::uint8_t Finished = 0xFF;

    explicit Transmitter(double sampleRate);

    // FF 0D: the VIS header goes on air at once; `fskId`, when given, after the
    // last line.
    void Start(const AirMode& mode, std::string fskId = {});
    // FF 04: the audio stops at once; later line bytes are discarded.
    void Stop();
    bool Active() const { return encoder_.has_value(); }
    // The program has had its 0xFF; only the FSK ID is still on air.
    bool PictureFinished() const { return Active() && finishedSent_; }
    const AirMode* Mode() const { return mode_; }
    // The FSK ID of the last transmission (empty: none).
    const std::string& FskId() const { return fskId_; }

    // A data byte from the program: even bytes are samples, an odd byte ends
    // the line. A line without samples (the 0x01 of FF 0D 01) is no line.
    void LineByte(std::uint8_t byte);

    // Appends up to `count` samples of air audio to `out`; line requests go
    // to `toProgram`. Returns fewer once all lines are out.
    std::size_t Pull(std::size_t count, std::vector<float>& out, std::string& toProgram);

    // The sink has played `played` of the samples pulled so far. Once the
    // last line has finished playing, 0xFF goes to `toProgram`; once the ID
    // has too and `after` samples more, the transmission ends and true is
    // returned.
    bool Played(std::uint64_t played, std::string& toProgram, std::uint64_t after = 0);

    bool AllPulled() const { return Active() && linesAired_ == PictureLines && audioPos_ == audio_.size(); }
    double SampleRate() const { return sampleRate_; }
    std::uint64_t PulledSamples() const { return pulled_; }
    int LinesAired() const { return linesAired_; }
    int LinesRepeated() const { return linesRepeated_; }
    // The lines aired by the last transmission, in order.
    const std::vector<ProtocolLine>& AiredLines() const { return aired_; }

private:
    void StartNextLine(std::string& toProgram);

    double sampleRate_;
    const AirMode* mode_ = nullptr;
    std::optional<Encoder> encoder_;
    std::vector<float> audio_;  // encoded, not yet pulled
    std::size_t audioPos_ = 0;
    std::vector<std::uint8_t> incoming_;
    std::deque<ProtocolLine> waiting_;
    int requestsOutstanding_ = 0;
    int linesAired_ = 0;
    int linesRepeated_ = 0;
    std::uint64_t pulled_ = 0;
    std::vector<ProtocolLine> aired_;
    std::string fskId_;
    std::optional<std::uint64_t> pictureEnd_;  // samples pulled once the last line is out
    bool finishedSent_ = false;
};

}  // namespace kt9
