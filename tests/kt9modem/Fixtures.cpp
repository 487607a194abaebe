/*
 * Prepares audio for the modem tests and measures what a decoder makes of it. Audio is padded with
 * silence or mixed with seeded noise, Events runs it through a decoder, and Lines sorts the
 * resulting events into one entry per picture row. Psnr and Shift then compare such rows with the
 * source, read anew through PictureRowToProtocolLine so that both sides lie on the same grid.
 * Nothing is kept between calls.
 */
#include "Fixtures.h"

#include "modem/AirLines.h"
#include "modem/Noise.h"

#include <cmath>
#include <limits>
#include <random>

namespace kt9::test {

double Psnr(const std::vector<ProtocolLine>& decoded, const QImage& source, const AirMode& mode, int rows)
{
    double squared = 0;
    double count = 0;
    for (int row = 0; row < rows; ++row) {
        const ProtocolLine ref = PictureRowToProtocolLine(source, row, mode);
        // A line of any other length, longer ones too, cannot be matched sample by sample, so all
        // of it is scored as zeros.
        const bool have = row < static_cast<int>(decoded.size()) && decoded[row].size() == ref.size();
        for (std::size_t i = 0; i < ref.size(); ++i) {
            const double d = (have ? decoded[row][i] : 0) - ref[i];
            squared += d * d;
            count += 1;
        }
    }
    // The floor of 1e-9 keeps a perfect match finite, at about 138 dB, instead of dividing by
    // zero.
    return 10 * std::log10(255.0 * 255.0 / std::max(squared / count, 1e-9));
}

double PicturePsnr(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 0;
    double squared = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)})
                squared += d * d;
        }
    const double mse = squared / (3.0 * a.width() * a.height());
    return 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-9));
}

QImage Carried(const QImage& picture, const AirMode& mode)
{
    return LinesToPicture(PictureToLines(picture, mode), mode);
}

double Shift(const ProtocolLine& decoded, const QImage& source, int row, const AirMode& mode)
{
    const ProtocolLine ref = PictureRowToProtocolLine(source, row, mode);
    const int n = mode.samplesPerColour;
    double best = 0, bestError = std::numeric_limits<double>::max();
    // The end lies a little past 4 because the summed steps of 0.05 carry rounding error that
    // could drop the last shift.
    for (double s = -4; s <= 4.0001; s += 0.05) {
        double error = 0;
        for (int plane = 0; plane < 3; ++plane) {
            // Eight samples are left out at each end so that shifts of up to 4 stay within the
            // plane: k + 1 reaches n - 4 at most.
            for (int i = 8; i < n - 8; ++i) {
                // With s = 1.25 and i = 10, x is 8.75, so r is a quarter of sample 8 and three
                // quarters of sample 9.
                const double x = i - s;
                const int k = static_cast<int>(std::floor(x));
                const double f = x - k;
                const double r = ref[plane * n + k] * (1 - f) + ref[plane * n + k + 1] * f;
                const double d = decoded[plane * n + i] - r;
                error += d * d;
            }
        }
        if (error < bestError)
            bestError = error, best = s;
    }
    return best;
}

std::vector<float> WithSilence(const std::vector<float>& audio, double sampleRate)
{
    const auto pad = static_cast<std::size_t>(sampleRate);
    std::vector<float> out(pad, 0.0f);
    out.insert(out.end(), audio.begin(), audio.end());
    out.resize(out.size() + pad, 0.0f);
    return out;
}

void AddNoise(std::vector<float>& audio, double snrDb, double sampleRate, unsigned seed)
{
    WhiteNoise noise(snrDb, sampleRate, seed);
    noise.Add(audio.data(), audio.size());
}

std::vector<float> GaussianNoise(double seconds, double sampleRate, float sigma, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> gauss(0.0f, sigma);
    std::vector<float> noise(static_cast<std::size_t>(seconds * sampleRate));
    for (float& s : noise)
        s = gauss(random);
    return noise;
}

std::vector<DecoderEvent> Events(Decoder& decoder, const std::vector<float>& audio, std::size_t chunk)
{
    std::vector<DecoderEvent> events;
    // The chunk must be above 0, or the loop never advances.
    for (std::size_t i = 0; i < audio.size(); i += chunk) {
        decoder.Push(audio.data() + i, std::min(chunk, audio.size() - i));
        while (auto e = decoder.Poll())
            events.push_back(std::move(*e));
    }
    decoder.Finish();
    while (auto e = decoder.Poll())
        events.push_back(std::move(*e));
    return events;
}

std::vector<ProtocolLine> Lines(const std::vector<DecoderEvent>& events)
{
    std::vector<ProtocolLine> lines(kLinesPerPicture);
    for (const DecoderEvent& e : events) {
        // Stopping here keeps a second picture from overwriting the first; rows that never came
        // stay empty, which Psnr scores as zeros.
        if (e.kind == DecoderEvent::PictureEnd)
            break;
        if (e.kind == DecoderEvent::Line)
            lines[e.lineIndex] = e.samples;
    }
    return lines;
}

}  // namespace kt9::test
