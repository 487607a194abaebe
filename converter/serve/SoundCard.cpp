#include "serve/SoundCard.h"

#include <portaudio.h>

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <unistd.h>

namespace kt9 {

namespace {

// Two seconds each way: room for any stall of the serving loop.
constexpr double RingSeconds = 2.0;

int PortAudioCallback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
    PaStreamCallbackFlags, void* self)
{
    static_cast<SoundCard*>(self)->Process(static_cast<const float*>(input), static_cast<float*>(output), frames);
    return paContinue;
}

// The audio back ends print their probing to stderr; our errors are one line.
class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO))
    {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    ~QuietStderr()
    {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

bool ContainsNoCase(const std::string& text, const std::string& part)
{
    return std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    }) != text.end();
}

PaDeviceIndex FindDevice(const std::string& name)
{
    for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
        const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
        if (info && info->maxInputChannels > 0 && info->maxOutputChannels > 0 && ContainsNoCase(info->name, name))
            return i;
    }
    return paNoDevice;
}

}  // namespace

SoundCard::SoundCard(double sampleRate, std::size_t ringSize)
    : sampleRate_(sampleRate), captured_(ringSize), playback_(ringSize)
{}

std::unique_ptr<SoundCard> SoundCard::Open(const std::string& name, std::string* error)
{
    QuietStderr quiet;
    if (Pa_Initialize() != paNoError) {
        *error = "no sound card: the audio system does not start";
        return nullptr;
    }
    PaDeviceIndex in = paNoDevice;
    PaDeviceIndex out = paNoDevice;
    if (name.empty()) {
        in = Pa_GetDefaultInputDevice();
        out = Pa_GetDefaultOutputDevice();
    } else {
        in = out = FindDevice(name);
    }
    if (in == paNoDevice || out == paNoDevice) {
        Pa_Terminate();
        *error = name.empty() ? std::string("no sound card") : "no sound card matching \"" + name + "\"";
        return nullptr;
    }
    PaStreamParameters inParams{in, 1, paFloat32, Pa_GetDeviceInfo(in)->defaultLowInputLatency, nullptr};
    PaStreamParameters outParams{out, 1, paFloat32, Pa_GetDeviceInfo(out)->defaultLowOutputLatency, nullptr};
    const std::string deviceName = Pa_GetDeviceInfo(in)->name;
    for (const double rate : {48000.0, 44100.0}) {
        if (Pa_IsFormatSupported(&inParams, &outParams, rate) != paFormatIsSupported)
            continue;
        std::unique_ptr<SoundCard> card(new SoundCard(rate, static_cast<std::size_t>(rate * RingSeconds)));
        card->deviceName_ = deviceName;
        PaStream* stream = nullptr;
        if (Pa_OpenStream(&stream, &inParams, &outParams, rate, paFramesPerBufferUnspecified, paNoFlag,
                PortAudioCallback, card.get()) != paNoError)
            continue;
        if (Pa_StartStream(stream) != paNoError) {
            Pa_CloseStream(stream);
            continue;
        }
        card->stream_ = stream;
        if (const PaStreamInfo* info = Pa_GetStreamInfo(stream))
            card->outputLatency_ = info->outputLatency;
        return card;
    }
    Pa_Terminate();
    *error = "sound card " + deviceName + ": busy or no usable format";
    return nullptr;
}

std::unique_ptr<SoundCard> SoundCard::Unstreamed(double sampleRate)
{
    return std::unique_ptr<SoundCard>(new SoundCard(sampleRate, static_cast<std::size_t>(sampleRate * RingSeconds)));
}

SoundCard::~SoundCard()
{
    QuietStderr quiet;
    if (stream_) {
        Pa_StopStream(stream_);
        Pa_CloseStream(stream_);
        Pa_Terminate();
    }
}

void SoundCard::Process(const float* input, float* output, std::size_t frames)
{
    if (input && captured_.Write(input, frames) < frames)
        captureOverruns_.fetch_add(1, std::memory_order_relaxed);
    if (dropPlayback_.exchange(false, std::memory_order_acq_rel))
        while (playback_.Read(output, frames) > 0) {}
    const std::size_t got = playback_.Read(output, frames);
    std::fill(output + got, output + frames, 0.0f);
    if (got < frames && transmitting_.load(std::memory_order_acquire))
        playbackUnderruns_.fetch_add(1, std::memory_order_relaxed);
    played_.fetch_add(got, std::memory_order_release);
}

}  // namespace kt9
