// The decoder as the converter runs it: audio in small pieces, events as lines end.

#include "CachedTestPicture.h"
#include "Fixtures.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt9 {
namespace {

// Feeds a clean picture in pieces of 333 samples and checks the whole event sequence, one start,
// then the lines by index, then one end.
TEST(Streaming, EventsComeInOrderWithWholeEvenLines)
{
    const AirMode& m = *FindAirMode("m2");
    Decoder decoder(test::kTestRate);
    decoder.SetCurrentMode(m);
    const auto events = test::Events(
        decoder, test::WithSilence(EncodePicture(CachedTestPicture(), m, test::kTestRate), test::kTestRate), 333);
    // One start, 256 lines and one end make 258. This is an assertion because the loop below reads
    // events[1 + k], which would run past the end of a shorter list.
    ASSERT_EQ(events.size(), 258u);
    EXPECT_EQ(events.front().kind, DecoderEvent::PictureStart);
    EXPECT_TRUE(events.front().viaVis);
    EXPECT_NEAR(events.front().mistuningHz, 0, 5);
    for (int k = 0; k < kLinesPerPicture; ++k) {
        const DecoderEvent& e = events[1 + k];
        ASSERT_EQ(e.kind, DecoderEvent::Line);
        EXPECT_EQ(e.lineIndex, k);
        ASSERT_EQ(e.samples.size(), 510u);
        // Stops at the first odd sample, so that a broken decoder gives one message and not one
        // for each of the 256 * 510 samples.
        for (std::uint8_t v : e.samples)
            ASSERT_EQ(v % 2, 0);
    }
    EXPECT_EQ(events.back().kind, DecoderEvent::PictureEnd);
    EXPECT_EQ(events.back().lineIndex, kLinesPerPicture);
}

// Two decoders get the same audio, one in pieces of 100 samples and one in a single push.
TEST(Streaming, PieceSizeDoesNotChangeThePicture)
{
    const AirMode& m = *FindAirMode("t2");
    const auto audio = test::WithSilence(EncodePicture(CachedTestPicture(), m, test::kTestRate), test::kTestRate);
    Decoder a(test::kTestRate), b(test::kTestRate);
    a.SetCurrentMode(m);
    b.SetCurrentMode(m);
    const auto small = test::Lines(test::Events(a, audio, 100));
    const auto whole = test::Lines(test::Events(b, audio, audio.size()));
    // Counted and reported once for the whole picture. A difference of 2 passes and 3 counts. The
    // subtraction is done in int, so 0 against 2 gives -2 and does not wrap round.
    int differing = 0;
    for (int k = 0; k < kLinesPerPicture; ++k)
        for (std::size_t i = 0; i < small[k].size(); ++i)
            differing += std::abs(small[k][i] - whole[k][i]) > 2;
    EXPECT_EQ(differing, 0);
    // Agreement alone would also hold for two pictures that are wrong in the same way, so one of
    // them is measured against the source.
    EXPECT_GE(test::Psnr(small, CachedTestPicture(), m), 35);
}

TEST(Streaming, AudioEndingInsideThePictureEndsItShort)
{
    const AirMode& m = *FindAirMode("t2");
    auto audio = EncodePicture(CachedTestPicture(), m, test::kTestRate);
    audio.resize(audio.size() / 2);
    Decoder decoder(test::kTestRate);
    decoder.SetCurrentMode(m);
    const auto events = test::Events(decoder, audio, 4096);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, DecoderEvent::PictureEnd);
    int lines = 0;
    for (const auto& e : events)
        lines += e.kind == DecoderEvent::Line;
    // The end event carries the number of lines that were really delivered, not the full picture
    // height.
    EXPECT_EQ(events.back().lineIndex, lines);
    EXPECT_GT(lines, 100);
    EXPECT_LT(lines, 140);
}

TEST(Streaming, ModeSwitchEndsThePictureInProgress)
{
    const AirMode& m = *FindAirMode("s2");
    const auto audio = EncodePicture(CachedTestPicture(), m, test::kTestRate);
    Decoder decoder(test::kTestRate);
    decoder.SetCurrentMode(m);
    // Pushed directly, without draining the events, so that the mode changes while the picture is
    // still open.
    decoder.Push(audio.data(), audio.size() / 2);
    decoder.SetCurrentMode(*FindAirMode("m1"));
    std::vector<DecoderEvent> events;
    // Empties the queue completely. Otherwise the last check, that the second half yields no
    // event, could find one left from the first half.
    while (auto e = decoder.Poll())
        events.push_back(std::move(*e));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, DecoderEvent::PictureEnd);
    EXPECT_LT(events.back().lineIndex, kLinesPerPicture);
    // The length is the size less the first half, so an odd sample is not lost: 7 samples go in as
    // 3 and 4.
    decoder.Push(audio.data() + audio.size() / 2, audio.size() - audio.size() / 2);
    EXPECT_FALSE(decoder.Poll());  // the rest is Scottie, no longer the current mode
}

TEST(Streaming, PicturesOneAfterAnother)
{
    const AirMode& m = *FindAirMode("m2");
    auto audio = EncodePicture(CachedTestPicture(), m, test::kTestRate);
    // Mirrored left to right, so the second picture differs from the first. It is appended with no
    // gap: its header follows the first picture's last sample at once.
    const auto second = EncodePicture(CachedTestPicture().mirrored(true, false), m, test::kTestRate);
    audio.insert(audio.end(), second.begin(), second.end());
    Decoder decoder(test::kTestRate);
    decoder.SetCurrentMode(m);
    int starts = 0, ends = 0;
    for (const auto& e : test::Events(decoder, test::WithSilence(audio, test::kTestRate), 4096)) {
        // Only starts found through the VIS and ends with the full line count are counted, so a
        // picture that is cut short by the next one makes the test fail.
        starts += e.kind == DecoderEvent::PictureStart && e.viaVis;
        ends += e.kind == DecoderEvent::PictureEnd && e.lineIndex == kLinesPerPicture;
    }
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(ends, 2);
}

}  // namespace
}  // namespace kt9

namespace kt9 {
namespace {

// A strong tone just below the band: the receive band-pass keeps it out.
TEST(Streaming, BandPassKeepsOutAToneBelowTheBand)
{
    const AirMode& m = *FindAirMode("s2");
    auto audio = test::WithSilence(EncodePicture(CachedTestPicture(), m, test::kTestRate), test::kTestRate);
    for (std::size_t n = 0; n < audio.size(); ++n)
        audio[n] +=
            0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * 700 * static_cast<double>(n) / test::kTestRate));
    double psnr[2];
    // The flag is also the index: psnr[1] is with the filter and psnr[0] without. Each turn has
    // its own decoder, so nothing carries over from one run to the other.
    for (bool on : {true, false}) {
        Decoder decoder(test::kTestRate);
        decoder.SetCurrentMode(m);
        decoder.SetFilter(on);
        psnr[on] = test::Psnr(test::Lines(test::Events(decoder, audio, 4096)), CachedTestPicture(), m);
    }
    EXPECT_GE(psnr[1], 33);
    // Shows that the tone does harm when the filter is off. Without this check the test would also
    // pass with a tone that the decoder ignores anyway.
    EXPECT_LT(psnr[0], psnr[1] - 6);
}

}  // namespace
}  // namespace kt9
