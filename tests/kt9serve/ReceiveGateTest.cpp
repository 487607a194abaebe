#include "serve/ReceiveGate.h"

#include <gtest/gtest.h>

namespace kt9 {
namespace {

const AirMode& Mode(const char* name) { return *FindAirMode(name); }

DecoderEvent Event(DecoderEvent::Kind kind, int line = 0)
{
    const AirMode& m2 = Mode("m2");
    ProtocolLine samples;
    if (kind == DecoderEvent::Line)
        samples.assign(static_cast<std::size_t>(ProtocolLineBytes(m2)), static_cast<std::uint8_t>(line * 2));
    return {kind, &m2, true, 0.0, line, samples};
}

// Drives the gate by a script: O open (FF 01), C close (FF 02), S picture
// start, Ln line n, E picture end. The output is written back as F for 0xFF
// and n for a whole line n.
std::string Shown(const std::string& script)
{
    ReceiveGate gate;
    std::string shown;
    for (std::size_t i = 0; i < script.size(); ++i) {
        std::string out;
        switch (script[i]) {
        case 'O':
            gate.Open();
            break;
        case 'C':
            gate.Close();
            break;
        case 'S':
            gate.Handle(Event(DecoderEvent::PictureStart), out);
            break;
        case 'E':
            gate.Handle(Event(DecoderEvent::PictureEnd), out);
            break;
        case 'L':
            gate.Handle(Event(DecoderEvent::Line, script[++i] - '0'), out);
            break;
        default:
            ADD_FAILURE() << script[i];
        }
        std::size_t pos = 0;
        if (!out.empty() && out[0] == ReceiveGate::PictureStart) {
            shown += 'F';
            pos = 1;
        }
        if (pos < out.size()) {
            EXPECT_EQ(out.size() - pos, 511u);
            EXPECT_EQ(out.back(), ReceiveGate::LineEnd);
            shown += std::to_string(static_cast<unsigned char>(out[pos]) / 2);
        }
    }
    return shown;
}

TEST(ReceiveGate, SendsOnlyBetweenStartAndStopAndMarksOnlyPictureStarts)
{
    const struct Case {
        const char* script;
        const char* shown;
        const char* why;
    } cases[] = {
        {"SL0L1L2E", "", "closed: nothing at all"},
        {"OSL0L1L2E", "F012", "open: 0xFF just before line 0"},
        {"SOL0L1L2E", "12", "opened inside a picture: from the next line boundary, no 0xFF"},
        {"OSL0L1CL2L3OL4L5E", "F015", "FF 02 drops lines; FF 01 in the picture waits for a boundary"},
        {"OSL0L1ECCOSL0", "F01F0", "the FF 02, FF 02, FF 01 between pictures costs nothing"},
        {"OSL0L1SL0L1", "F01F01", "a new valid VIS restarts the picture with 0xFF"},
        {"OSCOL0L1", "1", "closed before line 0 and reopened: no 0xFF inside the picture"},
        {"OOSL0", "F0", "a second FF 01 changes nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.script), c.shown) << c.why;
}

TEST(ReceiveGate, WritesEvenSamplesInOrderThenTheLineEnd)
{
    ReceiveGate gate;
    gate.Open();
    std::string out;
    gate.Handle(Event(DecoderEvent::PictureStart), out);
    DecoderEvent line = Event(DecoderEvent::Line, 0);
    for (std::size_t i = 0; i < line.samples.size(); ++i)
        line.samples[i] = static_cast<std::uint8_t>(i * 7);
    gate.Handle(line, out);
    ASSERT_EQ(out.size(), 1u + 510u + 1u);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xFF);
    for (std::size_t i = 0; i < 510; ++i)
        ASSERT_EQ(static_cast<unsigned char>(out[1 + i]), (i * 7 % 256) & 0xFE) << i;
    EXPECT_EQ(out.back(), 0x03);
}

}  // namespace
}  // namespace kt9
