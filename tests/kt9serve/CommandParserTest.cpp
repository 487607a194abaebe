/*
 * Feeds byte streams to a CommandParser one byte at a time and compares the items it returns,
 * written as a line of tokens, with the expected text. Parse builds a new parser for each stream,
 * so no half-read command or record reaches the next case. Since tokens stand in order of arrival,
 * a test checks the sequence as well as the items.
 */
#include "serve/CommandParser.h"
#include "ServeHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kt9 {
namespace {

using test::Concat;
using test::RecordOf;

// What the parser made of a byte stream, one token per item that is not
// Nothing: "C01" command, "D7F" data, "R:m2" a matched record, "R:?" none.
std::string Parse(const std::vector<std::uint8_t>& bytes)
{
    CommandParser parser;
    std::string out;
    for (const std::uint8_t b : bytes) {
        const LinkItem item = parser.Feed(b);
        char text[16] = {};
        switch (item.kind) {
        case LinkItem::Kind::Nothing:
            // Goes on with the next byte, skipping the append below. Bytes that complete no item
            // thus leave no trace in the text.
            continue;
        case LinkItem::Kind::Command:
            std::snprintf(text, sizeof text, "C%02X ", item.value);
            break;
        case LinkItem::Kind::Data:
            std::snprintf(text, sizeof text, "D%02X ", item.value);
            break;
        case LinkItem::Kind::Record:
            std::snprintf(text, sizeof text, "R:%s ", item.record ? item.record->mode : "?");
            break;
        }
        out += text;
    }
    return out;
}

TEST(CommandParser, ProgramInitialisationGivesItsCommandsAndTheMartinOneRecord)
{
    const auto init = Concat({{0xFF, 0x0B, 0xFF, 0x01}, RecordOf("m1"), {0xFF, 0x06, 0xFF, 0x02}});
    // Four bytes before the record, 24 in it and four after.
    ASSERT_EQ(init.size(), 32u);
    // The first C06 comes from inside the record and the second from the FF 06 sent after it.
    EXPECT_EQ(Parse(init), "C0B C01 C06 R:m1 C06 C02 ");
}

TEST(CommandParser, EveryRecordSelectsItsOwnMode)
{
    const char* modes[] = {"m1", "m2", "s1", "s2", "sdx", "t180", "t1", "t2"};
    for (const char* mode : modes)
        EXPECT_EQ(Parse(RecordOf(mode)), std::string("C06 R:") + mode + " ") << mode;
}

TEST(CommandParser, StreamsThatAreNoRecordSelectNothing)
{
    auto changedParameter = RecordOf("m2");
    changedParameter[3] ^= 0x02;
    auto interrupted = RecordOf("s1");
    // All 24 bytes of the record still arrive in order, yet a command among them is enough to stop
    // the match.
    interrupted.insert(interrupted.begin() + 12, {0xFF, 0x01});
    auto truncated = RecordOf("t2");
    truncated.erase(truncated.begin(), truncated.begin() + 4);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* parsed;
    } cases[] = {
        {"one parameter changed", changedParameter, "C06 R:? "},
        {"a command inside", interrupted, "C01 C06 R:? "},
        {"first pair missing", truncated, "C06 R:? "},
        {"FF 08 alone", {0xFF, 0x08}, "R:? "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.bytes), c.parsed) << c.name;
}

TEST(CommandParser, ParametersMayBeOddAndAreNeverLineBytes)
{
    // In the first case FF 23 takes 04 and 01 as its parameters, so that 01 ends no line and only
    // 10 and 01 are data. In the third, the second 0xFF drops the unfinished FF 21 and 02 is read
    // as a command.
    const struct Case {
        std::vector<std::uint8_t> bytes;
        const char* parsed;
    } cases[] = {
        {{0xFF, 0x23, 0x04, 0x01, 0x10, 0x01}, "D10 D01 "},
        {{0xFF, 0x25, 0x35, 0x00, 0x03}, "D03 "},
        // 0xFF starts a command even where a parameter was due.
        {{0xFF, 0x21, 0xFF, 0x02, 0x01}, "C02 D01 "},
        {{0xFF, 0xFF, 0x04}, "C04 "},
        {{0x02, 0xFF, 0x0D, 0x01, 0x82, 0xFE, 0x01}, "D02 C0D D01 D82 DFE D01 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.bytes), c.parsed);
}

}  // namespace
}  // namespace kt9
