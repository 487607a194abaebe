// Audio on standard input, as an SDR receiver's demodulator gives it: raw 16-bit
// samples or a WAV stream, to `decode -` and to `serve --rx-stdin`, through real pipes.

#include "Fixtures.h"
#include "ServeHarness.h"
#include "modem/AirLines.h"
#include "modem/AudioStream.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/PictureFit.h"
#include "modem/TestPicture.h"
#include "modem/Wav.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

namespace kt9 {
namespace {

using test::Bytes;

// Low, so that the tests stay quick in a sanitizer build (raw input says so with --rate).
constexpr double PipeRate = 11025.0;

// PD50 (50 s) of the test picture between a second of silence on either side.
const std::vector<float>& Air()
{
    static const std::vector<float> air = [] {
        const AirMode& pd50 = *FindAirMode("pd50");
        const QImage source = TestPicture().scaled(PictureSize(pd50), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::vector<float> a(static_cast<std::size_t>(PipeRate), 0.0f);
        const std::vector<float> picture = EncodePicture(source, pd50, PipeRate);
        a.insert(a.end(), picture.begin(), picture.end());
        a.resize(a.size() + static_cast<std::size_t>(PipeRate), 0.0f);
        return a;
    }();
    return air;
}

Bytes Raw(const std::vector<float>& samples)
{
    Bytes out;
    out.reserve(2 * samples.size());
    for (const float s : samples) {
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767));
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A WAV header as a program writing to a pipe gives it: the lengths unknown, a
// chunk before the format, the samples of `channels` interleaved.
Bytes WavStream(const std::vector<float>& samples, int channels)
{
    Bytes b{'R', 'I', 'F', 'F'};
    Put32(b, 0xFFFFFFFF);
    for (const char c : std::string("WAVELIST"))
        b.push_back(static_cast<std::uint8_t>(c));
    Put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // odd length, padded
    for (const char c : std::string("fmt "))
        b.push_back(static_cast<std::uint8_t>(c));
    Put32(b, 16);
    b.insert(b.end(), {1, 0, static_cast<std::uint8_t>(channels), 0});
    Put32(b, static_cast<std::uint32_t>(PipeRate));
    Put32(b, static_cast<std::uint32_t>(PipeRate * 2 * channels));
    b.insert(b.end(), {static_cast<std::uint8_t>(2 * channels), 0, 16, 0});
    for (const char c : std::string("data"))
        b.push_back(static_cast<std::uint8_t>(c));
    Put32(b, 0xFFFFFFFF);
    const Bytes raw = Raw(samples);
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        for (int c = 0; c < channels; ++c) {
            b.push_back(c == 0 ? raw[i] : 0);
            b.push_back(c == 0 ? raw[i + 1] : 0);
        }
    return b;
}

TEST(AudioStream, SamplesComeOutHoweverTheBytesAreSplit)
{
    const std::vector<float> tone = {0.0f, 0.5f, -0.5f, 0.25f, -1.0f, 0.75f};
    struct Case {
        const char* what;
        Bytes bytes;
        bool wav;
    };
    const Case cases[] = {
        {"raw", Raw(tone), false}, {"WAV, mono", WavStream(tone, 1), true}, {"WAV, stereo", WavStream(tone, 2), true}};
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t(1), std::size_t(3), c.bytes.size()}) {
            AudioStream stream(22050);
            std::vector<float> out;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece)
                stream.Feed(c.bytes.data() + at, std::min(piece, c.bytes.size() - at), out);
            EXPECT_EQ(stream.Error(), "") << c.what;
            EXPECT_EQ(stream.IsWav(), c.wav) << c.what;
            ASSERT_EQ(stream.Rate(), c.wav ? PipeRate : 22050.0) << c.what;
            ASSERT_EQ(out.size(), tone.size()) << c.what << " in pieces of " << piece;
            for (std::size_t i = 0; i < tone.size(); ++i)
                EXPECT_NEAR(out[i], tone[i], 1.0 / 32768) << c.what << " " << i;
        }
    }
    // A WAV stream of 8-bit samples is refused, not read as noise.
    Bytes eight = WavStream(tone, 1);
    eight[24 + 22] = 8;  // bits per sample of the fmt chunk, after RIFF and LIST
    AudioStream stream(48000);
    std::vector<float> out;
    stream.Feed(eight.data(), eight.size(), out);
    EXPECT_NE(stream.Error(), "");
    EXPECT_TRUE(out.empty());
}

class PipeInput : public ::testing::Test {
protected:
    std::string Write(const char* name, const Bytes& bytes)
    {
        const std::string path = dir_.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

TEST_F(PipeInput, DecodeReadsRawSamplesAndWavStreamsToTheirEnd)
{
    const std::vector<float>& air = Air();
    const std::vector<float> half(air.begin(), air.begin() + static_cast<std::ptrdiff_t>(air.size() / 2));
    struct Case {
        const char* what;
        Bytes input;
        std::vector<std::string> options;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"raw", Raw(air), {"--rate", "11025"}, "PD50, 128 lines, 320 x 256\n", ""},
        {"a WAV stream", WavStream(air, 2), {}, "PD50, 128 lines, 320 x 256\n", ""},
        {"raw, ending mid-picture", Raw(half), {"--rate", "11025"}, "PD50, 62 lines, 320 x 256\n",
            "kt9modem: the audio ends after line 62 of 128\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"decode", "-", Path("out.bmp")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::string out, err;
        ASSERT_EQ(test::RunKt9modem(args, &out, &err, Write("in", c.input)), 0) << c.what << ": " << err;
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        EXPECT_EQ(QImage(QString::fromStdString(Path("out.bmp"))).size(), QSize(320, 256)) << c.what;
    }
}

// The program's side of a reception in Martin 1: the start byte, then lines until
// the box goes quiet.
std::vector<ProtocolLine> ReceiveLines(test::ProgramPort& port, double timeout)
{
    std::vector<ProtocolLine> lines;
    if (port.Read(1, timeout) != Bytes{0xFF})
        return lines;
    for (int row = 0; row < 256; ++row) {
        const Bytes line = port.Read(1024, timeout);
        if (line.empty())
            break;  // the picture was cut short: nothing more comes
        if (line.size() != 1024 || line.back() != 0x03) {
            ADD_FAILURE() << "line " << row << " cut: " << line.size() << " bytes";
            break;
        }
        lines.emplace_back(line.begin(), line.end() - 1);
    }
    return lines;
}

TEST_F(PipeInput, ServeTakesThePipeAsLiveAudioAndEndsWithIt)
{
    const std::vector<float>& air = Air();
    const auto native = DecodeSamples(air, PipeRate, nullptr);
    ASSERT_TRUE(native);
    const QImage expected = FitInto(native->picture, {341, 256});
    const std::vector<float> half(air.begin(), air.begin() + static_cast<std::ptrdiff_t>(air.size() / 2));
    struct Case {
        const char* what;
        Bytes input;
        std::size_t lines;  // the program gets at least this many
        std::size_t most;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"raw", Raw(air), 256, 256, {"--rate", "11025"}},
        {"WAV", WavStream(air, 1), 256, 256, {}},
        {"raw, ending mid-picture", Raw(half), 110, 130, {"--rate", "11025"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--rx-stdin", "-v"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        test::ServeProcess serve(args, {}, true);
        ASSERT_TRUE(serve.Started()) << serve.Stderr();
        test::ProgramPort port(serve.LinkPath());
        ASSERT_TRUE(port.IsOpen()) << std::strerror(port.OpenError());
        port.SendInit();
        port.Send({0xFF, 0x01});
        ASSERT_TRUE(serve.WriteInput(c.input)) << c.what << serve.Stderr();
        serve.CloseInput();
        const std::vector<ProtocolLine> lines = ReceiveLines(port, 5.0);
        EXPECT_GE(lines.size(), c.lines) << c.what << serve.Stderr();
        EXPECT_LE(lines.size(), c.most) << c.what;
        EXPECT_EQ(serve.WaitForExit(20.0), 0) << c.what << serve.Stderr();
        EXPECT_NE(serve.Stderr().find("standard input ended"), std::string::npos) << c.what;
        if (lines.size() == 256) {
            const double psnr = test::PicturePsnr(ProtocolLinesToPicture(lines, *FindAirMode("m1")), expected);
            EXPECT_GE(psnr, 45) << c.what;
        }
    }
}

}  // namespace
}  // namespace kt9
