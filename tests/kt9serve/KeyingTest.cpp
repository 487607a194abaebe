// The transmitter keyed around a transmission, on the clock the box's air
// time runs by (its samples), with the rig control library's dummy rig
// keyed as the serving loop keys it: exactly while the box transmits.
#include "serve/Box.h"
#include "serve/HamlibPtt.h"
#include "serve/PttSwitch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kt9 {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr double AirRate = 11025.0;

std::string_view View(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

Bytes ProgramLine(const AirMode& mode, int row)
{
    Bytes line(static_cast<std::size_t>(ProtocolLineBytes(mode)), static_cast<std::uint8_t>(((row * 7) & 0xFE) | 2));
    line.push_back(0x01);
    return line;
}

double Ms(std::uint64_t samples) { return 1000.0 * static_cast<double>(samples) / AirRate; }

TEST(Keying, KeyedTheLeadBeforeTheFirstSoundAndReleasedTheTailAfterTheLast)
{
    const struct Case {
        double lead;
        double tail;
    } cases[] = {{0.150, 0.050}, {0.400, 0.0}, {0.0, 0.300}};
    for (const Case& c : cases) {
        std::string error;
        std::unique_ptr<HamlibPtt> rig = HamlibPtt::Open(1, "", 0, &error);
        ASSERT_TRUE(rig) << error;
        HamlibPtt* dummy = rig.get();
        PttSwitch ptt(
            std::move(rig), [](const std::string&) {}, [](const std::string& t) { ADD_FAILURE() << t; });
        BoxConfig config;
        config.txRate = AirRate;
        config.txLeadSeconds = c.lead;
        config.txTailSeconds = c.tail;
        Box box(config, nullptr, nullptr);
        const AirMode& mode = *FindAirMode("m2");
        int row = 3;
        box.FromProgram(View(Bytes{0xFF, 0x0D}), 0.0);
        Bytes first{0xFF, 0x0D, 0x01};
        for (int i = 0; i < 2; ++i)
            for (const std::uint8_t b : ProgramLine(mode, row++))
                first.push_back(b);
        box.FromProgram(View(first), 0.0);

        // As the serving loop drives a sound card: a quarter second queued
        // ahead, the card taking 2 ms at a time. A sample goes out when the
        // card takes it.
        constexpr std::size_t turn = 22;
        const auto ahead = static_cast<std::uint64_t>(0.25 * AirRate);
        std::uint64_t pulled = 0;
        std::uint64_t played = 0;
        std::optional<std::uint64_t> keyedAt, releasedAt, finishedAt, firstSound;
        std::uint64_t lastSound = 0;
        std::vector<float> air;
        while (played < static_cast<std::uint64_t>(120 * AirRate) && !releasedAt) {
            ASSERT_TRUE(ptt.Key(box.Transmitting()));
            const std::optional<bool> keyed = dummy->RigKeyed();
            ASSERT_TRUE(keyed);
            if (*keyed && !keyedAt)
                keyedAt = played;
            if (!*keyed && keyedAt)
                releasedAt = played;
            air.clear();
            const std::size_t n = box.PullTransmit(static_cast<std::size_t>(ahead - (pulled - played)), air);
            for (std::size_t i = 0; i < n; ++i)
                if (std::fabs(air[i]) > 1e-3f) {
                    if (!firstSound)
                        firstSound = pulled + i;
                    lastSound = pulled + i;
                }
            pulled += n;
            played = std::min(played + turn, pulled);
            box.TransmitPlayed(played);
            for (const char byte : box.TakeOutput()) {
                if (byte == 0x01)
                    box.FromProgram(View(ProgramLine(mode, row++)), 0.0);
                else if (static_cast<std::uint8_t>(byte) == 0xFF)
                    finishedAt = played;
            }
        }
        ASSERT_TRUE(keyedAt && firstSound && releasedAt && finishedAt) << c.lead;
        EXPECT_EQ(*keyedAt, 0u);
        EXPECT_NEAR(Ms(*firstSound - *keyedAt), 1000 * c.lead, 20.0) << c.lead;
        EXPECT_NEAR(Ms(*releasedAt - (lastSound + 1)), 1000 * c.tail, 20.0) << c.tail;
        // The program hears the end as the picture's last sound goes out; the
        // tail follows it on air.
        EXPECT_NEAR(Ms(*finishedAt - (lastSound + 1)), 0.0, 20.0);
        // All 256 lines of Martin 2 went out between.
        EXPECT_GT(Ms(lastSound - *firstSound), 57000.0);
        EXPECT_EQ(box.LinesAired(), 256);
    }
}

TEST(Keying, ATransmissionThatCannotBeKeyedEndsForTheProgramAtOnce)
{
    BoxConfig config;
    config.txRate = AirRate;
    config.txLeadSeconds = 0.150;
    Box box(config, nullptr, nullptr);
    const AirMode& mode = *FindAirMode("m1");
    box.FromProgram(View(Bytes{0xFF, 0x0D}), 0.0);
    ASSERT_TRUE(box.Transmitting());
    box.RefuseTransmission();
    EXPECT_FALSE(box.Transmitting());
    EXPECT_EQ(box.TakeOutput(), "\xFF");

    // The rest of it, up to the program's FF 04, goes nowhere.
    Bytes rest{0xFF, 0x0D, 0x01};
    for (const std::uint8_t b : ProgramLine(mode, 3))
        rest.push_back(b);
    box.FromProgram(View(rest), 0.0);
    EXPECT_FALSE(box.Transmitting());
    std::vector<float> air;
    EXPECT_EQ(box.PullTransmit(1000, air), 0u);
    EXPECT_EQ(box.TakeOutput(), "");

    const int before = box.TransmissionNumber();
    box.FromProgram(View(Bytes{0xFF, 0x04, 0xFF, 0x0D}), 0.0);
    EXPECT_TRUE(box.Transmitting());
    EXPECT_EQ(box.TransmissionNumber(), before + 1);
}

}  // namespace
}  // namespace kt9
