// Picture quality through the modem: PSNR on the protocol grid of the corpus's
// photographs (and our smooth picture) by mode and SNR at two sample rates, and
// through a fading short-wave path; in the modes the program cannot select, at the
// mode's own size against what it carries, the resolution card too. Prints Markdown
// tables; runs on several threads.
//
//   bench_kt9quality [--threads N] [--only noise|fading|native] [--modes m1,pd120] [--detail] [--digest]
//
// --digest adds a checksum of each decoded picture: a change meant to make decoding
// faster, not different, shows that no pixel of any case moved.

#include "Corpus.h"
#include "Fixtures.h"
#include "modem/AirLines.h"
#include "modem/Channel.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/Noise.h"
#include "modem/TestPicture.h"

#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kt9 {
namespace {

// Sends pictures through encoder, channel and decoder, and tabulates how close the results come to
// what was sent. main lists every case as a Job in one vector, the noise cases first, then the
// modes at their own size, then the fading path; RunAll has a pool of threads fill in the results.
// Only then is the vector cut at the recorded boundaries and given to PrintTable, which groups the
// jobs by a row name and prints medians. A job's seed comes from its own parameters, so neither
// the number of threads nor the order of work changes a figure.
constexpr double kClean = 99;  // the SNR that stands for no noise at all
// These values are both the jobs' SNRs and the tables' columns. PrintTable finds its cells by the
// exact double, so both must come from the same array.
const double kSnrs[] = {kClean, 20, 10, 5, 0};
const double kFadingSnrs[] = {30, 15};
const double kRates[] = {11025, 48000};
const double kNativeSnrs[] = {kClean, 10};
const double kNativeRates[] = {44100, 48000};
const char* const kFadingModes[] = {"m1", "s1", "sdx", "t1"};
const QSize kSize(kPictureWidth, kPictureHeight);

// SourceFor uses the name to load a photograph again at another size, and SeedOf hashes it, so
// renaming a picture changes its noise. The order of Kind also indexes the row labels in main.
struct Picture {
    enum Kind { Photo, Card, Smooth };
    std::string name;
    QImage image;  // 341 x 256
    Kind kind;
};

// The picture as sent in `mode`: 341 x 256 in the program's modes, else drawn anew
// at the mode's own size.
QImage SourceFor(const Picture& picture, const AirMode& mode)
{
    if (mode.programMode)
        return picture.image;
    // Drawing at the final size avoids scaling the 341 x 256 image a second time; only the smooth
    // picture is scaled here, without keeping its proportions.
    const QSize size = PictureSize(mode);
    switch (picture.kind) {
    case Picture::Photo:
        return corpus::Photo(QString::fromStdString(picture.name), size);
    case Picture::Card:
        return corpus::ResolutionCard(size);
    case Picture::Smooth:
        break;
    }
    return TestPicture().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// One case: main sets the fields up to fading, Measure fills in the rest. The pointers are not
// owned, and copies of a job share them, so the mode and the fading preset must outlive all jobs.
struct Job {
    const AirMode* mode;
    double rate;
    // An index into main's list of pictures, whose order must therefore stay as it is once jobs
    // exist.
    std::size_t picture;
    double snr;
    const Fading* fading;  // null: white noise only
    double psnr = 0;
    std::uint32_t digest = 0;  // of the decoded picture's pixels
};

// The FNV-1a step: xor a byte in, then multiply, wrapping at 32 bits. The caller starts h and may
// chain calls; the order of the bytes matters.
void Mix(std::uint32_t& h, const unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        h = (h ^ bytes[i]) * 16777619u;
}

void Mix(std::uint32_t& h, std::string_view text)
{
    Mix(h, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// The noise and fades of a case follow from the case alone, so a run of a few
// modes or of one table meets the same channel as the whole report does.
unsigned SeedOf(const Job& job, const std::vector<Picture>& pictures)
{
    std::uint32_t h = 2166136261u;
    Mix(h, job.mode->shortName);
    Mix(h, pictures[job.picture].name);
    // Rate and SNR go in as whole numbers, such as "48000/20", so two SNRs that differ only after
    // the point would share a seed.
    Mix(h, std::to_string(static_cast<int>(job.rate)) + "/" + std::to_string(static_cast<int>(job.snr)));
    if (job.fading)
        Mix(h, job.fading->name);
    return h;
}

// Hashes row by row and only the bytes that hold pixels, because a QImage may pad its rows: 341
// pixels of 24 bits fill 1023 bytes of a 1024-byte row, and the padding has no defined content.
std::uint32_t DigestOf(const QImage& picture)
{
    std::uint32_t h = 2166136261u;
    const auto rowBytes = static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(picture.depth()) / 8;
    for (int y = 0; y < picture.height(); ++y)
        Mix(h, picture.constScanLine(y), rowBytes);
    return h;
}

// Makes the source, encodes it with silence around it, adds the channel and decodes. It writes to
// nothing but its own job, which lets RunAll call it from several threads without a lock.
void Measure(Job& job, const Picture& picture, unsigned seed)
{
    const QImage source = SourceFor(picture, *job.mode);
    std::vector<float> audio = test::WithSilence(EncodePicture(source, *job.mode, job.rate), job.rate);
    if (job.fading) {
        // The fades come first and the noise after them, so the noise itself does not fade. It
        // takes seed + 1 so as not to draw the same random sequence as the path.
        audio = FadingPath(audio, job.rate, *job.fading, seed);
        AddSteadyNoise(audio.data(), audio.size(), job.snr, job.rate, seed + 1);
    } else if (job.snr < kClean) {
        test::AddNoise(audio, job.snr, job.rate, seed);
    }
    const auto got = DecodeSamples(audio, job.rate, nullptr);
    // Without a picture psnr and digest stay 0, so a failed decoding pulls the median down instead
    // of dropping out of it.
    if (!got)
        return;
    // The program's modes are compared on the protocol grid; the others as whole pictures, against
    // what the mode can carry of the source.
    job.psnr = job.mode->programMode ? test::Psnr(got->grid, source, *job.mode)
                                     : test::PicturePsnr(got->picture, test::Carried(source, *job.mode));
    job.digest = DigestOf(got->picture);
}

void RunAll(std::vector<Job>& jobs, const std::vector<Picture>& pictures, int threads)
{
    // The shared counter hands each index to exactly one thread, so a thread that gets short jobs
    // simply takes more of them. The vector must not grow or shrink meanwhile.
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < jobs.size();)
                Measure(jobs[i], pictures[jobs[i].picture], SeedOf(jobs[i], pictures));
        });
    for (auto& t : pool)
        t.join();
}

// Takes a copy, since sorting would reorder the caller's values. An even count gives the mean of
// the middle two: 20, 24, 30 and 34 give 27. An empty list gives 0.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string SnrLabel(double snr) { return snr >= kClean ? "clean" : std::to_string(static_cast<int>(snr)) + " dB"; }

// Rows by the key `row`, columns by SNR, each cell the median of its jobs' PSNR.
template <typename RowOf>
void PrintTable(const char* title, const std::vector<Job>& jobs, const std::vector<double>& snrs, RowOf row)
{
    // Keeps the rows in the order in which the jobs first name them; the map alone would sort them
    // by name.
    std::vector<std::string> order;
    std::map<std::string, std::map<double, std::vector<double>>> cells;
    for (const Job& j : jobs) {
        const std::string r = row(j);
        // An empty row name leaves the job out of this table, which is how callers pick a rate or
        // a kind of picture.
        if (r.empty())
            continue;
        // Must come before the line that stores the value, since that one creates the row and the
        // name would never be added to the order.
        if (!cells.count(r))
            order.push_back(r);
        cells[r][j.snr].push_back(j.psnr);
    }
    std::printf("\n%s\n\n|  |", title);
    for (double s : snrs)
        std::printf(" %s |", SnrLabel(s).c_str());
    std::printf("\n|---|");
    for (std::size_t i = 0; i < snrs.size(); ++i)
        std::printf("---|");
    std::printf("\n");
    for (const std::string& r : order) {
        std::printf("| %s |", r.c_str());
        // A column without jobs is created empty here and prints as 0.0.
        for (double s : snrs)
            std::printf(" %.1f |", Median(cells[r][s]));
        std::printf("\n");
    }
}

}  // namespace
}  // namespace kt9

int main(int argc, char** argv)
{
    using namespace kt9;
    int threads = 6;
    std::string only;
    QStringList modes;
    bool detail = false, digest = false;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but stands last matches none of the branches and ends in
        // the usage message.
        const bool more = i + 1 < argc;
        if (!std::strcmp(argv[i], "--threads") && more)
            threads = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--only") && more)
            only = argv[++i];
        else if (!std::strcmp(argv[i], "--modes") && more)
            modes = QString(argv[++i]).split(',');
        else if (!std::strcmp(argv[i], "--detail"))
            detail = true;
        else if (!std::strcmp(argv[i], "--digest"))
            digest = true;
        else {
            std::fprintf(stderr,
                "usage: %s [--threads N] [--only noise|fading|native] [--modes m1,pd120] [--detail] [--digest]\n",
                argv[0]);
            return 2;
        }
    }
    std::vector<Picture> pictures;
    for (const QString& name : corpus::PhotoNames())
        pictures.push_back({name.toStdString(), corpus::Photo(name, kSize), Picture::Photo});
    pictures.push_back({"smooth", TestPicture(), Picture::Smooth});
    pictures.push_back({"card", corpus::ResolutionCard(kSize), Picture::Card});
    // An empty list of modes means all of them; otherwise the short name must match exactly.
    auto wanted = [&](const char* shortName) { return modes.isEmpty() || modes.contains(shortName); };

    // The three groups must be added in this order, each in one piece, because the tables find
    // them again by position alone. The noise cases leave out the resolution card, the fading ones
    // use photographs only.
    std::vector<Job> jobs;
    if (only.empty() || only == "noise")
        for (double rate : kRates)
            for (const AirMode& m : AirModes())
                if (wanted(m.shortName))
                    for (std::size_t p = 0; p < pictures.size(); ++p)
                        if (pictures[p].kind != Picture::Card)
                            for (double snr : kSnrs)
                                jobs.push_back({&m, rate, p, snr, nullptr});
    // The noise jobs end here and the native ones begin; nativeJobs below marks the next boundary
    // in the same way.
    const std::size_t noiseJobs = jobs.size();
    if (only.empty() || only == "native")
        for (double rate : kNativeRates)
            for (const AirMode& m : AllAirModes())
                if (!m.programMode && wanted(m.shortName))
                    for (std::size_t p = 0; p < pictures.size(); ++p)
                        for (double snr : kNativeSnrs)
                            jobs.push_back({&m, rate, p, snr, nullptr});
    const std::size_t nativeJobs = jobs.size();
    if (only.empty() || only == "fading")
        for (const char* name : kFadingModes)
            if (wanted(name))
                for (const Fading& f : FadingPresets())
                    for (std::size_t p = 0; p < pictures.size(); ++p)
                        if (pictures[p].kind == Picture::Photo)
                            for (double snr : kFadingSnrs)
                                jobs.push_back({FindAirMode(name), 48000, p, snr, &f});
    // Has to finish before the copies below are made, since they take the measured values with
    // them.
    RunAll(jobs, pictures, threads);

    const std::vector<Job> noise(jobs.begin(), jobs.begin() + static_cast<std::ptrdiff_t>(noiseJobs));
    const std::vector<Job> native(
        jobs.begin() + static_cast<std::ptrdiff_t>(noiseJobs), jobs.begin() + static_cast<std::ptrdiff_t>(nativeJobs));
    const std::vector<Job> fading(jobs.begin() + static_cast<std::ptrdiff_t>(nativeJobs), jobs.end());
    const std::vector<double> snrs(std::begin(kSnrs), std::end(kSnrs));
    // Makes a row function for one rate. The inner lambda copies the rate, because the parameter
    // is gone by the time PrintTable calls it; the pictures outlive both and are held by
    // reference.
    auto byPicture = [&pictures](double rate) {
        return [&pictures, rate](const Job& j) {
            return j.rate == rate ? std::string(j.mode->name) + " " + pictures[j.picture].name : std::string();
        };
    };
    for (double rate : kRates) {
        // With no noise jobs, as under --only fading, the tables are skipped rather than printed
        // without rows.
        if (noise.empty())
            break;
        const std::string at = std::to_string(static_cast<int>(rate)) + " Hz";
        PrintTable(("PSNR (dB), median over the photographs, " + at).c_str(), noise, snrs, [&](const Job& j) {
            return j.rate == rate && pictures[j.picture].kind == Picture::Photo ? std::string(j.mode->name)
                                                                                : std::string();
        });
        PrintTable(("PSNR (dB), the smooth picture, " + at).c_str(), noise, snrs, [&](const Job& j) {
            return j.rate == rate && pictures[j.picture].kind == Picture::Smooth ? std::string(j.mode->name)
                                                                                 : std::string();
        });
        if (detail)
            PrintTable(("PSNR (dB) by picture, " + at).c_str(), noise, snrs, byPicture(rate));
    }
    for (double rate : kNativeRates) {
        if (native.empty())
            break;
        const std::string at = std::to_string(static_cast<int>(rate)) + " Hz";
        const std::vector<double> nativeSnrs(std::begin(kNativeSnrs), std::end(kNativeSnrs));
        PrintTable(("PSNR (dB) at the mode's own size against what it carries, " + at + " (photographs: their median)")
                       .c_str(),
            native, nativeSnrs, [&](const Job& j) {
                if (j.rate != rate)
                    return std::string();
                // In the order of Picture::Kind: a Card, value 1, gives "resolution card". A new
                // kind needs its label here at the same place.
                static const char* const kKind[] = {"photographs", "resolution card", "smooth picture"};
                return std::string(j.mode->name) + ", " + kKind[pictures[j.picture].kind];
            });
        if (detail)
            PrintTable(
                ("PSNR (dB) at the mode's own size by picture, " + at).c_str(), native, nativeSnrs, byPicture(rate));
    }
    // No check of the rate is needed in these rows, since every fading job runs at 48000 Hz.
    if (!fading.empty()) {
        const std::vector<double> fadingSnrs(std::begin(kFadingSnrs), std::end(kFadingSnrs));
        PrintTable("PSNR (dB) through a fading path, median over the photographs, 48000 Hz", fading, fadingSnrs,
            [](const Job& j) { return std::string(j.mode->name) + ", " + j.fading->name; });
        if (detail)
            PrintTable("PSNR (dB) through a fading path by picture, 48000 Hz", fading, fadingSnrs, [&](const Job& j) {
                return std::string(j.mode->name) + ", " + j.fading->name + ", " + pictures[j.picture].name;
            });
    }
    if (digest) {
        // Sums up the checksums in job order, so totals compare only between runs with the same
        // selection of modes and tables. A case that gave no picture enters as 0.
        std::uint32_t all = 2166136261u;
        std::printf("\nDecoded pictures' checksums\n\n| case | checksum |\n|---|---|\n");
        for (const Job& j : jobs) {
            std::printf("| %s %s %d Hz %s%s%s | %08x |\n", j.mode->name, pictures[j.picture].name.c_str(),
                static_cast<int>(j.rate), SnrLabel(j.snr).c_str(), j.fading ? ", " : "", j.fading ? j.fading->name : "",
                j.digest);
            // Mixes the bytes as they lie in memory, so the total also depends on the machine's
            // byte order.
            Mix(all, reinterpret_cast<const unsigned char*>(&j.digest), sizeof j.digest);
        }
        std::printf("\nAll %zu cases: %08x\n", jobs.size(), all);
    }
    return 0;
}
