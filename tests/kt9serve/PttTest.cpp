// What --ptt names, and each way of keying: the rig control library's dummy
// rig in this process, and a serial port's RTS and DTR lines.
#include "serve/HamlibPtt.h"
#include "serve/PttSwitch.h"
#include "serve/SerialLinePtt.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace kt9 {
namespace {

constexpr int DummyRig = 1;

TEST(Ptt, ReadsWhatKeysTheTransmitter)
{
    using Kind = PttChoice::Kind;
    const struct Case {
        const char* text;
        Kind kind;
        int model;
        const char* device;
        int baud;
    } cases[] = {
        {"hamlib:1", Kind::Hamlib, 1, "", 0},
        {"hamlib:3073:/dev/ttyUSB0", Kind::Hamlib, 3073, "/dev/ttyUSB0", 0},
        {"hamlib:3073:/dev/ttyUSB0:38400", Kind::Hamlib, 3073, "/dev/ttyUSB0", 38400},
        {"rigctld", Kind::Hamlib, 2, "localhost:4532", 0},
        {"rigctld:192.168.1.5:4600", Kind::Hamlib, 2, "192.168.1.5:4600", 0},
        {"rts:/dev/ttyUSB1", Kind::Rts, 0, "/dev/ttyUSB1", 0},
        {"dtr:/dev/ttyS0", Kind::Dtr, 0, "/dev/ttyS0", 0},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::optional<PttChoice> choice = ParsePtt(c.text, &error);
        ASSERT_TRUE(choice) << c.text << ": " << error;
        EXPECT_EQ(choice->kind, c.kind) << c.text;
        EXPECT_EQ(choice->model, c.model) << c.text;
        EXPECT_EQ(choice->device, c.device) << c.text;
        EXPECT_EQ(choice->baud, c.baud) << c.text;
    }
}

TEST(Ptt, RefusesWhatItCannotReadWithItsReason)
{
    const struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "--ptt needs hamlib:MODEL"},
        {"vox", "--ptt needs hamlib:MODEL"},
        {"hamlib", "needs a rig model number"},
        {"hamlib:ic7300", "needs a rig model number"},
        {"hamlib:0", "needs a rig model number"},
        {"hamlib:1:/dev/ttyUSB0:fast", "the baud rate must be a number"},
        {"hamlib:1::9600", "the device is empty"},
        {"rigctld:localhost", "needs HOST:PORT"},
        {"rigctld:localhost:port", "needs HOST:PORT"},
        {"rigctld::4532", "needs HOST:PORT"},
        {"rts:", "needs a device"},
        {"dtr", "needs a device"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParsePtt(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(HamlibPtt, KeysAndReleasesTheDummyRig)
{
    std::string error;
    const std::unique_ptr<HamlibPtt> ptt = HamlibPtt::Open(DummyRig, "", 0, &error);
    ASSERT_TRUE(ptt) << error;
    EXPECT_EQ(ptt->RigKeyed(), false);
    ASSERT_TRUE(ptt->Set(true, &error)) << error;
    EXPECT_EQ(ptt->RigKeyed(), true);
    ASSERT_TRUE(ptt->Set(false, &error)) << error;
    EXPECT_EQ(ptt->RigKeyed(), false);
}

TEST(HamlibPtt, AnUnknownModelOrAnAbsentDaemonIsOneLine)
{
    std::string error;
    EXPECT_FALSE(HamlibPtt::Open(999999, "", 0, &error));
    EXPECT_EQ(error, "PTT: no rig model 999999 (rigctl -l lists them)");
    // Port 1 on this machine: nothing listens there.
    EXPECT_FALSE(HamlibPtt::Open(2, "127.0.0.1:1", 0, &error));
    EXPECT_EQ(error.rfind("PTT rigctld at 127.0.0.1:1: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// A real pseudo-terminal: it opens as a serial port does, but has no
// modem-control lines.
struct PtyPair {
    int master = -1;
    int slave = -1;
    std::string slaveName;
    PtyPair()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            slaveName = name;
    }
    ~PtyPair()
    {
        close(master);
        close(slave);
    }
};

TEST(SerialLinePtt, APseudoTerminalHasNoLinesToKeyWith)
{
    PtyPair pty;
    ASSERT_FALSE(pty.slaveName.empty());
    std::string error;
    EXPECT_FALSE(SerialLinePtt::Open(pty.slaveName, TIOCM_RTS, false, &error));
    EXPECT_EQ(error, "PTT rts:" + pty.slaveName + ": no modem-control lines (not a serial port)");
    EXPECT_FALSE(SerialLinePtt::Open("/nonexistent/ttyUSB7", TIOCM_DTR, false, &error));
    EXPECT_EQ(error, "PTT dtr:/nonexistent/ttyUSB7: No such file or directory");
}

// The modem-control lines of a serial port, at the ioctl seam: opening a
// port raises both lines, as the kernel does.
struct SerialDouble {
    int lines = TIOCM_RTS | TIOCM_DTR;
    bool broken = false;
    SerialLinePtt::ModemControl Control()
    {
        return [this](int, unsigned long request, int* bits) {
            if (broken && request != TIOCMGET) {
                errno = EIO;
                return -1;
            }
            if (request == TIOCMGET)
                *bits = lines;
            else if (request == TIOCMBIS)
                lines |= *bits;
            else if (request == TIOCMBIC)
                lines &= ~*bits;
            return 0;
        };
    }
};

TEST(SerialLinePtt, KeysWithItsLineAloneAndReleasesWhenItGoes)
{
    const struct Case {
        int line;
        int other;
        bool invert;
    } cases[] = {
        {TIOCM_RTS, TIOCM_DTR, false},
        {TIOCM_DTR, TIOCM_RTS, false},
        {TIOCM_RTS, TIOCM_DTR, true},
        {TIOCM_DTR, TIOCM_RTS, true},
    };
    for (const Case& c : cases) {
        PtyPair pty;
        SerialDouble port;
        const int released = c.invert ? c.line : 0;
        const int keyed = c.invert ? 0 : c.line;
        {
            std::string error;
            const auto ptt = SerialLinePtt::Open(pty.slaveName, c.line, c.invert, &error, port.Control());
            ASSERT_TRUE(ptt) << error;
            EXPECT_EQ(port.lines & c.line, released) << "opened keyed " << c.line;
            ASSERT_TRUE(ptt->Set(true, &error)) << error;
            EXPECT_EQ(port.lines & c.line, keyed) << c.line;
            EXPECT_EQ(port.lines & c.other, c.other) << "the other line moved " << c.line;
            ASSERT_TRUE(ptt->Set(false, &error)) << error;
            EXPECT_EQ(port.lines & c.line, released) << c.line;
            ASSERT_TRUE(ptt->Set(true, &error)) << error;
        }
        EXPECT_EQ(port.lines & c.line, released) << "left keyed " << c.line;
        // Closing the port leaves the lines as they are.
        termios tio{};
        ASSERT_EQ(tcgetattr(pty.slave, &tio), 0);
        EXPECT_EQ(tio.c_cflag & HUPCL, 0u);
    }
}

TEST(PttSwitch, SaysEachChangeWithItsTimeAndReleasesWhenItGoes)
{
    PtyPair pty;
    SerialDouble port;
    std::vector<std::string> said;
    std::vector<std::string> warned;
    std::vector<bool> changes;
    {
        std::string error;
        auto line = SerialLinePtt::Open(pty.slaveName, TIOCM_RTS, false, &error, port.Control());
        ASSERT_TRUE(line) << error;
        PttSwitch ptt(
            std::move(line), [&](const std::string& t) { said.push_back(t); },
            [&](const std::string& t) { warned.push_back(t); });
        ptt.OnChange([&](bool keyed) { changes.push_back(keyed); });
        EXPECT_FALSE(ptt.Keyed());
        EXPECT_TRUE(ptt.Key(true));
        EXPECT_TRUE(ptt.Key(true));
        EXPECT_TRUE(ptt.Keyed());
        EXPECT_EQ(port.lines & TIOCM_RTS, TIOCM_RTS);
        EXPECT_TRUE(ptt.Key(false));
        EXPECT_TRUE(ptt.Key(true));
    }
    EXPECT_EQ(port.lines & TIOCM_RTS, 0);
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    ASSERT_EQ(said.size(), 4u);
    for (std::size_t i = 0; i < said.size(); ++i) {
        const std::string start = i % 2 == 0 ? "PTT on at " : "PTT off at ";
        EXPECT_EQ(said[i].rfind(start, 0), 0u) << said[i];
        // HH:MM:SS.mmm UTC
        EXPECT_EQ(said[i].size(), start.size() + 16) << said[i];
    }
    EXPECT_TRUE(warned.empty());
}

TEST(PttSwitch, ARigThatDoesNotFollowIsWarnedAbout)
{
    PtyPair pty;
    SerialDouble port;
    std::vector<std::string> warned;
    std::string error;
    auto line = SerialLinePtt::Open(pty.slaveName, TIOCM_DTR, false, &error, port.Control());
    ASSERT_TRUE(line) << error;
    PttSwitch ptt(
        std::move(line), [](const std::string&) {}, [&](const std::string& t) { warned.push_back(t); });
    port.broken = true;
    EXPECT_FALSE(ptt.Key(true));
    EXPECT_FALSE(ptt.Keyed());
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned[0], "PTT dtr:" + pty.slaveName + ": cannot key the transmitter: Input/output error");

    port.broken = false;
    EXPECT_TRUE(ptt.Key(true));
    port.broken = true;
    // Released as far as anyone can tell, and said once.
    EXPECT_FALSE(ptt.Key(false));
    EXPECT_FALSE(ptt.Keyed());
    EXPECT_TRUE(ptt.Key(false));
    EXPECT_EQ(warned.size(), 2u);
}

}  // namespace
}  // namespace kt9
