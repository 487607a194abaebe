// Encoder and decoder speed; the "realtime" counter is seconds of audio per second
// of work (targets on one core: decoding 300, encoding 1000).

#include "modem/Baseband.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/Noise.h"
#include "modem/NoiseSource.h"
#include "modem/TestPicture.h"

#include <benchmark/benchmark.h>

namespace kt9 {
namespace {

const AirMode& ModeOf(const benchmark::State& state) { return AllAirModes()[static_cast<std::size_t>(state.range(0))]; }

void Encode(benchmark::State& state)
{
    const AirMode& mode = ModeOf(state);
    const auto rate = static_cast<double>(state.range(1));
    const QImage picture = TestPicture();
    double seconds = 0;
    for (auto _ : state) {
        const auto audio = EncodePicture(picture, mode, rate);
        benchmark::DoNotOptimize(audio.data());
        seconds += static_cast<double>(audio.size()) / rate;
    }
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.SetLabel(mode.name);
}

void Decode(benchmark::State& state)
{
    const AirMode& mode = ModeOf(state);
    const auto rate = static_cast<double>(state.range(1));
    auto audio = EncodePicture(TestPicture(), mode, rate);
    const auto snrDb = static_cast<double>(state.range(2));  // 0: clean
    if (snrDb > 0)
        WhiteNoise(snrDb, rate, 1).Add(audio.data(), audio.size());
    constexpr std::size_t kBlock = 1024;  // what a sound card hands over
    double seconds = 0;
    for (auto _ : state) {
        Decoder decoder(rate);
        decoder.SetCurrentMode(mode);
        int lines = 0;
        for (std::size_t i = 0; i < audio.size(); i += kBlock) {
            decoder.Push(audio.data() + i, std::min(kBlock, audio.size() - i));
            while (auto e = decoder.Poll())
                lines += e->kind == DecoderEvent::Line;
        }
        decoder.Finish();
        while (auto e = decoder.Poll())
            lines += e->kind == DecoderEvent::Line;
        if (lines != mode.lines)
            state.SkipWithError("picture not decoded");
        seconds += static_cast<double>(audio.size()) / rate;
    }
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.SetLabel(std::string(mode.name) + (snrDb > 0 ? ", " + std::to_string(state.range(2)) + " dB" : ", clean"));
}

// Noise alone: the sync search and the VIS search look at every stretch of it.
void DecodeNoise(benchmark::State& state)
{
    const auto rate = static_cast<double>(state.range(0));
    const auto audio = NoiseSource(NoiseKind::Pink, -20, rate, 1).Take(static_cast<std::size_t>(60 * rate));
    constexpr std::size_t kBlock = 1024;
    double seconds = 0;
    for (auto _ : state) {
        Decoder decoder(rate);
        decoder.SetAnyVis(true);
        int starts = 0;
        for (std::size_t i = 0; i < audio.size(); i += kBlock) {
            decoder.Push(audio.data() + i, std::min(kBlock, audio.size() - i));
            while (auto e = decoder.Poll())
                starts += e->kind == DecoderEvent::PictureStart;
        }
        if (starts)
            state.SkipWithError("a picture in noise");
        seconds += static_cast<double>(audio.size()) / rate;
    }
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    state.SetLabel("pink noise");
}

// The front end alone (mixing, decimation, the receive and picture filters), which
// every rate runs at its own input rate first.
void FrontEnd(benchmark::State& state)
{
    const auto rate = static_cast<double>(state.range(0));
    auto audio = EncodePicture(TestPicture(), AllAirModes()[0], rate);
    audio.resize(std::min(audio.size(), static_cast<std::size_t>(20 * rate)));
    constexpr std::size_t kBlock = 1024;
    std::vector<std::complex<float>> out, picture;
    double seconds = 0;
    for (auto _ : state) {
        Baseband front(rate);
        for (std::size_t i = 0; i < audio.size(); i += kBlock) {
            out.clear();
            picture.clear();
            front.Push(audio.data() + i, std::min(kBlock, audio.size() - i), out, picture);
            benchmark::DoNotOptimize(out.data());
        }
        seconds += static_cast<double>(audio.size()) / rate;
    }
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}

// Modes by index: 0 Martin 1, 7 Tolvek 2; 8 Robot 36, 9 Robot 72, 10 … 16 PD50 … PD290
// (the decoder's cases, every mode, are made in main).
BENCHMARK(Encode)->Args({0, 11025})->Args({0, 48000})->Args({7, 44100})->Unit(benchmark::kMillisecond);

BENCHMARK(DecodeNoise)->Arg(11025)->Arg(48000)->Unit(benchmark::kMillisecond);

BENCHMARK(FrontEnd)->Arg(11025)->Arg(48000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kt9

int main(int argc, char** argv)
{
    // Every mode at both ends of the usual rates, clean, at 20 dB (the receive band read
    // with the picture's detail) and at 10 dB (registered here: the table of modes is not
    // there yet while static objects are made), and the rate between.
    auto* decode = benchmark::RegisterBenchmark("Decode", kt9::Decode);
    for (std::size_t mode = 0; mode < kt9::AllAirModes().size(); ++mode)
        for (int rate : {11025, 48000})
            for (int snrDb : {0, 20, 10})
                decode->Args({static_cast<std::int64_t>(mode), rate, snrDb});
    decode->Args({0, 44100, 0})->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
