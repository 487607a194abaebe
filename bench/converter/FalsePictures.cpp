// Pictures found in audio that holds none, and pictures after such audio.
//
//   bench_false_pictures [MINUTES [THREADS]]   (default 60 minutes, 3 threads)
// Every noise kind at levels from -60 dBFS to full scale and 11025, 44100 and 48000 Hz,
// heard by one decoder per mode (that mode for sync lock, any VIS), as `decode` and
// `serve` hear it: the pictures started per hour of each; then ten minutes of noise in
// an 8-channel file, decoded as `decode` does it. There should be no picture at all.
//
//   bench_false_pictures --eight-channel        (the 8-channel file alone)
//   bench_false_pictures --after [THREADS]
// Martin 1 and Scottie 1 with their VIS after two minutes of each kind: the PSNR of
// the decoded picture against that of the transmission alone.

#include "Fixtures.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/NoiseSource.h"
#include "modem/TestPicture.h"
#include "modem/Wav.h"

#include <sndfile.h>

#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kt9 {
namespace {

struct Case {
    NoiseKind kind;
    double dbfs;
    double rate;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const double rate : {11025.0, 44100.0, 48000.0}) {
        cases.push_back({NoiseKind::Silence, 0, rate});
        cases.push_back({NoiseKind::Lsb, 0, rate});
        // The decoder does not care for the level in between: the ends are what differ
        // (the 16-bit grid at the bottom, clipping at the top).
        for (const NoiseKind kind : {NoiseKind::White, NoiseKind::Pink, NoiseKind::Band})
            for (const double dbfs : {-60.0, -20.0, 0.0})
                cases.push_back({kind, dbfs, rate});
    }
    return cases;
}

// Runs `job(i)` for i = 0 .. count - 1 on `threads` threads.
void InParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& job)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < count;)
                job(i);
        });
    for (std::thread& t : pool)
        t.join();
}

struct Count {
    int sync = 0;
    int vis = 0;
};

Count Listen(const Case& c, double seconds, std::uint32_t seed)
{
    std::vector<std::unique_ptr<Decoder>> decoders;
    for (const AirMode& mode : AirModes()) {
        decoders.push_back(std::make_unique<Decoder>(c.rate));
        decoders.back()->SetCurrentMode(mode);
        decoders.back()->SetAnyVis(true);
    }
    NoiseSource noise(c.kind, c.dbfs, c.rate, seed);
    constexpr std::size_t kBlock = 1 << 14;
    std::vector<float> block(kBlock);
    Count count;
    auto drain = [&](Decoder& d) {
        while (auto e = d.Poll())
            if (e->kind == DecoderEvent::PictureStart)
                ++(e->viaVis ? count.vis : count.sync);
    };
    const auto total = static_cast<std::size_t>(seconds * c.rate);
    for (std::size_t done = 0; done < total; done += kBlock) {
        noise.Fill(block.data(), kBlock);
        for (auto& d : decoders) {
            d->Push(block.data(), kBlock);
            drain(*d);
        }
    }
    for (auto& d : decoders) {
        d->Finish();
        drain(*d);
    }
    return count;
}

// Pictures `decode` finds (0 or 1) in a file of 8 channels, each a different kind and level of noise.
int EightChannelFile(double minutes)
{
    constexpr int kChannels = 8;
    constexpr double kRate = 11025;
    QTemporaryDir dir;
    const std::string path = dir.filePath("noise8.wav").toStdString();
    SF_INFO info{};
    info.samplerate = static_cast<int>(kRate);
    info.channels = kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return -1;
    const NoiseKind kinds[] = {NoiseKind::White, NoiseKind::Pink, NoiseKind::Band, NoiseKind::Lsb};
    std::vector<NoiseSource> channels;
    for (int k = 0; k < kChannels; ++k)
        channels.emplace_back(kinds[k % 4], -10.0 * (k / 4) - 6, kRate, 100u + k);
    constexpr std::size_t kFrames = 4096;
    std::vector<float> one(kFrames), frames(kFrames * kChannels);
    for (std::size_t done = 0; done < static_cast<std::size_t>(minutes * 60 * kRate); done += kFrames) {
        for (int k = 0; k < kChannels; ++k) {
            channels[k].Fill(one.data(), kFrames);
            for (std::size_t i = 0; i < kFrames; ++i)
                frames[i * kChannels + k] = one[i];
        }
        sf_writef_float(file, frames.data(), kFrames);
    }
    sf_close(file);
    std::string error;
    const auto audio = ReadAudioFile(path, &error);
    if (!audio)
        return -1;
    const int pictures = DecodeSamples(audio->samples, audio->sampleRate, nullptr) ? 1 : 0;
    std::printf("8-channel file of noise, %.1f minutes at 11025 Hz: %d pictures\n", minutes, pictures);
    return pictures;
}

int CountFalsePictures(double minutes, int threads)
{
    const std::vector<Case> cases = Cases();
    std::vector<Count> counts(cases.size());
    std::mutex print;
    std::printf("%-14s %6s %6s %8s %10s %10s\n", "noise", "dBFS", "Hz", "minutes", "sync/hour", "VIS/hour");
    InParallel(cases.size(), threads, [&](std::size_t i) {
        const Case& c = cases[i];
        counts[i] = Listen(c, minutes * 60, static_cast<std::uint32_t>(i + 1));
        const std::lock_guard lock(print);
        std::printf("%-14s %6.0f %6.0f %8.1f %10.1f %10.1f\n", NoiseKindName(c.kind).c_str(), c.dbfs, c.rate, minutes,
            counts[i].sync * 60 / minutes, counts[i].vis * 60 / minutes);
        std::fflush(stdout);
    });
    int total = 0;
    for (const Count& c : counts)
        total += c.sync + c.vis;
    total += EightChannelFile(std::min(minutes, 10.0));
    std::printf("false pictures in all: %d\n", total);
    return total == 0 ? 0 : 1;
}

double DecodedPsnr(const std::vector<float>& audio, double rate, const AirMode& mode, const QImage& picture)
{
    const auto got = DecodeSamples(audio, rate, nullptr);
    return got && got->mode == &mode ? test::Psnr(got->grid, picture, mode) : 0;
}

int PicturesAfterNoise(int threads)
{
    constexpr double kNoiseSeconds = 120;
    constexpr double kLeastPsnrDb = 0.5;  // below the transmission alone, at most
    const QImage picture = TestPicture();
    const std::vector<Case> cases = Cases();
    const char* modes[] = {"m1", "s1"};
    std::vector<double> alone(cases.size() * 2), after(cases.size() * 2);
    InParallel(alone.size(), threads, [&](std::size_t i) {
        const Case& c = cases[i / 2];
        const AirMode& mode = *FindAirMode(modes[i % 2]);
        const std::vector<float> transmission = test::WithSilence(EncodePicture(picture, mode, c.rate), c.rate);
        std::vector<float> audio = NoiseSource(c.kind, c.dbfs, c.rate, static_cast<std::uint32_t>(i + 1))
                                       .Take(static_cast<std::size_t>(kNoiseSeconds * c.rate));
        audio.insert(audio.end(), transmission.begin(), transmission.end());
        alone[i] = DecodedPsnr(transmission, c.rate, mode, picture);
        after[i] = DecodedPsnr(audio, c.rate, mode, picture);
    });
    int worse = 0;
    std::printf("%-14s %6s %6s %-9s %9s %9s\n", "noise before", "dBFS", "Hz", "mode", "alone dB", "after dB");
    for (std::size_t i = 0; i < alone.size(); ++i) {
        const Case& c = cases[i / 2];
        std::printf("%-14s %6.0f %6.0f %-9s %9.2f %9.2f\n", NoiseKindName(c.kind).c_str(), c.dbfs, c.rate,
            FindAirMode(modes[i % 2])->name, alone[i], after[i]);
        worse += after[i] < alone[i] - kLeastPsnrDb;
    }
    std::printf("pictures more than %.1f dB worse after noise: %d\n", kLeastPsnrDb, worse);
    return worse == 0 ? 0 : 1;
}

}  // namespace
}  // namespace kt9

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "--eight-channel")
        return kt9::EightChannelFile(10) == 0 ? 0 : 1;
    if (!args.empty() && args[0] == "--after")
        return kt9::PicturesAfterNoise(args.size() > 1 ? std::atoi(args[1].c_str()) : 3);
    const double minutes = !args.empty() ? std::atof(args[0].c_str()) : 60;
    const int threads = args.size() > 1 ? std::atoi(args[1].c_str()) : 3;
    return kt9::CountFalsePictures(minutes, threads);
}
