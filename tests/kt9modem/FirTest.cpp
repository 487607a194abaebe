// The receiver's filters against the sums they stand for, over blocks of every size
// around their groups of outputs, and the front end the same however the audio is cut.

#include "modem/Baseband.h"
#include "modem/Fir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace kt9 {
namespace {

using Complex = std::complex<float>;

std::vector<Complex> RandomTaps(std::size_t count, bool complexTaps, std::mt19937& random)
{
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<Complex> taps(count);
    for (Complex& t : taps)
        t = {u(random), complexTaps ? u(random) : 0.0f};
    return taps;
}

// taps[0] weighs the newest sample, the newest of output j being `newest + j * step`.
template <typename Sample>
Complex Direct(const std::vector<Complex>& taps, const std::vector<Sample>& x, std::size_t newest)
{
    std::complex<double> sum = 0;
    for (std::size_t k = 0; k < taps.size() && k <= newest; ++k)
        sum += std::complex<double>(taps[k]) * std::complex<double>(x[newest - k]);
    return Complex(sum);
}

TEST(FirTest, DecimatorKeepsEveryFactorthOutputOfTheFullFilter)
{
    std::mt19937 random(1);
    std::uniform_real_distribution<float> u(-1, 1);
    for (std::size_t factor : {1, 2, 4, 5}) {
        for (std::size_t tapCount : {1, 9, 41}) {
            const std::vector<Complex> taps = RandomTaps(tapCount, true, random);
            Decimator decimator(taps, factor);
            // Zeros before the input, as the filter starts.
            const std::size_t lead = decimator.Length() - 1;
            std::vector<float> x(lead + 200);
            for (std::size_t i = lead; i < x.size(); ++i)
                x[i] = u(random);
            for (std::size_t count : {1, 15, 16, 17, 31, 32, 33, 40}) {
                std::vector<Complex> out(count);
                decimator.Filter(x.data(), count, out.data());
                for (std::size_t j = 0; j < count; ++j)
                    ASSERT_LT(std::abs(out[j] - Direct(taps, x, lead + j * factor)), 1e-4)
                        << "factor " << factor << ", " << tapCount << " taps, output " << j << " of " << count;
            }
        }
    }
}

TEST(FirTest, ComplexFirGivesEachOutputOfItsBlock)
{
    std::mt19937 random(2);
    std::uniform_real_distribution<float> u(-1, 1);
    for (bool complexTaps : {false, true}) {
        for (std::size_t tapCount : {1, 23, 89}) {
            const std::vector<Complex> taps = RandomTaps(tapCount, complexTaps, random);
            ComplexFir fir(taps);
            const std::size_t lead = fir.Length() - 1;
            std::vector<Complex> x(lead + 200);
            for (std::size_t i = lead; i < x.size(); ++i)
                x[i] = {u(random), u(random)};
            for (std::size_t count : {1, 7, 8, 9, 15, 16, 17, 100}) {
                std::vector<Complex> out(count);
                fir.Filter(x.data(), count, out.data());
                for (std::size_t j = 0; j < count; ++j)
                    ASSERT_LT(std::abs(out[j] - Direct(taps, x, lead + j)), 1e-4)
                        << (complexTaps ? "complex" : "real") << " taps, " << tapCount << ", output " << j << " of "
                        << count;
            }
        }
    }
}

TEST(FirTest, BasebandIsTheSameHoweverTheAudioIsCut)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(-1, 1);
    for (double rate : {11025.0, 48000.0}) {
        std::vector<float> audio(static_cast<std::size_t>(rate / 2));
        for (float& s : audio)
            s = u(random);
        Baseband whole(rate), cut(rate);
        std::vector<Complex> wholeOut, wholePicture, cutOut, cutPicture;
        whole.Push(audio.data(), audio.size(), wholeOut, wholePicture);
        std::uniform_int_distribution<std::size_t> piece(0, 700);
        for (std::size_t at = 0; at < audio.size();) {
            const std::size_t count = std::min(piece(random), audio.size() - at);
            cut.Push(audio.data() + at, count, cutOut, cutPicture);
            at += count;
        }
        ASSERT_EQ(cutOut.size(), wholeOut.size()) << rate;
        EXPECT_EQ(cutOut, wholeOut) << rate;
        EXPECT_EQ(cutPicture, wholePicture) << rate;
        const auto decimation = static_cast<std::size_t>(std::lround(rate / whole.Rate()));
        EXPECT_EQ(wholeOut.size(), audio.size() / decimation) << rate;
    }
}

TEST(FirTest, MirrorTurnPlacesTheToneMirrorImage)
{
    // A steady tone's mirror lies in the picture band's stop band, yet what gets through
    // is measurable: it must be the mirror made from the tone's own phasor and turned by
    // MirrorTurn, weighed by the band there. A centre of the front end's filters read a
    // half sample off (their padded length) once turned it by a radian.
    for (double rate : {11025.0, 44100.0, 48000.0}) {
        for (double hz : {1500.0, 2300.0}) {
            Baseband front(rate);
            std::vector<float> tone(static_cast<std::size_t>(rate / 4));
            for (std::size_t n = 0; n < tone.size(); ++n)
                tone[n] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz / rate * static_cast<double>(n)));
            std::vector<Complex> out, picture;
            front.Push(tone.data(), tone.size(), out, picture);
            const std::vector<Complex>& taps = front.PictureTaps();
            const double mirror = -2 * std::numbers::pi * (hz + kCentreHz) / front.Rate();
            std::complex<double> band = 0;
            for (std::size_t k = 0; k < taps.size(); ++k)
                band += std::complex<double>(taps[k]) *
                    std::polar(1.0, -mirror * (static_cast<double>(k) - static_cast<double>(taps.size() / 2)));
            std::complex<double> found = 0;
            double power = 0;
            // Over a window, so that the tone itself, turning against its mirror, sums away.
            const std::size_t from = picture.size() / 4, length = picture.size() / 2;
            for (std::size_t i = 0; i < length; ++i) {
                const double w = 1 - std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
                const std::complex<double> z = picture[from + i];
                const std::complex<double> made = std::conj(z) * front.MirrorTurn(static_cast<double>(from + i));
                found += w * z * std::conj(made);
                power += w * std::norm(made);
            }
            const std::complex<double> ratio = found / power / band;
            EXPECT_NEAR(std::arg(ratio), 0, 0.05) << rate << " Hz, tone " << hz;
            EXPECT_NEAR(std::abs(ratio), 1, 0.25) << rate << " Hz, tone " << hz;
        }
    }
}

}  // namespace
}  // namespace kt9
