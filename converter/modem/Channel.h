#pragma once
// What a radio channel does to the audio besides noise: a receiver tuned off the
// sender's frequency shifts every tone by the same amount.

#include <vector>

namespace kt9 {

// Shifts every frequency in `samples` by `hz` (single-sideband shift).
std::vector<float> ShiftFrequency(const std::vector<float>& samples, double sampleRate, double hz);

}  // namespace kt9
