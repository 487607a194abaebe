// The box's state as the panel shows it, with the box receiving a recording
// and transmitting as the serving loop drives it.
#include "serve/BoxPanel.h"

#include "modem/Channel.h"
#include "modem/Encoder.h"
#include "modem/TestPicture.h"
#include "panel/PanelFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kt9 {
namespace {

constexpr double Rate = 11025;

// The view points into one static string, so it holds only until the next call, which overwrites
// the bytes. Use it at once, as the calls to FromProgram do, and never keep two of them.
std::string_view Bytes(std::initializer_list<unsigned char> bytes)
{
    static std::string keep;
    keep.assign(bytes.begin(), bytes.end());
    return keep;
}

// The share of a row's power that lies within [low, high].
double ShareWithin(const PanelRow& row, double low, double high)
{
    double inside = 0;
    double all = 0;
    for (int bin = 0; bin < kPanelBins; ++bin) {
        // Levels in dB cannot be added, so each is turned back into linear power first: 0 dB gives
        // 1 and -20 dB gives 0.01.
        const double power = std::pow(10.0, row[static_cast<std::size_t>(bin)] / 10.0);
        all += power;
        if (PanelBinHz(bin) >= low && PanelBinHz(bin) <= high)
            inside += power;
    }
    return inside / all;
}

// Receives a Martin 1 picture shifted up by 100 Hz and looks at the panel's state before it, at
// its start, at its middle and after its end.
TEST(BoxPanel, ARecordingHeardHighShowsItsMistuningLinesAndTones)
{
    const double shift = 100;
    // Declared before the box, whose callback keeps a reference to it, so that it is destroyed
    // after the box.
    PanelFeed feed(Rate, 0);
    BoxConfig config;
    config.rxRate = Rate;
    config.rxFile = Audio{ShiftFrequency(EncodePicture(TestPicture(), *FindAirMode("m1"), Rate), Rate, shift), Rate};
    config.heard = [&feed](const float* s, std::size_t n) { feed.Heard(s, n); };
    Box box(std::move(config), nullptr, nullptr);
    // The program's initialisation, then a receive start.
    box.FromProgram(Bytes({0xFF, 0x0B, 0xFF, 0x02, 0xFF, 0x01}), 0.0);
    EXPECT_EQ(PanelStateOf(box, true).activity, BoxActivity::Waiting);
    // Before the first picture there is no measured value, and the field is empty, not zero.
    EXPECT_FALSE(PanelStateOf(box, true).mistuningHz);

    std::optional<PanelState> first;
    std::optional<PanelState> middle;
    std::optional<PanelFrame> middleFrame;
    double now = 0;
    // Runs until the middle has been seen and a picture is complete. The limit of 1300 turns of
    // 0.1 s, or 130 s of air, makes a reception that never ends fail the test and not hang it.
    for (int turn = 0; turn < 1300 && !(middle && box.Reception().LastPicture()); ++turn) {
        box.ProduceReceive(static_cast<std::size_t>(Rate / 10), now += 0.1);
        const PanelState s = PanelStateOf(box, true);
        if (s.activity == BoxActivity::Receiving && !first)
            first = s;
        if (s.activity == BoxActivity::Receiving && s.line >= 128 && !middle) {
            middle = s;
            feed.Publish(s);
            middleFrame = feed.Next();
        }
    }
    ASSERT_TRUE(first && middle && middleFrame);
    EXPECT_STREQ(first->mode, "Martin 1");
    ASSERT_TRUE(first->mistuningHz);
    EXPECT_NEAR(*first->mistuningHz, shift, 10);
    EXPECT_LT(first->line, 3);

    // Exact, because a turn of 0.1 s is shorter than a Martin 1 line of about 0.45 s, so the count
    // cannot jump over 128.
    EXPECT_EQ(middle->line, 128);
    ASSERT_TRUE(middle->snrDb);
    EXPECT_GT(*middle->snrDb, 30);  // a clean recording
    ASSERT_TRUE(middle->mistuningHz);
    EXPECT_NEAR(*middle->mistuningHz, shift, 10);
    // The waterfall: the picture's tones lie between sync and white, all
    // shifted up.
    EXPECT_GT(ShareWithin(middleFrame->bandDb, 1200 + shift - 30, 2300 + shift + 30), 0.95);
    // With the shift and the margin of 30 Hz the picture lies from 1270 to 2430 Hz. Sync tones
    // shown at their unshifted 1200 Hz would fall into the range tested here.
    EXPECT_LT(ShareWithin(middleFrame->bandDb, kPanelLowHz, 1200 + shift - 30), 0.02);
    EXPECT_GT(middleFrame->inputPeak, 0.4f);

    const PanelState after = PanelStateOf(box, true);
    EXPECT_EQ(after.activity, BoxActivity::Waiting);
    EXPECT_STREQ(after.lastPictureMode, "Martin 1");
    EXPECT_GT(after.lastPictureTime, 0);
    // The noise figure goes away with the picture, while the mistuning last measured stays on
    // show.
    EXPECT_FALSE(after.snrDb);
    ASSERT_TRUE(after.mistuningHz);
    EXPECT_NEAR(*after.mistuningHz, shift, 10);
}

// Drives a transmission from the program's side: start, two lines of data, some air played, then
// stop.
TEST(BoxPanel, ATransmissionKeysAndShowsItsLinesAndLevel)
{
    PanelFeed feed(0, 0);
    BoxConfig config;
    config.sent = [&feed](const float* s, std::size_t n) { feed.Sent(s, n); };
    Box box(std::move(config), nullptr, nullptr);
    EXPECT_FALSE(PanelStateOf(box, false).pttOn);
    EXPECT_FALSE(PanelStateOf(box, false).programConnected);
    box.FromProgram(Bytes({0xFF, 0x0D, 0xFF, 0x0D, 0x01}), 0.0);
    PanelState s = PanelStateOf(box, true);
    EXPECT_EQ(s.activity, BoxActivity::Transmitting);
    EXPECT_TRUE(s.pttOn);
    EXPECT_STREQ(s.mode, "Martin 1");
    EXPECT_EQ(s.line, 0);
    // Two lines from the program, and air into the second.
    std::string lines;
    // Each line is a full line of equal sample bytes with one more byte, 0x01, after it.
    for (int line = 0; line < 2; ++line)
        lines += std::string(static_cast<std::size_t>(ProtocolLineBytes(*FindAirMode("m1"))), '\x80') + '\x01';
    box.FromProgram(lines, 0.0);
    std::vector<float> air;
    // The header's 0.91 s plus one and a half lines ends inside the second line, which the panel
    // counts as 2. Before any air was played it showed 0.
    const double visAndLineAndHalf = 0.91 + 1.5 * FindAirMode("m1")->lineMs / 1000;
    box.PullTransmit(static_cast<std::size_t>(box.TxRate() * visAndLineAndHalf), air);
    // Pulling samples and reporting them as played are separate steps. Both are done before the
    // state is read, so that the line shown matches the air.
    box.TransmitPlayed(air.size());
    feed.Publish(PanelStateOf(box, true));
    const std::optional<PanelFrame> frame = feed.Next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->state.line, 2);
    EXPECT_NEAR(frame->outputPeak, kAirLevel, 0.01);
    box.FromProgram(Bytes({0xFF, 0x04}), 0.0);
    s = PanelStateOf(box, true);
    EXPECT_FALSE(s.pttOn);
    // No receive was started in this test, so the box ends up Idle, where the receiving test above
    // ends in Waiting.
    EXPECT_EQ(s.activity, BoxActivity::Idle);
}

}  // namespace
}  // namespace kt9
