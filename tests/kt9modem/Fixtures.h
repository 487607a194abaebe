#pragma once
// Shared measures for the modem tests: PSNR and skew on the protocol grid.

#include "modem/AirModes.h"
#include "modem/Decoder.h"
#include "modem/ProtocolLine.h"

#include <QImage>
#include <vector>

namespace kt9::test {

// The rate most tests run at: the lowest a sound card offers, the quickest to decode.
constexpr double kTestRate = 11025;

// PSNR (dB) of decoded lines against the source picture read on the protocol grid.
// A missing or short line counts as all zero. Over the first `rows` rows.
double Psnr(
    const std::vector<ProtocolLine>& decoded, const QImage& source, const AirMode& mode, int rows = kLinesPerPicture);

// PSNR (dB) of two pictures of the same size over all three colours (0 when the
// sizes differ).
double PicturePsnr(const QImage& a, const QImage& b);

// The picture as the mode carries it at its own size (colour differences shared by
// row pairs), the measure for a round trip in a mode the program cannot select.
QImage Carried(const QImage& picture, const AirMode& mode);

// Horizontal shift (in samples, sub-sample) that best lays decoded line `row` over the
// source line; positive when the decoded picture lies to the right.
double Shift(const ProtocolLine& decoded, const QImage& source, int row, const AirMode& mode);

// The audio with a second of silence before and after it, as a recording has.
std::vector<float> WithSilence(const std::vector<float>& audio, double sampleRate);

// Adds white noise at `snrDb` measured in 3 kHz (the noise follows the signal's level).
void AddNoise(std::vector<float>& audio, double snrDb, double sampleRate, unsigned seed);

// `seconds` of Gaussian noise of standard deviation `sigma`, with no signal at all.
std::vector<float> GaussianNoise(double seconds, double sampleRate, float sigma, unsigned seed);

// Feeds the audio in chunks of `chunk` samples, then ends the input; all events.
std::vector<DecoderEvent> Events(Decoder& decoder, const std::vector<float>& audio, std::size_t chunk);

// The lines of the first picture among the events.
std::vector<ProtocolLine> Lines(const std::vector<DecoderEvent>& events);

}  // namespace kt9::test
