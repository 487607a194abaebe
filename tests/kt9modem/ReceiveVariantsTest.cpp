// What real senders add or vary, and what the receiver must still take.

#include "CachedTestPicture.h"
#include "Fixtures.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"

#include <gtest/gtest.h>

#include <random>

namespace kt9 {
namespace {

// The lines go out with no VIS before them, so a decoder has only their syncs to find the mode and
// the first row by.
std::vector<float> LinesOnly(const AirMode& mode)
{
    std::vector<float> audio;
    Encoder encoder(mode, test::kTestRate);
    for (int row = 0; row < kLinesPerPicture; ++row)
        encoder.Line(PictureRowToProtocolLine(CachedTestPicture(), row, mode), audio);
    return audio;
}

void Append(std::vector<float>& to, const std::vector<float>& more) { to.insert(to.end(), more.begin(), more.end()); }

// The result points into the given vector, or is null when no picture started, so callers keep the
// events in a local for as long as they use it.
const DecoderEvent* FirstStart(const std::vector<DecoderEvent>& events)
{
    for (const DecoderEvent& e : events)
        if (e.kind == DecoderEvent::PictureStart)
            return &e;
    return nullptr;
}

TEST(ReceiveVariants, ToneCallBeforeAndCallSignBurstAfter)
{
    for (const char* name : {"m1", "s2", "t2"}) {
        const AirMode& m = *FindAirMode(name);
        std::vector<float> audio;
        ToneWriter tones(test::kTestRate);
        for (double hz : {1900, 1500, 1900, 1500, 2300, 1500, 2300, 1500})
            tones.Tone(hz, 100, audio);
        Append(audio, EncodePicture(CachedTestPicture(), m, test::kTestRate));
        // A call-sign burst in FSK, 1900 / 2100 Hz at 45.45 baud.
        std::mt19937 rng(3);
        // At 45.45 baud a bit lasts 22 ms, so 90 bits make about two seconds of tones right after
        // the last line. The fixed seed gives the same bits on every run.
        for (int bit = 0; bit < 90; ++bit)
            tones.Tone(rng() % 2 ? 2100 : 1900, 22, audio);
        const auto got = DecodeSamples(test::WithSilence(audio, test::kTestRate), test::kTestRate, nullptr);
        ASSERT_TRUE(got) << name;
        EXPECT_EQ(got->mode, &m) << name;
        // The grid is compared with the whole picture, so tones taken for picture lines at either
        // end would lower the figure.
        EXPECT_GE(test::Psnr(got->grid, CachedTestPicture(), m), 35) << name;
    }
}

TEST(ReceiveVariants, MissingVisLocksOnTheSyncsOfTheCurrentMode)
{
    for (const char* name : {"m1", "s1", "t180", "m2"}) {
        const AirMode& m = *FindAirMode(name);
        Decoder decoder(test::kTestRate);
        // Without a VIS the decoder is told which mode to look for; the test below leaves even
        // that out.
        decoder.SetCurrentMode(m);
        const auto events = test::Events(decoder, test::WithSilence(LinesOnly(m), test::kTestRate), 4096);
        const DecoderEvent* start = FirstStart(events);
        ASSERT_NE(start, nullptr) << name;
        EXPECT_FALSE(start->viaVis) << name;
        EXPECT_EQ(start->mode, &m) << name;
        // Locked on the first syncs: every line lands in its row.
        EXPECT_GE(test::Psnr(test::Lines(events), CachedTestPicture(), m), 35) << name;
    }
}

TEST(ReceiveVariants, WithoutVisOrModeTheBestLockingModeIsTaken)
{
    const AirMode& s2 = *FindAirMode("s2");
    const auto got = DecodeSamples(test::WithSilence(LinesOnly(s2), test::kTestRate), test::kTestRate, nullptr);
    ASSERT_TRUE(got);
    // Nothing but the line timing names the mode here, so settling on another one would fail even
    // if some picture came out.
    EXPECT_EQ(got->mode, &s2);
    EXPECT_GE(test::Psnr(got->grid, CachedTestPicture(), s2), 35);
}

TEST(ReceiveVariants, DamagedVisFallsBackToSyncLock)
{
    const AirMode& m = *FindAirMode("t1");
    std::vector<float> audio;
    ToneWriter tones(test::kTestRate);
    // A header whose bit 2 reads wrong: the parity no longer holds.
    tones.Tone(kLeaderHz, 300, audio);
    tones.Tone(kSyncHz, 10, audio);
    tones.Tone(kLeaderHz, 300, audio);
    tones.Tone(kSyncHz, 30, audio);
    int ones = 0;
    // The parity bit makes the number of ones even over all eight bits, so the ones in the seven
    // code bits are counted first.
    for (int bit = 0; bit < 7; ++bit)
        ones += (m.vis >> bit) & 1;
    for (int bit = 0; bit < 8; ++bit) {
        bool one = bit < 7 ? (m.vis >> bit) & 1 : ones % 2;
        // The flip comes after the parity was worked out from the true code. With three ones the
        // parity bit is 1 and the total 4; turning bit 2 over makes it 3 or 5, which is odd
        // whatever the bit was.
        if (bit == 2)
            one = !one;
        tones.Tone(one ? kVisOneHz : kVisZeroHz, 30, audio);
    }
    tones.Tone(kSyncHz, 30, audio);
    Append(audio, LinesOnly(m));
    Decoder decoder(test::kTestRate);
    decoder.SetCurrentMode(m);
    const auto events = test::Events(decoder, test::WithSilence(audio, test::kTestRate), 4096);
    const DecoderEvent* start = FirstStart(events);
    ASSERT_NE(start, nullptr);
    // The start must come from the syncs: a true viaVis would mean that the broken header had been
    // accepted.
    EXPECT_FALSE(start->viaVis);
    EXPECT_GE(test::Psnr(test::Lines(events), CachedTestPicture(), m), 35);
}

TEST(ReceiveVariants, PictureStartingOffWhereTheVisPutsItIsFoundByItsSyncs)
{
    // A stop bit cut short or drawn out (as a fade may make it look): the picture
    // lies farther from the VIS than the first sync's search around its place.
    for (const char* name : {"m1", "t2"})
        for (const double offsetMs : {-16.0, 20.0}) {
            const AirMode& m = *FindAirMode(name);
            const std::string what = std::string(name) + " " + std::to_string(offsetMs) + " ms";
            std::vector<float> audio;
            Encoder(m, test::kTestRate).Vis(audio);
            const auto change = static_cast<std::ptrdiff_t>(std::abs(offsetMs) / 1000 * test::kTestRate);
            // The tail is copied out before audio changes, because resizing or appending can
            // invalidate iterators into it. Dropping it moves the picture 16 ms early; adding it a
            // second time moves it 20 ms late.
            const std::vector<float> stopBitEnd(audio.end() - change, audio.end());
            if (offsetMs < 0)
                audio.resize(audio.size() - stopBitEnd.size());
            else
                Append(audio, stopBitEnd);
            Append(audio, LinesOnly(m));
            Decoder decoder(test::kTestRate);
            decoder.SetCurrentMode(m);
            const auto events = test::Events(decoder, test::WithSilence(audio, test::kTestRate), 4096);
            const DecoderEvent* start = FirstStart(events);
            ASSERT_NE(start, nullptr) << what;
            // The VIS still has to count as the source of the start, although the place of the
            // first line must then be corrected from the syncs.
            EXPECT_TRUE(start->viaVis) << what;
            EXPECT_GE(test::Psnr(test::Lines(events), CachedTestPicture(), m), 35) << what;
        }
}

TEST(ReceiveVariants, VisOfAnotherModeIsIgnored)
{
    Decoder decoder(test::kTestRate);
    decoder.SetCurrentMode(*FindAirMode("m1"));
    const auto events =
        test::Events(decoder, EncodePicture(CachedTestPicture(), *FindAirMode("s1"), test::kTestRate), 4096);
    // The audio holds the whole s1 picture, so neither its VIS nor the many syncs after it may
    // start anything while m1 is the current mode.
    EXPECT_EQ(FirstStart(events), nullptr);
}

TEST(ReceiveVariants, TolvekWithShorterSyncAndLongerPorch)
{
    // A copy is changed, so the mode in the table keeps its own timing for the decoder and for
    // other tests.
    AirMode variant = *FindAirMode("Tolvek 180");
    variant.steps[0].ms = 5.0;  // sync
    variant.steps[1].ms = 1.0;  // porch
    // The line time has to be the sum of the changed steps, here 6 ms plus three scans, or the
    // encoder's description of the line would contradict itself.
    variant.lineMs = 5.0 + 1.0 + 3 * variant.scanMs;
    const auto got =
        DecodeSamples(test::WithSilence(EncodePicture(CachedTestPicture(), variant, test::kTestRate), test::kTestRate),
            test::kTestRate, nullptr);
    ASSERT_TRUE(got);
    // The name is compared because variant is a local copy that the decoder has never seen, so its
    // address could not match.
    EXPECT_STREQ(got->mode->name, "Tolvek 180");
    EXPECT_GE(test::Psnr(got->grid, CachedTestPicture(), variant), 35);
}

TEST(ReceiveVariants, TolvekScansSplitTwoFourTwo)
{
    for (const char* name : {"t1", "t2"}) {
        const AirMode& m = *FindAirMode(name);
        const AirMode* variant = ReceiveVariant(m);
        ASSERT_NE(variant, nullptr) << name;
        // Both ways of sharing out the scan time are sent, since taking the 2:4:2 senders must not
        // cost the equal ones.
        for (const AirMode* sent : {variant, &m}) {
            const auto audio =
                test::WithSilence(EncodePicture(CachedTestPicture(), *sent, test::kTestRate), test::kTestRate);
            for (int noisy = 0; noisy < 2; ++noisy) {
                // Noise is added in place, so each pass works on its own copy and the clean audio
                // stays as it was.
                auto heard = audio;
                if (noisy)
                    test::AddNoise(heard, 10, test::kTestRate, 4);
                const auto got = DecodeSamples(heard, test::kTestRate, nullptr);
                const std::string what =
                    std::string(name) + (sent == &m ? " equal" : " 2:4:2") + (noisy ? " 10 dB" : "");
                ASSERT_TRUE(got) << what;
                // Whichever timing was heard, the mode reported is the table's own and not the
                // variant, so users of the result see a single mode.
                EXPECT_EQ(got->mode, &m) << what;
                // Noise at 10 dB lowers the bar from 35 to 26, while the mode must still be told
                // correctly.
                EXPECT_GE(test::Psnr(got->grid, CachedTestPicture(), m), noisy ? 26 : 35) << what;
            }
        }
    }
}

}  // namespace
}  // namespace kt9
