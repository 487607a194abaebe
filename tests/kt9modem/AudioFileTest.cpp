/*
 * Round trips through temporary files pin down what the WAV writer and the audio reader promise:
 * samples and rate come back, a stereo file yields the channel that carries the signal, and files
 * that cannot be used give an error naming the cause. Sine waves serve as known input. Where the
 * 16-bit writer cannot produce the wanted file, libsndfile is called directly. The last test
 * measures the level of the noise generator that the stereo test also uses.
 */
#include "modem/Encoder.h"
#include "modem/Noise.h"
#include "modem/Wav.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>

namespace kt9 {
namespace {

// The folder goes when the QTemporaryDir is destroyed, so it has to outlive every use of the
// returned path.
std::string PathIn(const QTemporaryDir& dir, const char* name) { return dir.filePath(name).toStdString(); }

std::vector<float> Sine(double hz, double rate, std::size_t n, float level)
{
    std::vector<float> x(n);
    // The phase is worked out afresh in double from the index, so no rounding error builds up over
    // long signals.
    for (std::size_t i = 0; i < n; ++i)
        x[i] = level * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return x;
}

TEST(AudioFile, Wav16RoundTrip)
{
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "a.wav");
    const auto x = Sine(1900, 44100, 44100, 0.5f);
    std::string error;
    ASSERT_TRUE(WriteWav16(path, x, 44100, &error)) << error;
    const auto back = ReadAudioFile(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->sampleRate, 44100);
    ASSERT_EQ(back->samples.size(), x.size());
    // One step of a 16-bit sample is 1/32768, so the round trip may cost a single step and no
    // more.
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(back->samples[i], x[i], 1.0 / 32768) << i;
}

TEST(AudioFile, StereoTakesTheChannelWithTheSignal)
{
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "stereo.wav");
    const auto signal = Sine(1700, 22050, 22050, 0.3f);
    std::vector<float> hiss(signal.size(), 0.0f);
    WhiteNoise(-20, 22050, 9).Add(hiss.data(), hiss.size());  // loud noise alone on the left
    // Clamping bounds the noise to ±0.9, and the 0.2 added below shifts it to between -0.7 and
    // 1.1. The left channel is then far louder than the 0.3 sine, so choosing by loudness would
    // pick the wrong one.
    for (float& h : hiss)
        h = std::clamp(h, -0.9f, 0.9f);
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> frames;
    for (std::size_t i = 0; i < signal.size(); ++i)
        frames.push_back(hiss[i] + 0.2f), frames.push_back(signal[i]);
    // The count is in frames, not floats: 22050 frames here stand for 44100 interleaved values,
    // left first.
    sf_writef_float(f, frames.data(), static_cast<sf_count_t>(signal.size()));
    sf_close(f);
    std::string error;
    const auto back = ReadAudioFile(path, &error);
    ASSERT_TRUE(back) << error;
    ASSERT_EQ(back->samples.size(), signal.size());
    // The tight tolerance rules out a mix of both channels. Every 97th sample is enough to show
    // that.
    for (std::size_t i = 0; i < signal.size(); i += 97)
        ASSERT_NEAR(back->samples[i], signal[i], 1e-6);
}

TEST(AudioFile, UnreadableFilesGiveAnError)
{
    QTemporaryDir dir;
    const std::string text = PathIn(dir, "notes.wav"), empty = PathIn(dir, "empty.wav");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // it is read.
    std::ofstream(text) << "this is no audio";
    std::string error;
    // A WAV without samples can be written, yet reading it back counts as a failure.
    ASSERT_TRUE(WriteWav16(empty, {}, 11025, &error));
    for (const std::string& path : {text, empty, PathIn(dir, "missing.wav")}) {
        error.clear();
        EXPECT_FALSE(ReadAudioFile(path, &error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    EXPECT_FALSE(WriteWav16(PathIn(dir, "no/such/dir/x.wav"), {0.1f}, 11025, &error));
}

// Writes a float WAV as it stands, garbage included.
void WriteFloatWav(const std::string& path, const std::vector<float>& samples, int rate)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_NE(f, nullptr);
    // Clipping is turned off so that values beyond ±1 reach the file unchanged.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
}

TEST(AudioFile, GarbageSamplesReadAsFiniteFullScale)
{
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "garbage.wav");
    const float inf = std::numeric_limits<float>::infinity();
    WriteFloatWav(path, {0.25f, std::nanf(""), inf, -inf, 7.0f, -3.0f}, 11025);
    std::string error;
    const auto back = ReadAudioFile(path, &error);
    ASSERT_TRUE(back) << error;
    // NaN and both infinities become 0, while finite values are clamped: 7 to 1 and -3 to -1.
    EXPECT_EQ(back->samples, (std::vector<float>{0.25f, 0.0f, 0.0f, 0.0f, 1.0f, -1.0f}));  // garbage is silence
}

TEST(AudioFile, RatesNoSoundCardRecordsAreRefused)
{
    QTemporaryDir dir;
    for (int rate : {4000, 1000000}) {
        const std::string path = PathIn(dir, "odd-rate.wav");
        WriteFloatWav(path, Sine(1900, rate, 1000, 0.5f), rate);
        std::string error;
        EXPECT_FALSE(ReadAudioFile(path, &error)) << rate;
        // The message has to quote the refused rate in digits.
        EXPECT_NE(error.find(std::to_string(rate)), std::string::npos) << error;
    }
}

TEST(AudioFile, WriteLeavesNoHalfFileBehind)
{
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "b.wav");
    std::string error;
    ASSERT_TRUE(WriteWav16(path, Sine(1000, 8000, 800, 0.1f), 8000, &error));
    // Hidden files are listed too, so a leftover temporary with a dot name would make the count 2.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(WhiteNoise, LevelFollowsTheRatioIn3kHz)
{
    for (double rate : {11025.0, 48000.0}) {
        for (double snr : {0.0, 10.0}) {
            // Four seconds give at least 44100 samples, enough for the measured noise power to
            // settle within 0.1 dB.
            const auto clean = Sine(1900, rate, static_cast<std::size_t>(rate * 4), 0.5f);
            auto noisy = clean;
            WhiteNoise(snr, rate, 5).Add(noisy.data(), noisy.size());
            double noise = 0;
            for (std::size_t i = 0; i < clean.size(); ++i)
                noise += double(noisy[i] - clean[i]) * (noisy[i] - clean[i]);
            noise /= static_cast<double>(clean.size());
            // White noise spreads evenly up to half the rate, so 3 kHz holds 3000/5512.5, about 54
            // %, of it at 11025 Hz but only 12.5 % at 48000 Hz.
            const double inBand = noise * 3000 / (rate / 2);
            // A sine of amplitude 0.5 has the power 0.125, so at 10 dB the noise within 3 kHz
            // should be 0.0125.
            const double measured = 10 * std::log10((0.5 * 0.5 / 2) / inBand);
            EXPECT_NEAR(measured, snr, 0.1) << rate << " " << snr;
        }
    }
}

}  // namespace
}  // namespace kt9
