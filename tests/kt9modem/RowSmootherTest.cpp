// Smoothing red, green and blue together: the colour differences of a photograph
// change little, so their noise goes where each plane's own would stay at its edges.
// And clicks in strong noise filled from around them.

#include "modem/RowSmoother.h"

#include <gtest/gtest.h>
#include <random>

namespace kt9 {
namespace {

constexpr int kSamples = 200;

// Five rows of one plane: `level(i)` along each, with noise of `deviation` Hz.
std::array<ScanRow, 2 * kRowsAround + 1> NoisyRows(
    const std::function<float(int)>& level, float deviation, std::mt19937& rng)
{
    std::normal_distribution<float> gauss(0, deviation);
    std::array<ScanRow, 2 * kRowsAround + 1> rows;
    for (ScanRow& row : rows)
        for (int i = 0; i < kSamples; ++i)
            row.push_back({level(i) + gauss(rng), deviation * deviation});
    return rows;
}

RowsAround Pointers(const std::array<ScanRow, 2 * kRowsAround + 1>& rows)
{
    RowsAround out{};
    for (std::size_t k = 0; k < rows.size(); ++k)
        out[k] = &rows[k];
    return out;
}

TEST(RowSmoother, ColourRowsSmoothTheirDifferencesAndKeepTheirEdges)
{
    // A faint grey edge in every plane, against noise of a third of its height in
    // each: alone, a plane cannot tell the edge from its noise everywhere.
    const std::function<float(int)> levels[3] = {[](int i) { return i < 100 ? -60.f : 65.f; },
        [](int i) { return i < 100 ? -55.f : 60.f; }, [](int i) { return i < 100 ? -65.f : 55.f; }};
    std::mt19937 rng(3);
    std::array<std::array<ScanRow, 2 * kRowsAround + 1>, 3> planes;
    for (int p = 0; p < 3; ++p)
        planes[p] = NoisyRows(levels[p], 40, rng);
    const auto together = SmoothColourRows({Pointers(planes[0]), Pointers(planes[1]), Pointers(planes[2])});
    double alone = 0, joint = 0;
    for (int p = 0; p < 3; ++p) {
        const std::vector<float> own = SmoothRow(Pointers(planes[p]));
        for (int i = 90; i < 110; ++i) {
            alone += std::pow(own[i] - levels[p](i), 2);
            joint += std::pow(together[p][i] - levels[p](i), 2);
        }
        // The edge stays where it is.
        EXPECT_LT(together[p][97], 0) << p;
        EXPECT_GT(together[p][102], 0) << p;
    }
    // Around the edge.
    EXPECT_LT(joint, 0.7 * alone);
}

TEST(RowSmoother, CleanColourRowsComeThroughUntouched)
{
    const std::function<float(int)> levels[3] = {[](int i) { return 300 * std::sin(0.9f * static_cast<float>(i)); },
        [](int i) { return static_cast<float>(i % 7 * 40 - 100); }, [](int i) { return i % 2 ? 350.f : -350.f; }};
    std::mt19937 rng(5);
    std::array<std::array<ScanRow, 2 * kRowsAround + 1>, 3> planes;
    for (int p = 0; p < 3; ++p)
        planes[p] = NoisyRows(levels[p], 0.01f, rng);
    const auto got = SmoothColourRows({Pointers(planes[0]), Pointers(planes[1]), Pointers(planes[2])});
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < kSamples; ++i)
            ASSERT_NEAR(got[p][i], planes[p][kRowsAround][i].hz, 0.5) << p << " " << i;
}

TEST(RowSmoother, ClicksInStrongNoiseAreFilledFromAround)
{
    // Strong noise on an even grey, and FM clicks: single samples far off, which
    // agree with nothing around them and so would keep only themselves.
    std::mt19937 rng(7);
    auto rows = NoisyRows([](int) { return 0.f; }, 150, rng);
    const int clicks[] = {20, 77, 150};
    for (int i : clicks)
        rows[kRowsAround][i].hz = i % 2 ? 2000.f : -2000.f;
    const std::vector<float> got = SmoothRow(Pointers(rows), {Impulses::Clicks});
    for (int i : clicks)
        EXPECT_LT(std::abs(got[i]), 150) << i;
}

}  // namespace
}  // namespace kt9
