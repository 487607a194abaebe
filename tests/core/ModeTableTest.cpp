/*
 * Checks the table of modes and what switching between them does. SelectMode sends the record of
 * the new mode over the link, updates the global mode state and passes caption and watchdog
 * interval to the registered controls. The switching tests watch both ends, with a memory link for
 * the bytes and a recorder for the control calls. The plain table tests need no fixture, as they
 * only look up entries.
 */
#include "core/ModeTable.h"
#include "CoreFixture.h"
#include "MemorySerialPort.h"

#include <vector>

namespace {

// What the main window's mode button and watchdog were told.
struct RecordedControls : ModeControls {
    void SetModeCaption(const QString& label) override { calls.push_back("caption " + label); }
    void StartWatchdog() override { calls.push_back("start"); }
    void StopWatchdog() override { calls.push_back("stop"); }
    void SetWatchdogInterval(int ms) override { calls.push_back("interval " + QString::number(ms)); }
    // One list for all kinds of call, so that comparing it checks their order as well.
    std::vector<QString> calls;
};

class ModeSwitch : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        SetModeControls(&controls);
        link = InstallMemoryLink();
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so its registration must end
        // first.
        SetModeControls(nullptr);
        CoreTest::TearDown();
    }
    RecordedControls controls;
    MemorySerialPort* link = nullptr;
};

TEST_F(ModeSwitch, EachModeSendsItsRecordAndSetsItsWatchdog)
{
    struct Case {
        std::int16_t modeId;
        const char* record;
        const char* label;
        bool stops;
        int interval;
        std::int16_t syncLossLimit;
        LineLayout layout;
    };
    // Mode 1 stands last because it is current at the start, and selecting it first would do
    // nothing. By then mode 10 is current, so the switch back is a real one.
    const Case cases[] = {
        {2, "FF21FE7AFF22F180FF230200FF24FAECFF251400FF06FF08", " M2", true, 8000, 200, LineLayout::HalfGBR},
        {3, "FF21FE90FF22F180FF230401FF24ED35FF253C00FF06FF08", " S1", true, 14000, 100, LineLayout::FullRGB},
        {4, "FF21FE24FF22F180FF230200FF24F059FF251D00FF06FF08", " S2", false, 8000, 200, LineLayout::HalfRGB},
        {5, "FF21FC60FF22F180FF230401FF24F9CCFF253300FF06FF08", "SDX", false, 30000, 300, LineLayout::Wide340RGB},
        {8, "FF21FD90FF22F180FF230401FF24F884FF25ED00FF06FF08", "180", false, 25000, 200, LineLayout::FullRGB},
        {9, "FF21FEA7FF22EE14FF230400FF24FC99FF25EB00FF06FF08", " T1", false, 14000, 100, LineLayout::FullRGB},
        {10, "FF21FDF4FF22EE14FF230400FF24FB3BFF25EC00FF06FF08", " T2", false, 8000, 200, LineLayout::FullRGB},
        {1, "FF21FE7CFF22F180FF230401FF24FBF6FF253500FF06FF08", " M1", true, 14000, 100, LineLayout::FullGBR},
    };
    for (const Case& c : cases) {
        // Drops the calls of the previous row; the comparison below covers the whole list.
        controls.calls.clear();
        SelectMode(c.modeId);
        EXPECT_EQ(link->takeWritten(), hex(c.record)) << c.modeId;
        EXPECT_EQ(ModeId, c.modeId);
        ASSERT_NE(ModeRecord, nullptr);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(ModeRecord->data()), 24), hex(c.record));
        EXPECT_EQ(SyncLossLimit, c.syncLossLimit) << c.modeId;
        EXPECT_EQ(LayoutOfMode(c.modeId), c.layout) << c.modeId;
        std::vector<QString> expected{"caption " + QString::fromLatin1(c.label)};
        // Some modes stop the watchdog before setting its interval. For mode 1 the list is the
        // caption, "stop" and "interval 14000"; for mode 4 it is the caption and "interval 8000".
        // A start call would fail any row.
        if (c.stops)
            expected.push_back("stop");
        expected.push_back("interval " + QString::number(c.interval));
        EXPECT_EQ(controls.calls, expected) << c.modeId;
    }
}

TEST_F(ModeSwitch, CurrentModeChangesNothing)
{
    // Mode 1 is the default, so this already selects the current mode.
    SelectMode(1);
    EXPECT_TRUE(link->written().isEmpty());
    EXPECT_TRUE(controls.calls.empty());
    SelectMode(4);
    // Clears what the real switch to mode 4 left behind, so that the repeated selection is judged
    // alone.
    link->takeWritten();
    controls.calls.clear();
    SelectMode(4);
    EXPECT_TRUE(link->written().isEmpty());
    EXPECT_TRUE(controls.calls.empty());
}

TEST_F(ModeSwitch, IdsWithoutModeChangeNothing)
{
    // 6 and 7 are gaps within the range of ids; 0, -1 and 11 lie outside it.
    for (std::int16_t id : std::initializer_list<std::int16_t>{0, 6, 7, 11, -1}) {
        SelectMode(id);
        EXPECT_EQ(FindMode(id), nullptr) << id;
        EXPECT_FALSE(LayoutOfMode(id).has_value()) << id;
    }
    // An unknown id must leave the earlier mode in force, not clear it.
    EXPECT_EQ(ModeId, 1);
    EXPECT_TRUE(link->written().isEmpty());
    EXPECT_TRUE(controls.calls.empty());
}

TEST_F(ModeSwitch, SwitchWithoutLinkOrControlsStillChangesTheMode)
{
    SetModeControls(nullptr);
    // Both the controls and the link are gone here; the mode state must change without either.
    CommId.reset();
    SelectMode(3);
    EXPECT_EQ(ModeId, 3);
    EXPECT_EQ(SyncLossLimit, 100);
}

TEST(ModeTable, DialogNamesAndCaptions)
{
    struct Case {
        std::int16_t modeId;
        const char* button;
        const char* caption;
    };
    const Case cases[] = {
        {1, "SpeedM1", "Martin1"},
        {2, "SpeedM2", "Martin 2"},
        {3, "SpeedS1", "Scottie1"},
        {4, "SpeedS2", "Scottie 2"},
        {5, "SpeedSDX", "Scottie DX"},
        {8, "SpeedT180", "Tolvek 180"},
        {9, "SpeedT120", "Tolvek 1"},
        {10, "SpeedT60", "Tolvek 2"},
    };
    for (const Case& c : cases) {
        const ModeInfo* mode = FindMode(c.modeId);
        ASSERT_NE(mode, nullptr) << c.modeId;
        EXPECT_STREQ(mode->buttonName, c.button);
        EXPECT_STREQ(mode->caption, c.caption);
        // Labels have a fixed width of three characters, so short ones are padded in front, as "
        // M1" beside "SDX".
        EXPECT_EQ(std::strlen(mode->label), 3u);
    }
}

TEST(ModeTable, LayoutsPlaceThePlanesWithoutOverlap)
{
    struct Case {
        LineLayout layout;
        LayoutInfo info;
    };
    // The starts give the order of the colours: in FullGBR green begins at 0, blue at 341 and red
    // at 682, one plane of 341 samples after another.
    const Case cases[] = {
        {LineLayout::FullGBR, {341, 682, 0, 341, 1, 1024, 1010, 1029}},
        {LineLayout::HalfGBR, {170, 340, 0, 170, 2, 511, 480, 520}},
        {LineLayout::FullRGB, {341, 0, 341, 682, 1, 1024, 1010, 1029}},
        {LineLayout::HalfRGB, {170, 0, 170, 340, 2, 511, 480, 520}},
        {LineLayout::Wide340RGB, {340, 0, 340, 680, 1, 1023, 1010, 1029}},
    };
    for (const Case& c : cases) {
        const LayoutInfo& info = InfoOf(c.layout);
        EXPECT_EQ(info.samplesPerColour, c.info.samplesPerColour);
        EXPECT_EQ(info.redStart, c.info.redStart);
        EXPECT_EQ(info.greenStart, c.info.greenStart);
        EXPECT_EQ(info.blueStart, c.info.blueStart);
        EXPECT_EQ(info.pixelsPerSample, c.info.pixelsPerSample);
        EXPECT_EQ(info.txBytes, c.info.txBytes);
        EXPECT_EQ(info.rxLeastBytes, c.info.rxLeastBytes);
        EXPECT_EQ(info.rxMaxCount, c.info.rxMaxCount);
        // The last plane ends right before the end byte, and every line fits the buffer.
        const int lastStart = std::max({info.redStart, info.greenStart, info.blueStart});
        // For FullGBR this is 682 + 341 = 1023, exactly the 1024 bytes less the end byte.
        // Wide340RGB reaches 680 + 340 = 1020 and leaves two bytes unused before its end byte at
        // 1022.
        EXPECT_LE(lastStart + info.samplesPerColour, info.txBytes - 1);
        // Strictly less, so that the greatest count is itself still a valid index into the line
        // buffer.
        EXPECT_LT(info.rxMaxCount, LineBufferSize);
    }
}

}  // namespace
