#include "serve/Transmitter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kt9 {
namespace {

constexpr double CardRate = 11025.0;

// A line as the program sends it: its samples as (v & 0xFE) | 2, then 0x01.
std::vector<std::uint8_t> ProgramLine(const AirMode& mode, int row, std::size_t samples = 0)
{
    std::vector<std::uint8_t> bytes(samples ? samples : static_cast<std::size_t>(ProtocolLineBytes(mode)));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(((row * 5 + i) & 0xFE) | 2);
    bytes.push_back(0x01);
    return bytes;
}

ProtocolLine Aired(const AirMode& mode, int row)
{
    std::vector<std::uint8_t> bytes = ProgramLine(mode, row);
    bytes.pop_back();
    return bytes;
}

void Send(Transmitter& tx, const std::vector<std::uint8_t>& bytes)
{
    for (const std::uint8_t b : bytes)
        tx.LineByte(b);
}

std::size_t VisLength(const AirMode& mode)
{
    std::vector<float> vis;
    Encoder(mode, CardRate).Vis(vis);
    return vis.size();
}

// The program's side: FF 0D 01 and two lines up front, then one line per
// request in order. From the request numbered `lateRequest` on it answers
// only `lateBy` turns later, as a stalled program would.
struct Program {
    const AirMode& mode;
    int lateRequest = -1;
    int lateBy = 0;
    int nextRow = 3;
    int requests = 0;
    int finished = 0;
    int turn = 0;
    int blockedUntil = -1;
    int owed = 0;

    void Begin(Transmitter& tx)
    {
        tx.Start(mode);
        tx.LineByte(0x01);
        Send(tx, ProgramLine(mode, nextRow++));
        Send(tx, ProgramLine(mode, nextRow++));
    }
    void Answer(Transmitter& tx, const std::string& fromBox)
    {
        ++turn;
        for (const char c : fromBox) {
            if (c == Transmitter::LineRequest) {
                if (requests++ == lateRequest)
                    blockedUntil = turn + lateBy;
                ++owed;
            } else if (static_cast<std::uint8_t>(c) == Transmitter::Finished) {
                ++finished;
            } else {
                ADD_FAILURE() << "unexpected byte " << int(c);
            }
        }
        if (turn < blockedUntil)
            return;
        for (; owed > 0; --owed)
            Send(tx, ProgramLine(mode, nextRow++));
    }
};

// Pulls the whole transmission in chunks the size of a sound card block.
std::vector<float> RunTransmission(Transmitter& tx, Program& program)
{
    std::vector<float> audio;
    std::string fromBox;
    while (tx.Active()) {
        tx.Pull(512, audio, fromBox);
        tx.Played(tx.PulledSamples(), fromBox);
        program.Answer(tx, fromBox);
        fromBox.clear();
        // Never more than two lines queued in the box.
        EXPECT_LE(program.nextRow - 3 - tx.LinesAired(), 2);
    }
    return audio;
}

TEST(Transmitter, AirsTheVisThenTwoHundredFiftySixLinesWithTwoAlwaysWaiting)
{
    const AirMode& m2 = *FindAirMode("m2");
    Transmitter tx(CardRate);
    Program program{m2};
    program.Begin(tx);

    // No request while the VIS plays: the first comes as the first line starts.
    std::vector<float> audio;
    std::string fromBox;
    tx.Pull(VisLength(m2), audio, fromBox);
    EXPECT_EQ(fromBox, "");
    tx.Pull(1, audio, fromBox);
    EXPECT_EQ(fromBox, "\x01");
    program.Answer(tx, fromBox);

    const std::vector<float> rest = RunTransmission(tx, program);
    audio.insert(audio.end(), rest.begin(), rest.end());
    EXPECT_EQ(program.requests, 254);
    EXPECT_EQ(program.finished, 1);
    EXPECT_EQ(tx.LinesRepeated(), 0);

    // The air is exactly the VIS and rows 3 … 258 as the program sent them.
    ASSERT_EQ(tx.AiredLines().size(), 256u);
    Encoder reference(m2, CardRate);
    std::vector<float> expected;
    reference.Vis(expected);
    for (int row = 3; row < 259; ++row) {
        ASSERT_EQ(tx.AiredLines()[static_cast<std::size_t>(row - 3)], Aired(m2, row)) << row;
        reference.Line(Aired(m2, row), expected);
    }
    EXPECT_TRUE(audio == expected);
}

TEST(Transmitter, EndsOnlyOnceTheLastLineHasPlayed)
{
    const AirMode& m2 = *FindAirMode("m2");
    Transmitter tx(CardRate);
    Program program{m2};
    program.Begin(tx);
    std::vector<float> audio;
    std::string fromBox;
    while (tx.Pull(4096, audio, fromBox) > 0) {
        program.Answer(tx, fromBox);
        fromBox.clear();
    }
    EXPECT_TRUE(tx.AllPulled());
    EXPECT_FALSE(tx.Played(tx.PulledSamples() - 1, fromBox));
    EXPECT_EQ(fromBox, "");
    EXPECT_TRUE(tx.Played(tx.PulledSamples(), fromBox));
    EXPECT_EQ(fromBox, "\xFF");
    EXPECT_FALSE(tx.Active());
}

TEST(Transmitter, ALateLineAirsThePreviousOneAgainAndCountsIt)
{
    const AirMode& m2 = *FindAirMode("m2");
    Transmitter tx(CardRate);
    // 12 turns of 512 samples: more than two Martin 2 lines.
    Program program{m2, 100, 12};
    program.Begin(tx);
    RunTransmission(tx, program);
    EXPECT_EQ(program.finished, 1);
    EXPECT_EQ(tx.LinesRepeated(), 1);
    const auto& aired = tx.AiredLines();
    ASSERT_EQ(aired.size(), 256u);
    const auto repeat = std::adjacent_find(aired.begin(), aired.end());
    ASSERT_NE(repeat, aired.end());
    // Nothing sent is lost: the late line follows its repeat.
    EXPECT_EQ(*(repeat + 2), Aired(m2, static_cast<int>(repeat - aired.begin()) + 4));
}

TEST(Transmitter, KeepsOnlyWhatFitsThePictureAndTheLayout)
{
    const AirMode& sdx = *FindAirMode("sdx");
    Transmitter tx(CardRate);
    tx.Start(sdx);
    // Wide340RGB lines carry 1022 samples; the first 1020 are the picture.
    for (int row = 0; row < 300; ++row)
        Send(tx, ProgramLine(sdx, row, 1022));
    std::vector<float> audio;
    std::string fromBox;
    while (tx.Pull(1 << 16, audio, fromBox) > 0) {}
    EXPECT_EQ(fromBox, "");  // enough lines waited all along
    ASSERT_EQ(tx.AiredLines().size(), 256u);
    EXPECT_EQ(tx.AiredLines()[0].size(), 1020u);
    EXPECT_EQ(tx.AiredLines()[255], Aired(sdx, 255));
}

TEST(Transmitter, StopEndsTheAudioAtOnceAndDiscardsLaterLines)
{
    const AirMode& m1 = *FindAirMode("m1");
    Transmitter tx(CardRate);
    Program program{m1};
    program.Begin(tx);
    std::vector<float> audio;
    std::string fromBox;
    tx.Pull(VisLength(m1) + 100, audio, fromBox);
    tx.Stop();
    Send(tx, ProgramLine(m1, 9));
    EXPECT_FALSE(tx.Active());
    EXPECT_EQ(tx.Pull(100, audio, fromBox), 0u);
    EXPECT_FALSE(tx.Played(tx.PulledSamples(), fromBox));
    EXPECT_EQ(fromBox, "\x01");
}

}  // namespace
}  // namespace kt9
