/*
 * Plays both the program and the sound card to a Box and checks what comes back. Command bytes and
 * picture lines go in through FromProgram and received audio through Receive or, in the demo,
 * ProduceReceive; results are read from TakeOutput, PullTransmit, the log and warning callbacks
 * and the state queries. Each test builds its own Box, so no state passes from one test to the
 * next. A picture is sent as FF 0D FF 0D 01 and two lines, then one more line for each 0x01 in the
 * output, so the loops that pull air must take the output and answer it between pulls.
 */
#include "serve/Box.h"
#include "ServeHarness.h"

#include "modem/ProtocolLine.h"
#include "modem/TestPicture.h"
#include "serve/ModeRecords.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kt9 {
namespace {

using test::Bytes;
using test::Concat;
using test::RecordOf;

// Borrows the bytes without copying. A temporary such as Concat(...) lives until the end of the
// full expression, so the view may be passed straight to a call but not kept. The explicit size
// lets zero bytes through.
std::string_view View(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// A picture row as the program sends it: even samples, then the odd line end.
Bytes ProgramLine(const QImage& picture, int row, const AirMode& mode)
{
    Bytes line;
    // Bit 0 is cleared and bit 1 set: 0x00 becomes 0x02, 0x05 becomes 0x06, 0xFF becomes 0xFE. A
    // sample can thus be neither 0xFF, which starts a command, nor 0x01, which ends the line.
    for (const std::uint8_t v : PictureRowToProtocolLine(picture, row, mode))
        line.push_back(static_cast<std::uint8_t>((v & 0xFE) | 2));
    line.push_back(0x01);
    return line;
}

TEST(Box, CommandsSetModeAndFilterAndSayNothing)
{
    Bytes damaged = RecordOf("s1");
    // One changed byte is enough to spoil the record. Its case sends a good s2 record first, so
    // that there is a selected mode other than the default to stay in.
    damaged[6] = 0x00;
    // Mode and filter are the state after the whole stream, while reported is the last log line
    // only. The FF 33 case also pins down the state a new Box starts in, Martin 1 with the filter
    // on, and the t180 case shows FF 0B restoring both after they were changed.
    const struct Case {
        Bytes bytes;
        const char* mode;
        bool filter;
        const char* reported;
    } cases[] = {
        {Concat({{0xFF, 0x0B, 0xFF, 0x01}, RecordOf("m1"), {0xFF, 0x06, 0xFF, 0x02}}), "Martin 1", true, "reset"},
        {RecordOf("sdx"), "Scottie DX", true, "mode Scottie DX"},
        {Concat({RecordOf("t2"), {0xFF, 0x05}}), "Tolvek 2", false, "mode Tolvek 2"},
        {Concat({RecordOf("s2"), damaged}), "Scottie 2", true, "mode record not recognised; the mode stays Scottie 2"},
        {Concat({{0xFF, 0x05}, RecordOf("m2")}), "Martin 2", true, "mode Martin 2"},  // the record's FF 06
        {Concat({RecordOf("t180"), {0xFF, 0x05, 0xFF, 0x0B}}), "Martin 1", true, "reset"},
        {{0xFF, 0x33}, "Martin 1", true, "unknown command FF 33 ignored"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        Box box(
            BoxConfig{}, [&](const std::string& t) { log.push_back(t); }, nullptr);
        box.FromProgram(View(c.bytes), 0.0);
        EXPECT_STREQ(box.Mode().name, c.mode) << c.reported;
        EXPECT_EQ(box.FilterOn(), c.filter) << c.reported;
        ASSERT_FALSE(log.empty()) << c.reported;
        EXPECT_EQ(log.back(), c.reported);
        EXPECT_EQ(box.TakeOutput(), "") << c.reported;
    }
}

// Mode() follows the new record at once, while the transmission under way goes on until FF 04. The
// doubled FF 0D at the start counts as one transmission, so the single FF 0D at the end gives
// number 2.
TEST(Box, AModeRecordDuringATransmissionTakesEffectAfterIt)
{
    Box box(BoxConfig{}, nullptr, nullptr);
    box.FromProgram(View(Concat({RecordOf("m2"), {0xFF, 0x0D, 0xFF, 0x0D, 0x01}})), 0.0);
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
    box.FromProgram(View(Concat({RecordOf("m2"), {0xFF, 0x01}})), 0.0);
    // The demo starts a second after the receive start; VIS, then lines.
    box.ProduceReceive(static_cast<std::size_t>(3 * rate), 0.0);
    const std::string before = box.TakeOutput();
    // A Martin 2 line takes 511 bytes here, 510 samples and an end byte. More than 511 bytes
    // therefore means the 0xFF that opens the picture and at least one whole line.
    ASSERT_GT(before.size(), 511u);
    EXPECT_EQ(static_cast<unsigned char>(before[0]), 0xFF);

    box.FromProgram(View(Bytes{0xFF, 0x0D}), 0.0);
    box.ProduceReceive(static_cast<std::size_t>(2 * rate), 0.0);
    EXPECT_EQ(box.TakeOutput(), "");

    // Only FF 04 is sent, without a new FF 01: the reception opened before the transmission has to
    // carry on by itself.
    box.FromProgram(View(Bytes{0xFF, 0x04}), 0.0);
    box.ProduceReceive(static_cast<std::size_t>(2 * rate), 0.0);
    const std::string after = box.TakeOutput();
    ASSERT_FALSE(after.empty());
    // Whole lines only: a line cut by the transmission, or a second 0xFF to open a picture, would
    // leave a remainder. Zero bytes would pass too, hence the check for output before it.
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
    config.rxRate = rate;  // received audio comes from outside, as from a card
    Box box(config, nullptr, nullptr);
    box.FromProgram(View(Concat({RecordOf("m2"), {0xFF, 0x01}})), 0.0);
    // One second of NaN, 1e30 and minus infinity in turn. A NaN or infinity that got into a
    // running sum or a recursive filter would stay there and spoil every later value, so the good
    // signal after it shows whether any was kept.
    std::vector<float> garbage(static_cast<std::size_t>(rate));
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = i % 3 == 0 ? std::nanf("") : (i % 3 == 1 ? 1e30f : -std::numeric_limits<float>::infinity());
    box.Receive(garbage.data(), garbage.size());
    std::vector<float> air = EncodePicture(TestPicture(), *FindAirMode("m2"), rate);
    // Cuts the picture to its first three seconds. After the 0.91 s VIS that leaves room for about
    // nine Martin 2 lines of 0.227 s.
    air.resize(static_cast<std::size_t>(3 * rate));
    box.Receive(air.data(), air.size());
    const std::string out = box.TakeOutput();
    // The 0xFF and two lines make 1 + 2 * 511 = 1023 bytes, so passing this takes part of a third
    // line.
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
    auto programLine = [&](int row) { return ProgramLine(picture, row, m2); };
    box.FromProgram(
        View(Concat({RecordOf("m2"), {0xFF, 0x0D, 0xFF, 0x0D, 0x01}, programLine(3), programLine(4)})), 0.0);
    // Rows 3 and 4 have gone out with the start, so the first 0x01 is answered with row 5.
    int row = 5;
    std::vector<float> air;
    while (box.LinesAired() < 12) {
        box.PullTransmit(512, air);
        for (const char c : box.TakeOutput())
            if (c == 0x01)
                box.FromProgram(View(programLine(row++)), 0.0);
    }
    // Breaks the picture off after twelve lines, so the echo has a definite end to be compared up
    // to.
    box.FromProgram(View(Bytes{0xFF, 0x04}), 0.0);
    ASSERT_FALSE(box.Transmitting());

    box.FromProgram(View(Bytes{0xFF, 0x01}), 0.0);
    // A second's wait, the 0.91 s VIS and twelve lines of 0.227 s come to about 4.6 s, which fits
    // into these six.
    box.ProduceReceive(static_cast<std::size_t>(6 * rate), 0.0);
    const std::string out = box.TakeOutput();
    ASSERT_GE(out.size(), 1 + 11 * 511u);
    ASSERT_EQ(static_cast<unsigned char>(out[0]), 0xFF);
    double squared = 0;
    for (int line = 0; line < 11; ++line) {
        const ProtocolLine sent = PictureRowToProtocolLine(picture, 3 + line, m2);
        ASSERT_EQ(out[1 + static_cast<std::size_t>(line) * 511 + 510], 0x03);
        for (std::size_t i = 0; i < 510; ++i) {
            const double d = double(static_cast<unsigned char>(out[1 + static_cast<std::size_t>(line) * 511 + i])) -
                             double(sent[i] & 0xFE);
            squared += d * d;
        }
    }
    // The mean is taken over 11 * 510 = 5610 samples. 30 dB allows a mean square error of 255 *
    // 255 / 1000, about 65, or roughly 8 steps of 255 per sample.
    const double psnr = 10.0 * std::log10(255.0 * 255.0 / (squared / (11 * 510)));
    EXPECT_GE(psnr, 30.0);
}

// A transmission whose file name the folder cannot hold is warned about;
// the box goes on (it used to end with an uncaught exception).
TEST(Box, ATransmissionFileNameTooLongIsWarnedAbout)
{
    QTemporaryDir dir;
    BoxConfig config;
    config.txRate = 8000.0;
    // Common file systems allow a name 255 bytes. The prefix uses 250 of them, so whatever the box
    // appends has only five left.
    config.txWavPrefix = dir.filePath(QString(250, QLatin1Char('x'))).toStdString();
    std::vector<std::string> warnings;
    Box box(config, nullptr, [&](const std::string& text) { warnings.push_back(text); });
    box.FromProgram(View(Bytes{0xFF, 0x0D, 0xFF, 0x0D, 0x01}), 0.0);
    std::vector<float> air;
    box.PullTransmit(4000, air);
    box.FromProgram(View(Bytes{0xFF, 0x04}), 0.0);
    EXPECT_FALSE(box.Transmitting());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cannot write the transmission"), std::string::npos) << warnings[0];
    // Hidden and system entries are listed as well, so that a partly written or temporary file
    // left behind would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{});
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
    Box box(
        config, [&](const std::string& t) { log.push_back(t); }, nullptr);
    box.FromProgram(View(Bytes{0xFF, 0x0B, 0xFF, 0x01}), 0.0);
    // Six seconds are far more than the one second the demo waits after a receive start, so a
    // picture set off by the first FF 01 would have shown by now.
    box.ProduceReceive(static_cast<std::size_t>(6 * rate), 0.0);
    box.FromProgram(View(Concat({RecordOf("m1"), {0xFF, 0x06, 0xFF, 0x02}})), 0.0);
    EXPECT_EQ(box.TakeOutput(), "");
    EXPECT_EQ(std::count(log.begin(), log.end(), "demo picture in Martin 1"), 0);

    box.FromProgram(View(Bytes{0xFF, 0x01}), 0.0);
    box.ProduceReceive(static_cast<std::size_t>(6 * rate), 0.0);
    const std::string out = box.TakeOutput();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xFF);
}

// The program's settings file with `callSign` in its call sign field.
void WriteSettings(const std::string& path, const std::string& callSign)
{
    // The call sign is stored with its length in byte 6 and its characters from byte 7: "DL1ABC"
    // puts 6 in byte 6 and fills bytes 7 to 12. The rest stays zero. One length byte limits it to
    // 255 characters.
    std::string record(374, '\0');
    record[6] = static_cast<char>(callSign.size());
    record.replace(7, callSign.size(), callSign);
    // The temporary stream replaces an older file and is closed at the end of the statement, so
    // the box finds the file complete once this function returns.
    std::ofstream(path, std::ios::binary) << record;
}

// What Transmit observed, for the tests to judge. If no 0xFF ever came, endByteAt stays 0, which a
// comparison with the picture's length then catches.
struct Transmission {
    std::vector<float> air;
    std::size_t endByteAt = 0;          // air pulled when the program had its 0xFF
    bool transmittingAfterEnd = false;  // still on air once the program had it
    bool receiveWaited = true;          // the receive start sent then waited for the end of the air
};

// One transmission as the program makes it: FF 0D, two lines, a line for each
// request; at 0xFF its FF 04 and, for the reception after sending, FF 01.
Transmission Transmit(Box& box, const QImage& picture, const AirMode& mode)
{
    Transmission t;
    box.FromProgram(View(Concat({RecordOf(mode.shortName), {0xFF, 0x0D, 0xFF, 0x0D, 0x01},
                        ProgramLine(picture, 3, mode), ProgramLine(picture, 4, mode)})),
        0.0);
    int row = 5;
    // Runs until the box is off air and not merely until the 0xFF, because an ID is sent after
    // that byte.
    while (box.Transmitting()) {
        box.PullTransmit(512, t.air);
        // Takes the total so far, not the size of the last pull. Everything pulled counts as
        // played at once, so the time of the end byte is known to within one pull of 512 samples.
        box.TransmitPlayed(t.air.size());
        for (const char c : box.TakeOutput()) {
            if (c == 0x01) {
                box.FromProgram(View(ProgramLine(picture, row++, mode)), 0.0);
            } else if (static_cast<unsigned char>(c) == 0xFF) {
                t.endByteAt = t.air.size();
                // Has to be read before FF 04 goes in, since that command can itself end the
                // transmission.
                t.transmittingAfterEnd = box.Transmitting();
                box.FromProgram(View(Bytes{0xFF, 0x04, 0xFF, 0x01}), 0.0);
                // Without an ID the air has ended by now and reception may open at once. With one,
                // it must stay closed until the ID is out, which the check after this loop repeats
                // on every pass.
                t.receiveWaited = !box.ReceiveOpen() || !box.Transmitting();
            }
        }
        if (box.Transmitting() && box.ReceiveOpen())
            t.receiveWaited = false;
    }
    EXPECT_TRUE(box.ReceiveOpen());
    // Closes the reception again, so that the same Box can be given its next transmission.
    box.FromProgram(View(Bytes{0xFF, 0x02}), 0.0);
    return t;
}

TEST(Box, SendsTheCallSignOfTheSettingsFileAsItIsAtEachTransmission)
{
    constexpr double rate = 8000.0;
    QTemporaryDir dir;
    const std::string settings = dir.filePath("PELMAR.KT9").toStdString();
    BoxConfig config;
    config.txRate = rate;
    config.fskIdFrom = settings;
    std::vector<std::string> warnings;
    Box box(config, nullptr, [&](const std::string& t) { warnings.push_back(t); });
    const AirMode& t2 = *FindAirMode("t2");
    const QImage picture = TestPicture();
    // The picture's own length: VIS and 256 lines.
    const double pictureSamples = (910 + 256 * t2.lineMs) / 1000 * rate;

    const struct Case {
        const char* inFile;
        const char* sent;  // empty: no ID, and one warning
    } cases[] = {{"DL1ABC", "DL1ABC"}, {"G4XYZ/P", "G4XYZ/P"}, {"DL1ABC-7", ""}};
    for (const Case& c : cases) {
        // The file changes between transmissions of one and the same Box, so a call sign read once
        // at construction would fail from the second case on.
        WriteSettings(settings, c.inFile);
        warnings.clear();
        const Transmission t = Transmit(box, picture, t2);
        const auto decoded = DecodeSamples(t.air, rate, nullptr);
        ASSERT_TRUE(decoded) << c.inFile;
        EXPECT_EQ(decoded->lines, 256) << c.inFile;
        EXPECT_EQ(decoded->callSign, c.sent) << c.inFile;
        // The program has its end byte when the picture ends, not after the ID.
        EXPECT_NEAR(static_cast<double>(t.endByteAt), pictureSamples, 600) << c.inFile;
        EXPECT_TRUE(t.receiveWaited) << c.inFile;
        if (*c.sent) {
            EXPECT_TRUE(t.transmittingAfterEnd) << c.inFile;
            EXPECT_GT(static_cast<double>(t.air.size()), pictureSamples + 1.5 * rate) << c.inFile;
            EXPECT_EQ(warnings, std::vector<std::string>{}) << c.inFile;
        } else {
            EXPECT_FALSE(t.transmittingAfterEnd) << c.inFile;
            ASSERT_EQ(warnings.size(), 1u) << c.inFile;
            EXPECT_NE(warnings[0].find("DL1ABC-7"), std::string::npos) << warnings[0];
        }
    }
}

TEST(Box, ATransmissionStartedDuringTheIdFollowsIt)
{
    constexpr double rate = 8000.0;
    BoxConfig config;
    config.txRate = rate;
    config.fskId = "K1A";
    Box box(config, nullptr, nullptr);
    const AirMode& t2 = *FindAirMode("t2");
    const QImage picture = TestPicture();
    // Serves as the measure: its length, picture and ID together, is what each of the two
    // transmissions below must have.
    Transmission first = Transmit(box, picture, t2);
    ASSERT_FALSE(box.Transmitting());
    // Again, the next FF 0D and its lines coming while the ID is on air.
    std::vector<float> air;
    box.FromProgram(
        View(Concat({{0xFF, 0x0D, 0xFF, 0x0D, 0x01}, ProgramLine(picture, 3, t2), ProgramLine(picture, 4, t2)})), 0.0);
    int row = 5;
    // Lets only the first 0xFF start another picture. Otherwise the end of each picture would
    // start the next and the loop would never finish.
    bool sentAgain = false;
    while (box.Transmitting()) {
        box.PullTransmit(512, air);
        box.TransmitPlayed(air.size());
        for (const char c : box.TakeOutput()) {
            if (c == 0x01) {
                box.FromProgram(View(ProgramLine(picture, row++, t2)), 0.0);
            } else if (static_cast<unsigned char>(c) == 0xFF && !sentAgain) {
                // Now the program starts its next picture at once.
                sentAgain = true;
                box.FromProgram(View(Concat({{0xFF, 0x04, 0xFF, 0x0D, 0xFF, 0x0D, 0x01}, ProgramLine(picture, 3, t2),
                                    ProgramLine(picture, 4, t2)})),
                    0.0);
                row = 5;
            }
        }
    }
    ASSERT_TRUE(sentAgain);
    EXPECT_EQ(box.TransmissionNumber(), 3);
    // The second transmission, ID and all, as long as the first, then the third.
    const std::size_t split = first.air.size();
    // The exact sum shows that the waiting transmission neither cut the ID short nor left a gap
    // after it. It also makes the cut at split fall right between the two, so each part can be
    // decoded alone.
    ASSERT_EQ(air.size(), 2 * split);
    const std::vector<float> second(air.begin(), air.begin() + static_cast<std::ptrdiff_t>(split));
    const std::vector<float> third(air.begin() + static_cast<std::ptrdiff_t>(split), air.end());
    const auto a = DecodeSamples(second, rate, nullptr);
    const auto b = DecodeSamples(third, rate, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->callSign, "K1A");
    EXPECT_EQ(b->lines, 256);
    EXPECT_EQ(b->callSign, "K1A");
}

}  // namespace
}  // namespace kt9
