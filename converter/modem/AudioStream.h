#pragma once
// Audio from a pipe, as an SDR receiver gives it: raw 16-bit little-endian mono at
// a rate the user names, or a WAV stream recognised by its header (16-bit or float
// samples, any number of channels; the first is taken). Bytes go in as they arrive,
// samples come out; nothing here blocks or needs the stream's length.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kt9 {

class AudioStream {
public:
    explicit AudioStream(double rawRate);

    // Appends the samples the bytes complete to `out`. After an error (a WAV stream
    // in a format not read here) nothing more comes out.
    void Feed(const std::uint8_t* bytes, std::size_t count, std::vector<float>& out);

    // The rate, once the stream's start has told it (at once for raw samples).
    std::optional<double> Rate() const;
    bool IsWav() const { return state_ != State::Raw && state_ != State::Sniffing; }
    const std::string& Error() const { return error_; }

private:
    enum class State { Sniffing, Raw, WavHeader, WavData, Failed };
    bool ParseHeader();
    void Decode(std::vector<float>& out);

    double rawRate_;
    State state_ = State::Sniffing;
    std::vector<std::uint8_t> pending_;  // bytes not turned into samples yet
    double wavRate_ = 0;
    int channels_ = 1;
    int bytesPerSample_ = 2;
    bool floats_ = false;
    std::string error_;
};

// Reads the file descriptor to its end (a pipe: until the writer closes it).
std::optional<std::vector<float>> ReadAudioStream(int fd, AudioStream& stream, std::string* error);

}  // namespace kt9
