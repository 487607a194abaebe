// The VIS header as the decoder reads it where its tones are not clean.

#include "CachedTestPicture.h"
#include "Fixtures.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt9 {
namespace {

constexpr double kRate = 48000;
constexpr double kBitMs = 30;

// A Martin 1 header (code 44) whose bit 0 and parity bit hold, for the first 65 % of
// each, the tones of code 45, which no mode has; then the tones of 44. Read where the
// header lies, the header spells 45 with less doubt than any place spells 44: a little
// later, where most of those two bits is 44's, the other bits are read partly across
// their edges.
std::vector<float> SplitHeader()
{
    constexpr int kKnown = 44, kUnknown = 45;
    constexpr double kUnknownShare = 0.65;
    ToneWriter tone(kRate);
    std::vector<float> out;
    tone.Tone(kLeaderHz, 300, out);
    tone.Tone(kSyncHz, 10, out);
    tone.Tone(kLeaderHz, 300, out);
    tone.Tone(kSyncHz, kBitMs, out);
    auto bitHz = [](int code, int bit) {
        const int ones = std::popcount(static_cast<unsigned>(code));
        const bool one = bit < 7 ? (code >> bit) & 1 : ones % 2;
        return one ? kVisOneHz : kVisZeroHz;
    };
    for (int bit = 0; bit < 8; ++bit) {
        if (bitHz(kKnown, bit) == bitHz(kUnknown, bit)) {
            tone.Tone(bitHz(kKnown, bit), kBitMs, out);
            continue;
        }
        tone.Tone(bitHz(kUnknown, bit), kUnknownShare * kBitMs, out);
        tone.Tone(bitHz(kKnown, bit), (1 - kUnknownShare) * kBitMs, out);
    }
    tone.Tone(kSyncHz, kBitMs, out);
    return out;
}

TEST(VisHeader, AReadingWithSomeModesCodeBeatsABetterOneWithACodeNoModeHas)
{
    // Around a coarse hit the place with the least doubt may be read across part of
    // its bits, its code at random: a code some mode has is the header, whatever the
    // scores say.
    const AirMode& m1 = *FindAirMode("m1");
    std::vector<float> audio = SplitHeader();
    const std::vector<float> picture = EncodePicture(CachedTestPicture(), m1, kRate);
    const auto header = static_cast<std::ptrdiff_t>(std::lround((910 + m1.firstSyncMs) * kRate / 1000));
    audio.insert(
        audio.end(), picture.begin() + header, picture.begin() + header + static_cast<std::ptrdiff_t>(3 * kRate));
    Decoder decoder(kRate);
    decoder.SetAnyVis(true);
    const auto events = test::Events(decoder, test::WithSilence(audio, kRate), 4096);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, DecoderEvent::PictureStart);
    EXPECT_EQ(events.front().mode, &m1);
    EXPECT_TRUE(events.front().viaVis);
}

}  // namespace
}  // namespace kt9
