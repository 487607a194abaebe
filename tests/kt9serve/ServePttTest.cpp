// kt9modem serve keying a real rigctld (the dummy rig) on a free loopback
// port, driven through its pseudo-terminal as the program drives it; the PTT
// state is read back from rigctld as rigctl's `t` reads it.
#include "ServeHarness.h"

#include "modem/ProtocolLine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kt9::test {
namespace {

// FF 0D, then FF 0D 01 and two lines, as the program starts a transmission.
void StartTransmission(ProgramPort& port, const AirMode& mode)
{
    Bytes line(static_cast<std::size_t>(ProtocolLineBytes(mode)), 0x82);
    line.push_back(0x01);
    port.Send({0xFF, 0x0D});
    port.Send(Concat({{0xFF, 0x0D, 0x01}, line, line}));
}

// Answers requests with grey lines until 0xFF, checking the PTT every 32nd.
int TransmitToTheEnd(ProgramPort& port, const AirMode& mode, Rigctld& rig, int* keyedChecks)
{
    Bytes line(static_cast<std::size_t>(ProtocolLineBytes(mode)), 0x82);
    line.push_back(0x01);
    int requests = 0;
    for (;;) {
        const Bytes b = port.Read(1, 5.0);
        if (b.size() != 1 || b[0] != 0x01)
            return b.size() == 1 && b[0] == 0xFF ? requests : -1;
        port.Send(line);
        if (++requests % 32 == 0 && rig.Keyed() == true)
            ++*keyedChecks;
    }
}

TEST(ServePtt, KeyedForAWholeTransmissionAndReleasedOnceItsTailHasPlayed)
{
    Rigctld rig;
    ASSERT_TRUE(rig.Started());
    ServeProcess serve({"--speed", "20", "--ptt", "rigctld:" + rig.Address(), "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    port.Send(RecordOf("m2"));
    port.ReadFor(0.2);
    EXPECT_EQ(rig.Keyed(), false);

    const AirMode& m2 = *FindAirMode("m2");
    StartTransmission(port, m2);
    ASSERT_TRUE(rig.WaitForKeyed(true, 5.0)) << serve.Stderr();
    int keyedChecks = 0;
    // At this speed a busy machine answers a line late now and then; the
    // box airs the last one again and asks for fewer.
    const int requests = TransmitToTheEnd(port, m2, rig, &keyedChecks);
    ASSERT_GE(requests, 32) << serve.Stderr();
    // Every check during the transmission found the transmitter keyed. The
    // program hears the end as the picture ends; the transmitter stays keyed
    // for the tail after it, and the FF 04 that answers the end keeps it so.
    EXPECT_EQ(keyedChecks, requests / 32);
    port.Send({0xFF, 0x04});
    EXPECT_TRUE(rig.WaitForKeyed(false, 5.0)) << serve.Stderr();
    EXPECT_EQ(serve.Stop(), 0);
    const std::string log = serve.Stderr();
    EXPECT_NE(log.find("PTT on at "), std::string::npos) << log;
    EXPECT_NE(log.find("PTT off at "), std::string::npos) << log;
}

TEST(ServePtt, ReleasedWhenTheTransmissionStopsOrTheProgramGoesOrKt9modemIsStopped)
{
    enum class End { TransmitEnd, ProgramCloses, Sigterm };
    for (const End end : {End::TransmitEnd, End::ProgramCloses, End::Sigterm}) {
        Rigctld rig;
        ASSERT_TRUE(rig.Started());
        ServeProcess serve({"--speed", "5", "--ptt", "rigctld:" + rig.Address(), "-v"});
        ASSERT_TRUE(serve.Started()) << serve.Stderr();
        ProgramPort port(serve.LinkPath());
        port.SendInit();
        StartTransmission(port, *FindAirMode("m1"));
        ASSERT_TRUE(rig.WaitForKeyed(true, 5.0)) << serve.Stderr();
        ASSERT_EQ(port.Read(1, 5.0), Bytes{0x01});
        switch (end) {
        case End::TransmitEnd: {
            port.Send({0xFF, 0x04});
            EXPECT_TRUE(rig.WaitForKeyed(false, 5.0)) << "FF 04\n" << serve.Stderr();
            const Bytes after = port.ReadFor(0.3);
            EXPECT_LE(after.size(), 1u);
            // No end byte follows a stopped transmission; a request may
            // have been on its way.
            EXPECT_EQ(std::count(after.begin(), after.end(), 0xFF), 0);
            break;
        }
        case End::ProgramCloses:
            port.Close();
            EXPECT_TRUE(rig.WaitForKeyed(false, 5.0)) << "program gone\n" << serve.Stderr();
            break;
        case End::Sigterm:
            EXPECT_EQ(serve.Stop(), 0);
            EXPECT_EQ(rig.Keyed(), false) << "SIGTERM\n" << serve.Stderr();
            break;
        }
        EXPECT_EQ(serve.Stop(), end == End::Sigterm ? -1 : 0);
    }
}

TEST(ServePtt, KeyedWhileTheSoundCardPlaysATransmission)
{
    // The harness's ALSA null card, as for the sound card's own test: no clock, so the
    // transmission runs flat out; what counts here is the keying around it.
    Rigctld rig;
    ASSERT_TRUE(rig.Started());
    ServeProcess serve({"--sound", "kt9null", "--ptt", "rigctld:" + rig.Address(), "-v"});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    const AirMode& m1 = *FindAirMode("m1");
    StartTransmission(port, m1);
    ASSERT_TRUE(rig.WaitForKeyed(true, 5.0)) << serve.Stderr();
    Bytes line(static_cast<std::size_t>(ProtocolLineBytes(m1)), 0x82);
    line.push_back(0x01);
    for (int request = 0; request < 10; ++request) {
        ASSERT_EQ(port.Read(1, 5.0), Bytes{0x01}) << request << "\n" << serve.Stderr();
        port.Send(line);
    }
    EXPECT_EQ(rig.Keyed(), true);
    port.Send({0xFF, 0x04});
    EXPECT_TRUE(rig.WaitForKeyed(false, 5.0)) << serve.Stderr();
    EXPECT_EQ(serve.Stop(), 0);
    const std::string log = serve.Stderr();
    EXPECT_NE(log.find("sound card kt9null"), std::string::npos) << log;
    EXPECT_NE(log.find("PTT off at "), std::string::npos) << log;
}

TEST(ServePtt, ATransmitterThatCannotBeKeyedAirsNothingAndTheProgramHearsTheEnd)
{
    Rigctld rig;
    ASSERT_TRUE(rig.Started());
    ServeProcess serve({"--speed", "5", "--ptt", "rigctld:" + rig.Address()});
    ASSERT_TRUE(serve.Started()) << serve.Stderr();
    rig.Stop();
    ProgramPort port(serve.LinkPath());
    port.SendInit();
    StartTransmission(port, *FindAirMode("m1"));
    // The end at once, and no line request: nothing went on air.
    EXPECT_EQ(port.Read(1, 10.0), Bytes{0xFF}) << serve.Stderr();
    port.Send({0xFF, 0x04});
    EXPECT_EQ(port.ReadFor(0.5), Bytes{});
    EXPECT_EQ(serve.Stop(), 0);
    const std::string log = serve.Stderr();
    EXPECT_NE(log.find("PTT rigctld at " + rig.Address() + ": cannot key the transmitter: "), std::string::npos) << log;
    EXPECT_NE(log.find("transmission not aired: the transmitter is not keyed"), std::string::npos) << log;
}

}  // namespace
}  // namespace kt9::test
