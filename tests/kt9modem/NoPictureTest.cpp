// Audio that holds no picture gives none, a picture after it decodes as if alone,
// and a picture whose VIS was lost still starts by its syncs.

#include "Decoder.h"
#include "Encoder.h"
#include "Fixtures.h"
#include "NoiseSource.h"
#include "TestPicture.h"

#include <gtest/gtest.h>

namespace kt9 {
namespace {

const QImage& Picture() {
    static const QImage picture = TestPicture();
    return picture;
}

// The transmission without its VIS header, as heard when the header was lost.
std::vector<float> WithoutVis(const AirMode& mode, double rate) {
    std::vector<float> vis;
    Encoder(mode, rate).Vis(vis);
    const std::vector<float> whole = EncodePicture(Picture(), mode, rate);
    return {whole.begin() + static_cast<std::ptrdiff_t>(vis.size()), whole.end()};
}

TEST(NoPicture, SyncLockWithoutVisAt10dBInEveryMode) {
    constexpr double kRate = 11025;
    unsigned seed = 1;
    for (const AirMode& m : AirModes()) {
        std::vector<float> audio = test::WithSilence(WithoutVis(m, kRate), kRate);
        test::AddNoise(audio, 10, kRate, seed++);
        Decoder decoder(kRate);
        decoder.SetCurrentMode(m);
        const auto events = test::Events(decoder, audio, 4096);
        ASSERT_FALSE(events.empty()) << m.name;
        EXPECT_EQ(events.front().kind, DecoderEvent::PictureStart) << m.name;
        EXPECT_FALSE(events.front().viaVis) << m.name;
        EXPECT_EQ(events.front().mode, &m) << m.name;
        EXPECT_GE(test::Psnr(test::Lines(events), Picture(), m), 24) << m.name;
    }
}

}  // namespace
}  // namespace kt9
