/*
 * Feeds synthetic sine tones and silence to the band power meter and checks the row of levels it
 * gives back. Each test pushes samples first and then reads one row, whose strongest bin is turned
 * back into a frequency and compared with the tone. The tests cover the level in dB, the leakage
 * into distant bins, how quickly old audio is forgotten, and the floor.
 */
#include "panel/BandPower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kt9 {
namespace {

std::vector<float> Tone(double hz, double rate, double seconds, float amplitude)
{
    std::vector<float> out(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return out;
}

// On equal levels the lowest bin wins, so a row that lies wholly on the floor gives 0.
int Strongest(const PanelRow& row) { return static_cast<int>(std::max_element(row.begin(), row.end()) - row.begin()); }

TEST(BandPower, ATonePeaksInItsBinAtItsLevel)
{
    const struct Case {
        double rate;
        double hz;
    } cases[] = {{11025, 1200}, {11025, 1500}, {11025, 2300}, {48000, 1200}, {48000, 1900}, {44100, 2300}, {48000, 805},
        {8000, 2595}};
    for (const Case& c : cases) {
        BandPower power(c.rate);
        const std::vector<float> tone = Tone(c.hz, c.rate, 0.5, 0.5f);
        power.Push(tone.data(), tone.size());
        const PanelRow row = power.Row();
        const int peak = Strongest(row);
        // Half a bin is the most that a tone can lie from the centre of its nearest bin.
        EXPECT_NEAR(PanelBinHz(peak), c.hz, kPanelBinHz / 2) << c.rate << " " << c.hz;
        // Half of full scale is 6 dB down; the window's scalloping costs at most 1.5 dB.
        EXPECT_NEAR(row[static_cast<std::size_t>(peak)], -6.0, 1.6) << c.rate << " " << c.hz;
        // Bins within 100 Hz belong to the tone's own lobe and are left out. Beyond that the limit
        // is -60 dB, about 54 dB under the tone.
        for (int bin = 0; bin < kPanelBins; ++bin) {
            if (std::abs(PanelBinHz(bin) - c.hz) > 100) {
                EXPECT_LT(row[static_cast<std::size_t>(bin)], -60)
                    << c.rate << " " << c.hz << " at " << PanelBinHz(bin);
            }
        }
    }
}

// Two seconds of 1300 Hz are followed by only 0.3 s of 2100 Hz. The old tone must be gone by then,
// so a row may not reach back further than those 0.3 s.
TEST(BandPower, ShowsOnlyTheLatestAir)
{
    BandPower power(11025);
    const std::vector<float> before = Tone(1300, 11025, 2.0, 0.5f);
    const std::vector<float> after = Tone(2100, 11025, 0.3, 0.5f);
    power.Push(before.data(), before.size());
    power.Push(after.data(), after.size());
    const PanelRow row = power.Row();
    EXPECT_NEAR(PanelBinHz(Strongest(row)), 2100, kPanelBinHz / 2);
    EXPECT_LT(row[static_cast<std::size_t>((1300 - kPanelLowHz) / kPanelBinHz)], -60);
}

TEST(BandPower, SilenceLiesOnTheFloor)
{
    BandPower power(48000);
    const std::vector<float> silence(48000, 0.0f);
    power.Push(silence.data(), silence.size());
    const PanelRow row = power.Row();
    // Zero power has no finite level in dB, so the row must be held at the floor. It is compared
    // exactly, as each bin should be that very constant.
    EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](float db) { return db == kPanelFloorDb; }));
}

}  // namespace
}  // namespace kt9
