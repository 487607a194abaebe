/*
 * Turns bytes that arrive in pieces of any size into float samples, as raw 16-bit audio or as WAV
 * audio. Feed collects the bytes in pending_, picks the format from the first four, has
 * ParseHeader strip a WAV header and then lets Decode convert the whole frames. What can't be used
 * yet stays in pending_ for the next call. ReadAudioStream drives this from a file descriptor
 * until its end.
 */
#include "modem/AudioStream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kt9 {

namespace {

// The top byte is widened to unsigned first: as a promoted int, a byte of 128 or more shifted by
// 24 would reach the sign bit.
std::uint32_t U32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::size_t kRiffHeader = 12;  // "RIFF", size, "WAVE"
constexpr std::size_t kChunkHeader = 8;  // id, size
constexpr std::uint16_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

}  // namespace

AudioStream::AudioStream(double rawRate) : rawRate_(rawRate) {}

// Has no value while sniffing, inside a WAV header or after a failure.
std::optional<double> AudioStream::Rate() const
{
    if (state_ == State::Raw)
        return rawRate_;
    if (state_ == State::WavData)
        return wavRate_;
    return std::nullopt;
}

void AudioStream::Feed(const std::uint8_t* bytes, std::size_t count, std::vector<float>& out)
{
    if (state_ == State::Failed)
        return;
    pending_.insert(pending_.end(), bytes, bytes + count);
    if (state_ == State::Sniffing) {
        if (pending_.size() < 4)
            return;
        state_ = std::memcmp(pending_.data(), "RIFF", 4) == 0 ? State::WavHeader : State::Raw;
    }
    // Falls through once the header is complete, so samples that came in the same piece are
    // decoded at once.
    if (state_ == State::WavHeader && !ParseHeader())
        return;
    Decode(out);
}

// Returns false both when more bytes are needed and on failure; state_ tells them apart. Nothing
// is erased before "data" is found, so each call walks the chunks again from the top, and
// haveFormat can be local.
bool AudioStream::ParseHeader()
{
    // Chunks up to "data" are read whole; the data chunk's length is ignored, as a
    // program writing to a pipe cannot know it.
    if (pending_.size() < kRiffHeader)
        return false;
    if (std::memcmp(pending_.data() + 8, "WAVE", 4) != 0) {
        state_ = State::Failed;
        error_ = "a RIFF stream that is no WAV audio";
        return false;
    }
    std::size_t at = kRiffHeader;
    bool haveFormat = false;
    while (at + kChunkHeader <= pending_.size()) {
        const std::uint8_t* chunk = pending_.data() + at;
        const std::uint32_t size = U32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                state_ = State::Failed;
                error_ = "a WAV stream without its format";
                return false;
            }
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at + kChunkHeader));
            state_ = State::WavData;
            return true;
        }
        // Chunks are padded to an even length: one of 25 bytes takes 26 after its header.
        const std::size_t padded = size + (size & 1);
        if (at + kChunkHeader + padded > pending_.size())
            return false;  // the rest of it is still to come
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const std::uint16_t format = U16(chunk + 8);
            channels_ = U16(chunk + 10);
            wavRate_ = U32(chunk + 12);
            const int bits = U16(chunk + 22);
            // An extensible format keeps its real kind in the first two bytes of the subformat, 24
            // bytes into the chunk's body.
            const std::uint16_t kind = format == kExtensible && size >= 40 ? U16(chunk + 32) : format;
            floats_ = kind == kFloat && bits == 32;
            bytesPerSample_ = bits / 8;
            if (!((kind == kPcm && bits == 16) || floats_) || channels_ < 1 || wavRate_ < 5000 || wavRate_ > 384000) {
                state_ = State::Failed;
                error_ = "a WAV stream needs 16-bit or 32-bit float samples at 5000 to 384000 Hz";
                return false;
            }
            haveFormat = true;
        }
        at += kChunkHeader + padded;
    }
    return false;
}

void AudioStream::Decode(std::vector<float>& out)
{
    // Raw audio uses the defaults of one channel and two bytes. With 16-bit stereo a frame is 4
    // bytes, so 10 pending bytes give 2 samples, both from the first channel, and leave 2 bytes.
    const std::size_t frame = static_cast<std::size_t>(channels_ * bytesPerSample_);
    const std::size_t frames = pending_.size() / frame;
    out.reserve(out.size() + frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* p = pending_.data() + i * frame;
        if (floats_) {
            float v;
            std::memcpy(&v, p, sizeof v);
            out.push_back(v);
        } else {
            // Scales to -1 up to just below 1.
            out.push_back(static_cast<std::int16_t>(U16(p)) / 32768.0f);
        }
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(frames * frame));
}

std::optional<std::vector<float>> ReadAudioStream(int fd, AudioStream& stream, std::string* error)
{
    std::vector<float> samples;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came; try again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = std::strerror(errno);
            return std::nullopt;
        }
        // End of the stream. If it ends before the format is settled, the result is empty but not
        // an error.
        if (n == 0)
            break;
        stream.Feed(buffer, static_cast<std::size_t>(n), samples);
        if (!stream.Error().empty()) {
            *error = stream.Error();
            return std::nullopt;
        }
    }
    return samples;
}

}  // namespace kt9
