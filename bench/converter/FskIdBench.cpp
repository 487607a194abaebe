// How well the FSK ID reads: the share of IDs read right after the end of a picture
// at several signal-to-noise ratios (white noise in 3 kHz, following the signal's
// level as the modem's other figures), and the IDs found where there is none: in an
// hour of noise and in the pictures of every mode sent without one.
//   ./build/bench/converter/bench_fskid [call signs per ratio, default 50] [hours of noise, default 1]

#include "modem/Encoder.h"
#include "modem/FskId.h"
#include "modem/Noise.h"
#include "modem/TestPicture.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace kt9 {
namespace {

// Three measurements of the FSK ID reader, run in turn by main on audio made in memory at one
// sample rate: IDs behind the end of a picture, whole pictures without an ID, and plain noise. The
// first two gather a case's audio in one vector and pass it to Read, which returns the call signs
// heard; the noise goes second by second into a single reader. The seeds are fixed, so a run with
// the same arguments meets the same signals. The figures are only printed: the exit status does
// not depend on them.
constexpr double kRate = 11025;

// Call signs as they come: a prefix, a digit, a suffix, now and then a portable mark.
std::string RandomCallSign(std::mt19937& random)
{
    // The distribution includes both its ends, so size() - 1 keeps the index inside the string.
    const auto pick = [&](const char* set) {
        const std::string s(set);
        return s[std::uniform_int_distribution<std::size_t>(0, s.size() - 1)(random)];
    };
    const auto count = [&](int least, int most) { return std::uniform_int_distribution<int>(least, most)(random); };
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char* digits = "0123456789";
    std::string call;
    // One call in ten gets a letter, a digit and a slash in front, such as "K7/".
    if (count(0, 9) == 0)
        call += std::string(1, pick(letters)) + pick(digits) + "/";
    for (int i = count(1, 2); i > 0; --i)
        call += pick(letters);
    call += pick(digits);
    for (int i = count(1, 3); i > 0; --i)
        call += pick(letters);
    // A single draw decides both marks, so a call never carries two: 0 gives "/P", 1 gives "/MM",
    // the other eight in ten none.
    const int mark = count(0, 9);
    if (mark == 0)
        call += "/P";
    if (mark == 1)
        call += "/MM";
    return call;
}

// Polls until the reader has nothing left after each block, and again after Finish, so that an ID
// given out only at the end of the audio still counts.
std::vector<std::string> Read(const std::vector<float>& audio)
{
    FskIdReader reader(kRate);
    std::vector<std::string> heard;
    constexpr std::size_t kBlock = 4096;
    for (std::size_t i = 0; i < audio.size(); i += kBlock) {
        reader.Push(audio.data() + i, std::min(kBlock, audio.size() - i));
        while (auto id = reader.Poll())
            heard.push_back(id->callSign);
    }
    reader.Finish();
    while (auto id = reader.Poll())
        heard.push_back(id->callSign);
    return heard;
}

// The last lines of a Martin 1 picture, the ID, two seconds of air after it.
std::vector<float> PictureEndAndId(const std::string& callSign, std::uint32_t seed, const double* snrDb)
{
    // Sending only the rows from 248 on keeps each case short, while the ID still follows real
    // picture lines.
    const AirMode& mode = *FindAirMode("m1");
    const QImage picture = TestPicture();
    Encoder encoder(mode, kRate);
    std::vector<float> audio;
    encoder.Vis(audio);
    for (int row = 248; row < kLinesPerPicture; ++row)
        encoder.Line(PictureRowToProtocolLine(picture, row, mode), audio);
    encoder.FskId(callSign, audio);
    // The 22050 zero samples go in before the noise is added, so the noise covers the air after
    // the ID as well. A null snrDb leaves everything clean.
    audio.resize(audio.size() + static_cast<std::size_t>(2 * kRate), 0.0f);
    if (snrDb)
        WhiteNoise(*snrDb, kRate, seed).Add(audio.data(), audio.size());
    return audio;
}

void ReadRates(int callSigns)
{
    std::printf("IDs read right after a picture, %d call signs per ratio:\n", callSigns);
    std::printf("%10s %10s %10s %10s\n", "SNR (dB)", "right", "none", "wrong");
    const double ratios[] = {10, 5, 0, -5, -10};
    // Pass -1 is the clean one, with no ratio behind it. The cast to int matters: compared with an
    // unsigned size, -1 would become a huge number and the loop would not run at all.
    for (int r = -1; r < static_cast<int>(std::size(ratios)); ++r) {
        const double* snr = r < 0 ? nullptr : &ratios[r];
        // Seeding anew for each ratio gives every row of the table the same call signs, and the
        // noise seed i + 1 repeats too, so the rows differ only in the ratio.
        std::mt19937 random(42);
        int right = 0, none = 0, wrong = 0;
        for (int i = 0; i < callSigns; ++i) {
            const std::string call = RandomCallSign(random);
            const std::vector<std::string> heard = Read(PictureEndAndId(call, static_cast<std::uint32_t>(i + 1), snr));
            // Right means exactly one ID, equal to the one sent; the right ID together with a
            // second one counts as wrong.
            if (heard == std::vector<std::string>{call})
                ++right;
            else if (heard.empty())
                ++none;
            else
                ++wrong;
        }
        const std::string label = snr ? std::to_string(static_cast<int>(*snr)) : "clean";
        std::printf("%10s %9.0f%% %9.0f%% %9.0f%%\n", label.c_str(), 100.0 * right / callSigns,
            100.0 * none / callSigns, 100.0 * wrong / callSigns);
    }
}

void NoiseHours(double hours)
{
    FskIdReader reader(kRate);
    std::mt19937 random(7);
    std::normal_distribution<float> gauss(0.0f, 0.25f);
    // One second of samples, so the loop below runs once per second of noise: 3600 times for one
    // hour.
    std::vector<float> block(static_cast<std::size_t>(kRate));
    const auto seconds = static_cast<long>(hours * 3600);
    int found = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (long s = 0; s < seconds; ++s) {
        for (float& x : block)
            x = gauss(random);
        reader.Push(block.data(), block.size());
        while (auto id = reader.Poll()) {
            ++found;
            std::printf("  false ID \"%s\" at %.1f s\n", id->callSign.c_str(), static_cast<double>(id->start) / kRate);
        }
    }
    reader.Finish();
    while (reader.Poll())
        ++found;
    // The time covers making the noise as well as reading it.
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    std::printf("IDs found in %.1f hours of white noise: %d (read at %.0f times real time)\n", hours, found,
        static_cast<double>(seconds) / took);
}

void PicturesWithoutId()
{
    // Nothing here carries an ID, so whatever Read returns is a false one. The five seconds of
    // silence are added before the noise, as the air after the picture.
    int found = 0;
    for (const double snr : {100.0, 10.0, 0.0}) {
        for (const AirMode& mode : AirModes()) {
            std::vector<float> audio = EncodePicture(TestPicture(), mode, kRate);
            audio.resize(audio.size() + static_cast<std::size_t>(5 * kRate), 0.0f);
            WhiteNoise(snr, kRate, 3).Add(audio.data(), audio.size());
            found += static_cast<int>(Read(audio).size());
        }
    }
    std::printf("IDs found in the pictures of all eight modes sent without one (clean, 10 and 0 dB): %d\n", found);
}

}  // namespace
}  // namespace kt9

int main(int argc, char** argv)
{
    const int callSigns = argc > 1 ? std::atoi(argv[1]) : 50;
    const double hours = argc > 2 ? std::atof(argv[2]) : 1.0;
    kt9::ReadRates(callSigns);
    kt9::PicturesWithoutId();
    kt9::NoiseHours(hours);
    return 0;
}
