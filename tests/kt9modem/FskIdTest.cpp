// The FSK ID: sent after a picture, read back whole or not at all.

#include "modem/FskId.h"
#include "Fixtures.h"
#include "modem/Channel.h"
#include "modem/Decoder.h"
#include "modem/Encoder.h"
#include "modem/PictureCallSign.h"
#include "modem/TestPicture.h"

#include <gtest/gtest.h>

namespace kt9 {
namespace {

// Half a second of a picture-like tone, the ID as `values`, a second of silence.
std::vector<float> IdAudio(const std::vector<int>& values, double rate)
{
    // The values go out as given, so the tests can also send IDs broken on purpose; the silence
    // lets the reader run on past the last bit.
    ToneWriter tone(rate);
    std::vector<float> audio;
    tone.Tone(1800, 500, audio);
    WriteFskIdValues(tone, values, audio);
    audio.resize(audio.size() + static_cast<std::size_t>(rate), 0.0f);
    return audio;
}

// Runs a new reader over the audio chunk by chunk and gives the call signs it reports, in order.
// Polling goes on after Finish, so an ID settled only at the end of the input is still collected.
// An empty result means that no ID was accepted.
std::vector<std::string> Heard(const std::vector<float>& audio, double rate, std::size_t chunk = 4096)
{
    FskIdReader reader(rate);
    std::vector<std::string> heard;
    for (std::size_t i = 0; i < audio.size(); i += chunk) {
        reader.Push(audio.data() + i, std::min(chunk, audio.size() - i));
        while (auto id = reader.Poll())
            heard.push_back(id->callSign);
    }
    reader.Finish();
    while (auto id = reader.Poll())
        heard.push_back(id->callSign);
    return heard;
}

struct Case {
    const char* callSign;
    double rate;
    double mistuningHz;
};

// The lengths run from one character to the full twelve, with digits and the slash among them, at
// rates from 8000 to 48000 Hz; two cases are mistuned, one up and one down.
const Case kCases[] = {
    {"DL1ABC", 11025, 0},
    {"K1A", 44100, 0},
    {"G4XYZ/P", 48000, 0},
    {"W", 8000, 0},
    {"VK2ABC/MM123", 11025, 0},
    {"0123456789/Z", 22050, 0},
    {"OK2MNM", 11025, 60},
    {"JA1XYZ", 48000, -75},
};

std::vector<float> Sent(const Case& c)
{
    std::vector<float> audio = IdAudio(FskIdValues(c.callSign), c.rate);
    return c.mistuningHz == 0 ? audio : ShiftFrequency(audio, c.rate, c.mistuningHz);
}

TEST(FskId, ValidCallSigns)
{
    for (const char* good : {"A", "DL1ABC", "G4XYZ/P", "123456789012"})
        EXPECT_TRUE(IsFskIdCallSign(good)) << good;
    // Thirteen characters is one past the limit; lower case, a hyphen, a space and a letter
    // outside ASCII are refused rather than converted.
    for (const char* bad : {"", "dl1abc", "DL1-ABC", "DL1 ABC", "1234567890123", "DL1ABÄ"})
        EXPECT_FALSE(IsFskIdCallSign(bad)) << bad;
}

TEST(FskId, ValuesAndLength)
{
    // "AB": 0x21, 0x22; their XOR is 0x03.
    EXPECT_EQ(FskIdValues("AB"), (std::vector<int>{0x20, 0x2A, 0x21, 0x22, 0x01, 0x03}));
    ToneWriter tone(8000);
    std::vector<float> audio;
    WriteFskId(tone, "AB", audio);
    // A lead of 300 ms and six values of 6 bits at 22 ms make 1092 ms, which at 8 samples a
    // millisecond is 8736 samples.
    EXPECT_EQ(audio.size(), static_cast<std::size_t>((300 + 6 * 6 * 22) * 8));
}

TEST(FskId, ReadsBackEveryCallSignClean)
{
    for (const Case& c : kCases)
        EXPECT_EQ(Heard(Sent(c), c.rate), std::vector<std::string>{c.callSign}) << c.callSign << " at " << c.rate;
}

TEST(FskId, ReadsBackEveryCallSignAtTenDecibels)
{
    unsigned seed = 1;
    for (const Case& c : kCases) {
        std::vector<float> audio = Sent(c);
        test::AddNoise(audio, 10, c.rate, seed++);
        EXPECT_EQ(Heard(audio, c.rate), std::vector<std::string>{c.callSign}) << c.callSign << " at " << c.rate;
    }
}

TEST(FskId, BrokenIdsNameNoOne)
{
    // The values are laid out as two for the header, one for each character, the end value and the
    // checksum. Index 3 is therefore the L of DL1ABC, and size() - 2 is the end value.
    std::vector<int> wrongChecksum = FskIdValues("DL1ABC");
    wrongChecksum.back() ^= 0x04;
    std::vector<int> badCharacter = FskIdValues("DL1ABC");
    badCharacter[3] = '-' - 0x20;
    std::vector<int> noEnd = FskIdValues("DL1ABC");
    noEnd[noEnd.size() - 2] = 'X' - 0x20;
    std::vector<int> thirteen = FskIdValues("ABCDEFGHIJKLM");
    std::vector<int> empty = FskIdValues("");
    std::vector<int> badHeader = FskIdValues("DL1ABC");
    badHeader[1] = 0x2B;
    const std::pair<const char*, std::vector<int>> cases[] = {{"wrong checksum", wrongChecksum},
        {"a character outside the set", badCharacter}, {"no end value", noEnd}, {"thirteen characters", thirteen},
        {"no character", empty}, {"wrong header", badHeader}};
    for (const auto& [what, values] : cases)
        EXPECT_TRUE(Heard(IdAudio(values, 11025), 11025).empty()) << what;
}

TEST(FskId, ACutOffIdNamesNoOne)
{
    const double rate = 11025;
    ToneWriter tone(rate);
    std::vector<float> whole;
    tone.Tone(1800, 500, whole);
    WriteFskId(tone, "DL1ABC", whole);
    // A bit lasts 22 ms, which is 242.55 samples at this rate.
    const double bit = 0.022 * rate;
    // Cut inside the header, inside a character, inside the checksum and before its
    // last bit (DL1ABC takes 60 bits); the audio ends there, or silence or noise follows.
    for (const double keepBits : {8.0, 30.0, 56.5, 59.0}) {
        // The first 0.8 s are the 500 ms tone and the 300 ms lead of the ID. Keeping 8 bits cuts
        // at 8820 + 1940.4, so at sample 10760, two bits into the second header value; 56.5 bits
        // end two and a half bits into the checksum, which begins after bit 54.
        const auto cut = static_cast<std::size_t>(0.8 * rate + keepBits * bit);
        std::vector<float> ends(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_TRUE(Heard(ends, rate).empty()) << keepBits << " bits, then the end";
        std::vector<float> silence = ends;
        silence.resize(silence.size() + static_cast<std::size_t>(rate), 0.0f);
        EXPECT_TRUE(Heard(silence, rate).empty()) << keepBits << " bits, then silence";
        std::vector<float> noise = silence;
        // The noise lies over the kept bits as well as over the silence after them.
        test::AddNoise(noise, 10, rate, 7);
        EXPECT_TRUE(Heard(noise, rate).empty()) << keepBits << " bits, then noise";
    }
}

TEST(FskId, NoiseAloneNamesNoOne)
{
    const double rate = 8000;
    // Two minutes, or 960000 samples, give chance many openings to look like an ID, and the fixed
    // seed lets a failure be repeated.
    const std::vector<float> noise = test::GaussianNoise(120, rate, 0.3f, 3);
    EXPECT_TRUE(Heard(noise, rate).empty());
}

TEST(FskId, NamesThePictureOfEveryMode)
{
    const double rate = 8000;
    const QImage picture = TestPicture();
    for (const AirMode& mode : AllAirModes()) {
        // Of the modes the program cannot select, those of under a minute (Robot 36, PD50).
        if (!mode.programMode && TransmissionMs(mode) > 60000)
            continue;
        const auto decoded =
            DecodeSamples(test::WithSilence(EncodePicture(picture, mode, rate, "DL1ABC"), rate), rate, nullptr);
        ASSERT_TRUE(decoded) << mode.name;
        // The modes are compared by address, so the decoder has to give back the very entry that
        // AllAirModes lists, not a copy of it.
        EXPECT_EQ(decoded->mode, &mode);
        EXPECT_EQ(decoded->callSign, "DL1ABC") << mode.name;
    }
}

// The rows and samples of a set the range, so b must have at least as many rows, and as many
// samples in each.
std::size_t DifferingSamples(const std::vector<ProtocolLine>& a, const std::vector<ProtocolLine>& b)
{
    std::size_t differing = 0;
    for (std::size_t row = 0; row < a.size(); ++row)
        for (std::size_t i = 0; i < a[row].size(); ++i)
            differing += a[row][i] != b[row][i];
    return differing;
}

TEST(FskId, ThePictureIsDecodedAsWithoutAnId)
{
    const double rate = 11025;
    const AirMode& mode = *FindAirMode("s2");
    const std::vector<float> plain = EncodePicture(TestPicture(), mode, rate);
    // This ID is appended to the plain transmission by hand, because EncodePicture takes a call
    // sign and leaves no way to spoil the checksum.
    std::vector<float> broken = plain;
    std::vector<int> values = FskIdValues("DL1ABC");
    values.back() ^= 1;
    ToneWriter tone(rate);
    WriteFskIdValues(tone, values, broken);
    const auto without = DecodeSamples(test::WithSilence(plain, rate), rate, nullptr);
    const auto named =
        DecodeSamples(test::WithSilence(EncodePicture(TestPicture(), mode, rate, "DL1ABC"), rate), rate, nullptr);
    const auto wrong = DecodeSamples(test::WithSilence(broken, rate), rate, nullptr);
    ASSERT_TRUE(without && named && wrong);
    EXPECT_EQ(without->callSign, "");
    EXPECT_EQ(named->callSign, "DL1ABC");
    EXPECT_EQ(wrong->callSign, "");
    // What follows the picture reaches only the filters' tail of its last samples.
    EXPECT_LE(DifferingSamples(named->grid, without->grid), 8u);
    EXPECT_LE(DifferingSamples(wrong->grid, without->grid), 8u);
}

TEST(FskId, AnIdLongAfterThePictureIsNotItsName)
{
    const double rate = 8000;
    PictureCallSign names(rate);
    // The ID is written after this silence, so it begins a second later than WithinSeconds allows.
    std::vector<float> gap(static_cast<std::size_t>((PictureCallSign::WithinSeconds + 1) * rate), 0.0f);
    ToneWriter tone(rate);
    WriteFskId(tone, "DL1ABC", gap);
    names.PictureStarted();
    names.PictureEnded();
    names.Push(gap.data(), gap.size());
    names.Finish();
    // A picture without an ID still gets its answer, an empty name; nullopt then tells that no
    // further answer is waiting.
    EXPECT_EQ(names.Poll(), std::optional<std::string>(""));
    EXPECT_EQ(names.Poll(), std::nullopt);
}

TEST(FskId, EachPictureGetsTheIdAfterIt)
{
    const double rate = 8000;
    PictureCallSign names(rate);
    auto push = [&](const std::vector<float>& audio) { names.Push(audio.data(), audio.size()); };
    const std::vector<float> silence(static_cast<std::size_t>(rate), 0.0f);
    // The picture in the middle is sent without an ID, so a name carried over from the first or
    // taken early from the third would show.
    for (const char* callSign : {"DL1ABC", "", "G4XYZ"}) {
        names.PictureStarted();
        push(silence);
        names.PictureEnded();
        std::vector<float> id;
        ToneWriter tone(rate);
        if (*callSign)
            WriteFskId(tone, callSign, id);
        push(id);
        for (int i = 0; i < 5; ++i)
            push(silence);
    }
    names.Finish();
    std::vector<std::string> got;
    // Names are expected one for each picture and in the order sent, the empty one included, so a
    // lost or doubled answer fails the comparison too.
    while (auto name = names.Poll())
        got.push_back(*name);
    EXPECT_EQ(got, (std::vector<std::string>{"DL1ABC", "", "G4XYZ"}));
}

}  // namespace
}  // namespace kt9
