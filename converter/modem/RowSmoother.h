#pragma once
// Edge-keeping smoothing of a row of picture samples with its neighbours along the row
// and in the rows above and below. Each neighbour counts by how much the noise lets
// it be trusted and only as far as it agrees with the sample within what the noise
// explains: a clean signal comes through untouched, a sample drowned in a fade is
// replaced by the trustworthy samples around it, and edges stay where the noise is
// small against them. In noise that clicks, and on a path whose echo garbles the
// tone where the two arrivals meet, a sample far off the median of its 3 x 3
// neighbours is judged against that median, so an impulse is filled from around it
// instead of keeping itself.
// In noise, where no impulses are expected, the detail averaged away with the noise
// is looked for again in the row as read, as far as it stands out of that noise
// (WienerAlongRow).

#include "modem/ScanDemodulator.h"

#include <array>
#include <vector>

namespace kt9 {

// Rows taken above and below the one smoothed.
inline constexpr int kRowsAround = 2;
using RowsAround = std::array<const ScanRow*, 2 * kRowsAround + 1>;

// What throws single samples far off: nothing, FM clicks (the noise is strong enough
// to click, by the SNR of the row's line), or an echo (the line's tone is far less
// steady than its sync's, which only a second arrival explains), which garbles a
// stretch of samples where the arrivals meet rather than one.
struct Impulses {
    enum Kind { None, Clicks, Echo };
    Kind kind = None;
    int reach = 1;  // samples to either side along the row that the median takes in
};

// `rows[kRowsAround]` is the row smoothed, the others the rows above and below it in
// order, null where there is none; all have as many samples. Returns the frequencies,
// as ScanSample::hz.
std::vector<float> SmoothRow(const RowsAround& rows, Impulses impulses = {});

// The middle row, read in the receive band (`narrow`) with the picture stream's detail
// (`wide`, the same rows), joined again with the picture stream's difference from the
// receive band averaged over the rows around: an edge runs on through the rows where
// the wide stream's noise does not, so more of its detail stands out of the noise
// left. A row around it counts where both its readings are given.
ScanRow WithDetailAcross(const RowsAround& narrow, const RowsAround& wide);

// Red, green and blue rows (any order) smoothed together: as their brightness and
// two colour differences, each smoothed alone. In a photograph the colours change
// far less than the brightness, so the differences' noise is smoothed away where
// the planes' own edges would have held it, and the brightness carries the edges of
// all three planes against the noise of one. In strong noise, and where a fade leaves
// one plane far noisier than the others, each plane is smoothed alone.
using ColourRowsAround = std::array<RowsAround, 3>;
std::array<std::vector<float>, 3> SmoothColourRows(const ColourRowsAround& planes, Impulses impulses = {});

}  // namespace kt9
