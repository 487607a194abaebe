#include "modem/Wav.h"

#include "modem/OutputFile.h"

#include <complex>
#include <liquid/liquid.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace kt9 {

namespace {

constexpr double kLeastRate = 5000;      // below this the SSTV tones do not fit
constexpr double kHighestRate = 384000;  // above this no sound card records
constexpr int kMostChannels = 64;
constexpr sf_count_t kChunkFrames = 65536;

void SetError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

// The audio library's message as one clean line after the path: it may repeat the
// path itself, put "System error : " before the system's text and end in a full stop.
std::string LibraryMessage(const std::string& path, std::string text)
{
    for (const std::string& noise : {path + ": ", std::string("System error : ")})
        for (std::size_t at; (at = text.find(noise)) != std::string::npos;)
            text.erase(at, noise.size());
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return path + ": " + (text.empty() ? "cannot read the audio" : text);
}

// Share of a channel's power that lies in the SSTV band (1000 .. 2500 Hz).
double BandShare(const std::vector<float>& frames, int channels, int channel, double rate)
{
    iirfilt_rrrf band = iirfilt_rrrf_create_prototype(LIQUID_IIRDES_BUTTER, LIQUID_IIRDES_BANDPASS, LIQUID_IIRDES_SOS,
        4, static_cast<float>(2500 / rate), static_cast<float>(1750 / rate), 1.0f, 40.0f);
    double inBand = 0, total = 0;
    for (std::size_t i = channel; i < frames.size(); i += channels) {
        float y;
        iirfilt_rrrf_execute(band, frames[i], &y);
        inBand += double(y) * y;
        total += double(frames[i]) * frames[i];
    }
    iirfilt_rrrf_destroy(band);
    return total > 1e-12 ? inBand / total : 0;
}

}  // namespace

std::optional<Audio> ReadAudioFile(const std::string& path, std::string* error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        SetError(error, LibraryMessage(path, sf_strerror(nullptr)));
        return std::nullopt;
    }
    if (info.samplerate < kLeastRate || info.samplerate > kHighestRate) {
        sf_close(file);
        SetError(error, path + ": a sample rate of " + std::to_string(info.samplerate) + " Hz does not suit SSTV");
        return std::nullopt;
    }
    if (info.channels < 1 || info.channels > kMostChannels) {
        sf_close(file);
        SetError(error, path + ": " + std::to_string(info.channels) + " channels");
        return std::nullopt;
    }
    // Read in chunks: the frame count in a header is only a claim, and a
    // damaged file must not make us reserve what it does not hold.
    std::vector<float> frames;
    std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames) * info.channels);
    for (;;) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), kChunkFrames);
        if (got <= 0)
            break;
        frames.insert(frames.end(), chunk.begin(), chunk.begin() + got * info.channels);
    }
    sf_close(file);
    if (frames.empty()) {
        SetError(error, path + ": no audio in the file");
        return std::nullopt;
    }
    MakeFiniteAudio(frames.data(), frames.size());
    const double rate = info.samplerate;
    int channel = 0;
    if (info.channels > 1) {
        double best = -1;
        for (int c = 0; c < info.channels; ++c) {
            const double share = BandShare(frames, info.channels, c, rate);
            if (share > best)
                best = share, channel = c;
        }
    }
    Audio audio{{}, rate};
    audio.samples.reserve(frames.size() / info.channels);
    for (std::size_t i = channel; i < frames.size(); i += info.channels)
        audio.samples.push_back(frames[i]);
    return audio;
}

void MakeFiniteAudio(float* samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
}

bool WriteWav16(const std::string& path, const std::vector<float>& samples, double sampleRate, std::string* error)
{
    std::string problem;
    const std::optional<OutputTarget> target = ResolveOutput(path, &problem);
    if (!target) {
        SetError(error, problem);
        return false;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(target->temporary.c_str(), SFM_WRITE, &info);
    if (!file) {
        // A full disk can fail the header after the file was made.
        ::unlink(target->temporary.c_str());
        SetError(error, LibraryMessage(path, sf_strerror(nullptr)));
        return false;
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto count = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_float(file, samples.data(), count) == count;
    const std::string writeError = written ? "" : sf_strerror(file);
    if (sf_close(file) != 0 || !written) {
        ::unlink(target->temporary.c_str());
        SetError(error, writeError.empty() ? path + ": could not write the file" : LibraryMessage(path, writeError));
        return false;
    }
    if (!CommitOutput(*target, &problem)) {
        SetError(error, problem);
        return false;
    }
    return true;
}

}  // namespace kt9
