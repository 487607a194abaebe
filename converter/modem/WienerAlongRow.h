#pragma once
// A second look at a smoothed row: the row as read, taken apart into the cosines of
// short overlapping stretches, keeps of each cosine the share that the smoothed row
// says is signal against the noise (its power over power plus noise), and the
// stretches are laid over each other again, each counting by how little noise it
// lets through. Where the smoother averaged texture and faint edges away with the
// noise, the read row's own share of them comes back; where the smoothed row is
// flat, the noise stays out. A cosine's noise is measured on the row itself (the
// gap between the two rows in that cosine against the samples' variances): the
// noise of a reading is not white along the row, nor always as large as its
// variances say, and what the smoother could not tell from noise counts as noise.

#include "modem/ScanDemodulator.h"

#include <vector>

namespace kt9 {

// `read` the row as read (frequencies and their noise variances), `smoothed` the
// same row smoothed; returns the row as the two agree on it, as many samples.
std::vector<float> WienerAlongRow(const ScanRow& read, const std::vector<float>& smoothed);

}  // namespace kt9
