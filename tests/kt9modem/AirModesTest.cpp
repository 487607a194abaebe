/*
 * Checks the table of picture transmission modes and the lookups built on it. Step lists are
 * summed and compared with the stated line time, for the modes themselves and for their receive
 * variants. Other tests look modes up by VIS code or by name and compare the derived values: line
 * bytes, plane colours, pixels per sample and start times within a line.
 */
#include "modem/AirModes.h"

#include <gtest/gtest.h>

#include <set>

namespace kt9 {
namespace {

TEST(AirModes, EachLineLastsItsLineTime)
{
    for (const AirMode& m : AirModes()) {
        double sum = 0;
        int scans = 0;
        std::set<int> planes;
        for (int i = 0; i < m.stepCount; ++i) {
            const LineStep& s = m.steps[i];
            // Scan steps take their length from the mode's common scanMs; other steps carry their
            // own ms.
            sum += s.kind == LineStep::Scan ? m.scanMs : s.ms;
            if (s.kind == LineStep::Scan)
                ++scans, planes.insert(s.plane);
        }
        EXPECT_NEAR(sum, m.lineMs, 1e-9) << m.name;
        EXPECT_EQ(scans, 3) << m.name;
        // Three scans that cover the set {0, 1, 2} mean that each plane is scanned exactly once.
        EXPECT_EQ(planes, (std::set<int>{0, 1, 2})) << m.name;
    }
}

TEST(AirModes, ReceiveVariantsKeepTheLineTime)
{
    int variants = 0;
    for (const AirMode& m : AirModes()) {
        // Null means the mode has no separate receive timing, so it is skipped and not counted.
        const AirMode* v = ReceiveVariant(m);
        if (!v)
            continue;
        ++variants;
        EXPECT_EQ(v->vis, m.vis);
        EXPECT_EQ(v->layout, m.layout);
        double sum = 0;
        // A variant's scans differ in length by plane, so each is asked for separately instead of
        // using one scanMs.
        for (int i = 0; i < v->stepCount; ++i)
            sum += v->steps[i].kind == LineStep::Scan ? ScanMs(*v, v->steps[i].plane) : v->steps[i].ms;
        EXPECT_NEAR(sum, m.lineMs, 1e-9) << m.name;
        // With lengths in the ratio 1 : 2 : 1, green takes half of the total scan time.
        EXPECT_DOUBLE_EQ(ScanMs(*v, 1), 2 * ScanMs(*v, 0)) << m.name;  // green twice as long as red
        EXPECT_DOUBLE_EQ(ScanMs(*v, 2), ScanMs(*v, 0)) << m.name;
    }
    EXPECT_EQ(variants, 2);  // Tolvek 1 and 2
}

TEST(AirModes, VisCodesAreDistinctSevenBitCodes)
{
    std::set<int> codes;
    for (const AirMode& m : AllAirModes()) {
        EXPECT_GE(m.vis, 0);
        EXPECT_LT(m.vis, 128);
        codes.insert(m.vis);
        // Comparing addresses also catches duplicates: if two modes shared a code, the lookup
        // could return only one of them and the other would fail.
        EXPECT_EQ(FindAirModeByVis(m.vis), &m);
    }
    EXPECT_EQ(codes.size(), 17u);
    EXPECT_EQ(FindAirModeByVis(1), nullptr);
}

TEST(AirModes, TheProgramsEightComeFirst)
{
    const std::span<const AirMode> all = AllAirModes();
    ASSERT_EQ(AirModes().size(), 8u);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].programMode, i < 8) << all[i].name;
    // The same data pointer shows that AirModes is a view of the first eight entries, not a copy.
    EXPECT_EQ(AirModes().data(), all.data());
}

TEST(AirModes, FoundByEitherSpelling)
{
    struct Case {
        const char* text;
        const char* name;
    };
    // Case and spaces do not matter, and short forms such as "s1" or "t180" work too.
    const Case cases[] = {
        {"Martin1", "Martin 1"},
        {"martin 1", "Martin 1"},
        {"M1", "Martin 1"},
        {"Martin 2", "Martin 2"},
        {"martin2", "Martin 2"},
        {"s1", "Scottie 1"},
        {"Scottie 2", "Scottie 2"},
        {"SDX", "Scottie DX"},
        {"scottiedx", "Scottie DX"},
        {"Tolvek 180", "Tolvek 180"},
        {"t180", "Tolvek 180"},
        {"Tolvek1", "Tolvek 1"},
        {"t2", "Tolvek 2"},
        {"Robot 36", "Robot 36"},
        {"r72", "Robot 72"},
        {"pd 120", "PD120"},
        {"PD290", "PD290"},
        {"pd50", "PD50"},
    };
    for (const Case& c : cases) {
        const AirMode* m = FindAirMode(c.text);
        ASSERT_NE(m, nullptr) << c.text;
        EXPECT_STREQ(m->name, c.name) << c.text;
    }
    // Incomplete names must not match by prefix: "Tolvek 18" is not taken for "Tolvek 180", nor
    // "Martin" for one of its numbered modes.
    for (const char* bad : {"", "  ", "Martin", "m3", "Tolvek 18", "robot", "pd"})
        EXPECT_EQ(FindAirMode(bad), nullptr) << bad;
}

TEST(AirModes, ProtocolGridFollowsTheLayout)
{
    struct Case {
        const char* mode;
        int bytes;
        Colour plane0;
        int pixels;
    };
    // The byte counts split evenly over three planes: 1023 = 3 × 341, 510 = 3 × 170 and 1020 = 3 ×
    // 340. At two pixels per sample, 170 samples span 340 pixels.
    const Case cases[] = {
        {"m1", 1023, Colour::Green, 1},
        {"m2", 510, Colour::Green, 2},
        {"s1", 1023, Colour::Red, 1},
        {"s2", 510, Colour::Red, 2},
        {"sdx", 1020, Colour::Red, 1},
        {"t2", 1023, Colour::Red, 1},
    };
    for (const Case& c : cases) {
        const AirMode& m = *FindAirMode(c.mode);
        EXPECT_EQ(ProtocolLineBytes(m), c.bytes) << c.mode;
        EXPECT_EQ(PlaneColour(m.layout, 0), c.plane0) << c.mode;
        EXPECT_EQ(PixelsPerSample(m.layout), c.pixels) << c.mode;
    }
}

TEST(AirModes, ScottieScansGreenBlueRedOnAir)
{
    const AirMode& s1 = *FindAirMode("s1");
    // Green (plane 1) first, then blue (plane 2), the sync, then red (plane 0).
    EXPECT_LT(ScanStartMs(s1, 1), ScanStartMs(s1, 2));
    EXPECT_LT(ScanStartMs(s1, 2), SyncStartMs(s1));
    EXPECT_GT(ScanStartMs(s1, 0), SyncStartMs(s1));
    // A 1.5 ms gap comes before each of the two 138.24 ms scans, which puts the sync at 279.48 ms.
    EXPECT_DOUBLE_EQ(SyncStartMs(s1), 1.5 + 138.24 + 1.5 + 138.24);
    // Blue runs right up to the sync in Scottie 1, whereas Martin 1 has a short gap there.
    EXPECT_DOUBLE_EQ(GapBeforeSyncMs(s1), 0);
    EXPECT_DOUBLE_EQ(GapBeforeSyncMs(*FindAirMode("m1")), 0.572);
}

}  // namespace
}  // namespace kt9
