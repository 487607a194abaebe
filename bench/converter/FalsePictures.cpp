// Pictures found in audio that holds none: every noise kind at a range of levels and
// sample rates, heard by one decoder per mode (that mode for sync lock, any VIS), as
// `decode` and `serve` hear it. Prints the pictures started per hour of each kind;
// there should be none.
//
//   bench_false_pictures [MINUTES [THREADS]]     (default 60 minutes, 6 threads)

#include "Decoder.h"
#include "NoiseSource.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kt9 {
namespace {

struct Case {
    NoiseKind kind;
    double dbfs;
    double rate;
};

struct Count {
    int sync = 0;
    int vis = 0;
};

Count Listen(const Case& c, double seconds, std::uint32_t seed) {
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
            if (e->kind == DecoderEvent::PictureStart) ++(e->viaVis ? count.vis : count.sync);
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

std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (const double rate : {11025.0, 44100.0, 48000.0}) {
        cases.push_back({NoiseKind::Silence, 0, rate});
        cases.push_back({NoiseKind::Lsb, 0, rate});
        for (const NoiseKind kind : {NoiseKind::White, NoiseKind::Pink, NoiseKind::Band})
            for (const double dbfs : {-60.0, -40.0, -20.0, -6.0, 0.0}) cases.push_back({kind, dbfs, rate});
    }
    return cases;
}

}  // namespace
}  // namespace kt9

int main(int argc, char** argv) {
    using namespace kt9;
    const double minutes = argc > 1 ? std::atof(argv[1]) : 60;
    const int threads = argc > 2 ? std::atoi(argv[2]) : 6;
    const std::vector<Case> cases = Cases();
    std::vector<Count> counts(cases.size());
    std::atomic<std::size_t> next{0};
    std::mutex print;
    std::printf("%-14s %8s %8s %8s %12s %12s\n", "noise", "dBFS", "Hz", "minutes", "sync/hour", "VIS/hour");
    auto work = [&] {
        for (std::size_t i; (i = next++) < cases.size();) {
            const Case& c = cases[i];
            counts[i] = Listen(c, minutes * 60, static_cast<std::uint32_t>(i + 1));
            const std::lock_guard lock(print);
            std::printf("%-14s %8.0f %8.0f %8.1f %12.1f %12.1f\n", NoiseKindName(c.kind).c_str(), c.dbfs, c.rate, minutes,
                        counts[i].sync * 60 / minutes, counts[i].vis * 60 / minutes);
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < std::max(1, threads); ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
    int total = 0;
    for (const Count& c : counts) total += c.sync + c.vis;
    std::printf("false pictures in all: %d\n", total);
    return total == 0 ? 0 : 1;
}
