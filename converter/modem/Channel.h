#pragma once
// What a radio channel does to the audio besides noise: a receiver tuned off the
// sender's frequency shifts every tone by the same amount, and a short-wave path fades.

#include <vector>

namespace kt9 {

// Shifts every frequency in `samples` by `hz` (single-sideband shift).
std::vector<float> ShiftFrequency(const std::vector<float>& samples, double sampleRate, double hz);

// A short-wave path after the Watterson model: two equal paths `delayMs` apart, each
// with a Rayleigh-fading complex gain whose Doppler spectrum is Gaussian, `spreadHz`
// wide (twice its standard deviation). The mean power of the audio stays; `seed`
// makes the fades repeatable.
struct Fading {
    const char* name;
    double spreadHz;
    double delayMs;
};
std::vector<float> FadingPath(const std::vector<float>& samples, double sampleRate, const Fading&, unsigned seed);

// The usual presets: good 0.1 Hz / 0.5 ms, moderate 0.5 / 1, poor 1 / 2, flutter 10 / 0.5.
const std::vector<Fading>& FadingPresets();

}  // namespace kt9
