#include "serve/Box.h"

#include "serve/ModeRecords.h"
#include "modem/ProtocolLine.h"
#include "modem/TestPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kt9 {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes RecordOf(const char* mode)
{
    for (const ModeRecord& r : ModeRecords())
        if (std::string(r.mode) == mode)
            return {r.bytes.begin(), r.bytes.end()};
    return {};
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

std::string_view View(const Bytes& b)
{
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

TEST(Box, CommandsSetModeAndFilterAndSayNothing)
{
    Bytes damaged = RecordOf("s1");
    damaged[6] = 0x00;
    const struct Case {
        Bytes bytes;
        const char* mode;
        bool filter;
        const char* reported;
    } cases[] = {
        {Join({{0xFF, 0x0B, 0xFF, 0x01}, RecordOf("m1"), {0xFF, 0x06, 0xFF, 0x02}}), "Martin 1", true, "reset"},
        {RecordOf("sdx"), "Scottie DX", true, "mode Scottie DX"},
        {Join({RecordOf("t2"), {0xFF, 0x05}}), "Tolvek 2", false, "mode Tolvek 2"},
        {Join({RecordOf("s2"), damaged}), "Scottie 2", true, "mode record not recognised; the mode stays Scottie 2"},
        {Join({{0xFF, 0x05}, RecordOf("m2")}), "Martin 2", true, "mode Martin 2"},   // the record's FF 06
        {Join({RecordOf("t180"), {0xFF, 0x05, 0xFF, 0x0B}}), "Martin 1", true, "reset"},
        {{0xFF, 0x33}, "Martin 1", true, "unknown command FF 33 ignored"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Box box(BoxConfig{}, [&](const std::string& t) { log.push_back(t); }, nullptr);
        box.FromProgram(View(c.bytes), 0.0);
        EXPECT_STREQ(box.Mode().name, c.mode) << c.reported;
        EXPECT_EQ(box.FilterOn(), c.filter) << c.reported;
        ASSERT_FALSE(log.empty()) << c.reported;
        EXPECT_EQ(log.back(), c.reported);
        EXPECT_EQ(box.TakeOutput(), "") << c.reported;
    }
}

TEST(Box, AModeRecordDuringATransmissionTakesEffectAfterIt)
{
    Box box(BoxConfig{}, nullptr, nullptr);
    box.FromProgram(View(Join({RecordOf("m2"), {0xFF, 0x0D, 0xFF, 0x0D, 0x01}})), 0.0);
    ASSERT_TRUE(box.Transmitting());
    std::vector<float> audio;
    box.PullTransmit(1000, audio);
    box.FromProgram(View(RecordOf("s1")), 0.0);
    EXPECT_STREQ(box.Mode().name, "Scottie 1");
    // The picture on air keeps the timing its VIS announced.
    EXPECT_TRUE(box.Transmitting());
    box.FromProgram(View(Bytes{0xFF, 0x04}), 0.0);
    EXPECT_FALSE(box.Transmitting());
    box.FromProgram(View(Bytes{0xFF, 0x0D}), 0.0);
    ASSERT_TRUE(box.Transmitting());
    EXPECT_EQ(box.TransmissionNumber(), 2);
}

}  // namespace
}  // namespace kt9

namespace kt9 {
namespace {

TEST(Box, SaysNothingOfWhatItHearsWhileItTransmits)
{
    constexpr double rate = 11025.0;
    BoxConfig config;
    config.rxRate = rate;
    config.demo = true;
    Box box(config, nullptr, nullptr);
    box.FromProgram(View(Join({RecordOf("m2"), {0xFF, 0x01}})), 0.0);
    // The demo starts a second after the receive start; VIS, then lines.
    box.ProduceReceive(static_cast<std::size_t>(3 * rate), 0.0);
    const std::string before = box.TakeOutput();
    ASSERT_GT(before.size(), 511u);
    EXPECT_EQ(static_cast<unsigned char>(before[0]), 0xFF);

    box.FromProgram(View(Bytes{0xFF, 0x0D}), 0.0);
    box.ProduceReceive(static_cast<std::size_t>(2 * rate), 0.0);
    EXPECT_EQ(box.TakeOutput(), "");

    box.FromProgram(View(Bytes{0xFF, 0x04}), 0.0);
    box.ProduceReceive(static_cast<std::size_t>(2 * rate), 0.0);
    const std::string after = box.TakeOutput();
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.size() % 511, 0u);
    EXPECT_EQ(after.find('\xFF'), std::string::npos);
}

}  // namespace
}  // namespace kt9

namespace kt9 {
namespace {

TEST(Box, GarbageFromTheCardDoesNotPoisonTheDemodulator)
{
    constexpr double rate = 11025.0;
    BoxConfig config;
    config.rxRate = rate;   // received audio comes from outside, as from a card
    Box box(config, nullptr, nullptr);
    box.FromProgram(View(Join({RecordOf("m2"), {0xFF, 0x01}})), 0.0);
    std::vector<float> garbage(static_cast<std::size_t>(rate));
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = i % 3 == 0 ? std::nanf("") : (i % 3 == 1 ? 1e30f : -std::numeric_limits<float>::infinity());
    box.Receive(garbage.data(), garbage.size());
    std::vector<float> air = EncodePicture(TestPicture(), *FindAirMode("m2"), rate);
    air.resize(static_cast<std::size_t>(3 * rate));
    box.Receive(air.data(), air.size());
    const std::string out = box.TakeOutput();
    ASSERT_GT(out.size(), 1024u);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xFF);
}

}  // namespace
}  // namespace kt9

namespace kt9 {
namespace {

TEST(Box, TheDemoEchoesATransmissionAsFarAsItWentOnAir)
{
    constexpr double rate = 11025.0;
    BoxConfig config;
    config.rxRate = rate;
    config.txRate = rate;
    config.demo = true;
    Box box(config, nullptr, nullptr);
    const AirMode& m2 = *FindAirMode("m2");
    // Unlike the demo's own picture, so that an echo cannot pass for it.
    QImage picture = TestPicture();
    picture.invertPixels();
    auto programLine = [&](int row) {
        Bytes line;
        for (const std::uint8_t v : PictureRowToProtocolLine(picture, row, m2))
            line.push_back(static_cast<std::uint8_t>((v & 0xFE) | 2));
        line.push_back(0x01);
        return line;
    };
    box.FromProgram(View(Join({RecordOf("m2"), {0xFF, 0x0D, 0xFF, 0x0D, 0x01}, programLine(3), programLine(4)})), 0.0);
    int row = 5;
    std::vector<float> air;
    while (box.LinesAired() < 12) {
        box.PullTransmit(512, air);
        for (const char c : box.TakeOutput())
            if (c == 0x01)
                box.FromProgram(View(programLine(row++)), 0.0);
    }
    box.FromProgram(View(Bytes{0xFF, 0x04}), 0.0);
    ASSERT_FALSE(box.Transmitting());

    box.FromProgram(View(Bytes{0xFF, 0x01}), 0.0);
    box.ProduceReceive(static_cast<std::size_t>(6 * rate), 0.0);
    const std::string out = box.TakeOutput();
    ASSERT_GE(out.size(), 1 + 11 * 511u);
    ASSERT_EQ(static_cast<unsigned char>(out[0]), 0xFF);
    double squared = 0;
    for (int line = 0; line < 11; ++line) {
        const ProtocolLine sent = PictureRowToProtocolLine(picture, 3 + line, m2);
        ASSERT_EQ(out[1 + static_cast<std::size_t>(line) * 511 + 510], 0x03);
        for (std::size_t i = 0; i < 510; ++i) {
            const double d = double(static_cast<unsigned char>(out[1 + static_cast<std::size_t>(line) * 511 + i]))
                - double(sent[i] & 0xFE);
            squared += d * d;
        }
    }
    const double psnr = 10.0 * std::log10(255.0 * 255.0 / (squared / (11 * 510)));
    EXPECT_GE(psnr, 30.0);
}

TEST(Box, TheInitialisationsReceiveStartPlaysNoDemo)
{
    // However long the program takes between the FF 01 and the FF 02 of its
    // initialisation, no picture goes out or starts; its first real receive
    // start gets a whole one, 0xFF first.
    constexpr double rate = 11025.0;
    BoxConfig config;
    config.rxRate = rate;
    config.demo = true;
    std::vector<std::string> log;
    Box box(config, [&](const std::string& t) { log.push_back(t); }, nullptr);
    box.FromProgram(View(Bytes{0xFF, 0x0B, 0xFF, 0x01}), 0.0);
    box.ProduceReceive(static_cast<std::size_t>(6 * rate), 0.0);
    box.FromProgram(View(Join({RecordOf("m1"), {0xFF, 0x06, 0xFF, 0x02}})), 0.0);
    EXPECT_EQ(box.TakeOutput(), "");
    EXPECT_EQ(std::count(log.begin(), log.end(), "demo picture in Martin 1"), 0);

    box.FromProgram(View(Bytes{0xFF, 0x01}), 0.0);
    box.ProduceReceive(static_cast<std::size_t>(6 * rate), 0.0);
    const std::string out = box.TakeOutput();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xFF);
}

}  // namespace
}  // namespace kt9
