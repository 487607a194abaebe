#pragma once
// Audio files (libsndfile).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kt9 {

struct Audio {
    std::vector<float> samples;
    double sampleRate;
};

// Any format libsndfile reads. Of several channels the one carrying the most signal
// in the SSTV band is taken. Returns nothing and sets *error on failure.
std::optional<Audio> ReadAudioFile(const std::string& path, std::string* error);

// A driver or a float file may hold garbage (some cards give NaN for
// silence): afterwards every sample is finite and within full scale.
void MakeFiniteAudio(float* samples, std::size_t count);

// 16-bit PCM mono, clipped to full scale; written to a temporary file and
// renamed over the target (see OutputFile.h for which targets are taken).
bool WriteWav16(const std::string& path, const std::vector<float>& samples, double sampleRate, std::string* error);

}  // namespace kt9
