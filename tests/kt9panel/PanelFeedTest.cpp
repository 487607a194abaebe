/*
 * Exercises the feed between the audio side and the panel. Samples go in through Heard and Sent,
 * Publish closes what has gathered into a frame together with a state, and Next hands the frames
 * out in order. The tests check when a frame is due, what a frame holds and how it starts afresh,
 * which side the waterfall follows, how clipping is counted, and what happens when nobody reads.
 */
#include "panel/PanelFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kt9 {
namespace {

// At 20 frames a second the grid is 50 ms: after 10.000 come 10.050, 10.100 and 10.150. The late
// call at 10.120 uses up 10.100, so 10.151 is due again after only 31 ms. The stall starts a new
// grid at 13.000, whose next point is 13.050.
TEST(PanelFeed, FramesFallDueAtASteadyRateAndStartAnewAfterAStall)
{
    PanelFeed feed(11025, 0, 20);
    const struct Step {
        double now;
        bool due;
    } steps[] = {
        {10.000, true},
        {10.010, false},
        {10.049, false},
        {10.051, true},
        {10.090, false},
        {10.120, true},  // late: the next still falls on the grid
        {10.151, true},
        {10.160, false},
        {13.000, true},  // after a stall: no burst of frames to catch up
        {13.010, false},
        {13.051, true},
    };
    // Due remembers the frame it last granted, so the steps depend on each other and must run in
    // this order.
    for (const Step& s : steps)
        EXPECT_EQ(feed.Due(s.now), s.due) << s.now;
}

TEST(PanelFeed, AFrameCarriesTheLevelsSinceTheFrameBefore)
{
    PanelFeed feed(11025, 0);
    // 2205 samples are 0.2 s, exactly 300 periods of 1500 Hz, so the RMS comes out at 0.5 /
    // sqrt(2), about 0.354, with no part period to disturb it.
    std::vector<float> heard(2205);
    for (std::size_t i = 0; i < heard.size(); ++i)
        heard[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 1500 * static_cast<double>(i) / 11025));
    // The larger sample is the negative one, so the peak of 0.4 is found only by magnitude.
    const std::vector<float> sent{0.3f, -0.4f};
    feed.Heard(heard.data(), heard.size());
    feed.Sent(sent.data(), sent.size());
    PanelState state;
    state.line = 7;
    feed.Publish(state);
    // Published again with no audio in between, to show that the first frame took the levels with
    // it.
    feed.Publish(state);
    const std::optional<PanelFrame> first = feed.Next();
    const std::optional<PanelFrame> second = feed.Next();
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(feed.Next());
    EXPECT_EQ(first->state.line, 7);
    EXPECT_NEAR(first->inputPeak, 0.5f, 1e-3);
    EXPECT_NEAR(first->inputRms, 0.5 / std::sqrt(2.0), 1e-3);
    EXPECT_FLOAT_EQ(first->outputPeak, 0.4f);
    const auto peak = std::max_element(first->bandDb.begin(), first->bandDb.end());
    EXPECT_NEAR(PanelBinHz(static_cast<int>(peak - first->bandDb.begin())), 1500, kPanelBinHz / 2);
    // Nothing came between: no levels, and the waterfall's row is dark.
    EXPECT_EQ(second->inputPeak, 0.0f);
    EXPECT_EQ(second->outputPeak, 0.0f);
    EXPECT_TRUE(
        std::all_of(second->bandDb.begin(), second->bandDb.end(), [](float db) { return db == kPanelFloorDb; }));
}

std::vector<float> Tone(double hz, double rate)
{
    std::vector<float> out(static_cast<std::size_t>(rate / 5));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return out;
}

// Cuts the bin's centre to whole hertz. The exact comparisons below work because 1500 and 2300 are
// expected as bin centres.
int StrongestHz(const PanelFrame& frame)
{
    const auto peak = std::max_element(frame.bandDb.begin(), frame.bandDb.end());
    return static_cast<int>(PanelBinHz(static_cast<int>(peak - frame.bandDb.begin())));
}

TEST(PanelFeed, WhileTheBoxTransmitsTheWaterfallShowsWhatGoesOnAir)
{
    PanelFeed feed(11025, 48000);
    const std::vector<float> heard = Tone(1500, 11025);
    const std::vector<float> sent = Tone(2300, 48000);
    feed.Heard(heard.data(), heard.size());
    feed.Sent(sent.data(), sent.size());
    // Both sides have delivered audio for this frame, and what was sent must win. The next frame
    // has only heard audio and must go back to it at once.
    feed.Publish({});
    feed.Heard(heard.data(), heard.size());
    feed.Publish({});
    const std::optional<PanelFrame> transmitting = feed.Next();
    const std::optional<PanelFrame> receiving = feed.Next();
    ASSERT_TRUE(transmitting && receiving);
    EXPECT_EQ(StrongestHz(*transmitting), 2300);
    EXPECT_EQ(StrongestHz(*receiving), 1500);
}

// A change of sign does not end a run: 1, 1, -1 is the first clipping. After 0.5 the second begins
// with -1 and goes on into the next call. After 0.1 the 0.999 is the third, so a sample need not
// reach full scale to count.
TEST(PanelFeed, ARunOfClippedSamplesIsOneClipping)
{
    PanelFeed feed(0, 0);
    const std::vector<float> first{0.2f, 1.0f, 1.0f, -1.0f, 0.5f, -1.0f};
    const std::vector<float> second{-1.0f, 0.1f, 0.999f};  // the run goes on across calls
    feed.Heard(first.data(), first.size());
    feed.Heard(second.data(), second.size());
    feed.Publish({});
    const std::optional<PanelFrame> frame = feed.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->clips, 3u);
}

TEST(PanelFeed, AFullRingDropsFramesAndCountsThem)
{
    PanelFeed feed(11025, 0);
    const std::size_t extra = 5;
    // Publishes five frames more than the ring holds, with no reader. Numbering the lines shows
    // afterwards which frames were kept.
    for (std::size_t i = 0; i < PanelFeed::RingFrames + extra; ++i) {
        PanelState state;
        state.line = static_cast<int>(i);
        feed.Publish(state);
    }
    EXPECT_EQ(feed.DroppedFrames(), extra);
    std::vector<int> lines;
    while (const std::optional<PanelFrame> frame = feed.Next())
        lines.push_back(frame->state.line);
    ASSERT_EQ(lines.size(), PanelFeed::RingFrames);
    // The oldest frame is still there, so a full ring refuses new frames and does not overwrite
    // those waiting.
    EXPECT_EQ(lines.front(), 0);
    // Once the panel has read, frames flow again.
    PanelState state;
    state.line = 99;
    feed.Publish(state);
    const std::optional<PanelFrame> next = feed.Next();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->state.line, 99);
}

}  // namespace
}  // namespace kt9
