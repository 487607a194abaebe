// The receive decoder on its own: bytes in, picture rows and events out, no
// window and no converter link.
#include "FreshStart.h"
#include "core/Globals.h"
#include "core/ModeTable.h"
#include "transfer/ReceiveDecoder.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Drives the decoder byte by byte and records the events it raises. The fixture holds the picture,
// the short-line count and the record, and each test builds a decoder over them. Log entries carry
// CurrentLine at the moment of the call, so the log shows both the order and the timing of events.
// The line position and the sync limit are globals, outside the decoder object.
struct RecordedEvents : ReceiveEvents {
    void PictureStart() override { log.push_back(QStringLiteral("start")); }
    void RowComplete(int row) override { rows.push_back(row); }
    void SyncLost() override { log.push_back(QStringLiteral("sync lost")); }
    void ShadowOn() override { log.push_back(QStringLiteral("shadow on at %1").arg(CurrentLine)); }
    void ShadowOff() override { log.push_back(QStringLiteral("shadow off at %1").arg(CurrentLine)); }
    void WatchdogDue() override { log.push_back(QStringLiteral("watchdog at %1").arg(CurrentLine)); }
    void PictureEnd() override { log.push_back(QStringLiteral("end at %1").arg(CurrentLine)); }
    std::vector<QString> log;
    std::vector<int> rows;
};

class ReceiveDecoderUnit : public FreshStartTest {
protected:
    void SetUp() override { picture = NewPicture(); }
    // One whole Martin 1 line whose samples all hold `value` (even), then its end byte.
    void FeedLine(ReceiveDecoder& decoder, std::uint8_t value)
    {
        // The sample count comes from the layout: three colours of samplesPerColour bytes each. An
        // odd value would end the line early.
        const LayoutInfo& info = InfoOf(LineLayout::FullGBR);
        for (int i = 0; i < 3 * info.samplesPerColour; ++i)
            decoder.Take(value, info);
        decoder.Take(0x01, info);
    }

    QImage picture;
    std::int16_t shortLines = 0;
    RecordedEvents events;
};

TEST_F(ReceiveDecoderUnit, AWholePictureReportsItsRowsShadowWatchdogAndEnd)
{
    ReceiveDecoder decoder(picture, shortLines, events);
    decoder.Take(0xFF, InfoOf(LineLayout::FullGBR));
    for (int line = 0; line < 256; ++line)
        FeedLine(decoder, static_cast<std::uint8_t>(line & 0xFE));

    // The end is reported with CurrentLine at 256, after the last row. The shadow goes off one
    // line earlier, at 255.
    const std::vector<QString> expected{
        "start", "shadow on at 10", "watchdog at 230", "shadow off at 255", "end at 256"};
    EXPECT_EQ(events.log, expected);
    ASSERT_EQ(events.rows.size(), 256u);
    for (int row = 0; row < 256; ++row)
        EXPECT_EQ(events.rows[static_cast<std::size_t>(row)], row);
    EXPECT_EQ(picture.pixel(100, 77), qRgb(76, 76, 76));
    EXPECT_EQ(RxCount, 0);
}

TEST_F(ReceiveDecoderUnit, ShortLinesPastTheLimitLoseTheSyncAndStartTheCountAgain)
{
    // With a limit of 3, the first three bare line ends are tolerated and the fourth loses the
    // sync.
    SyncLossLimit = 3;
    ReceiveDecoder decoder(picture, shortLines, events);
    const LayoutInfo& info = InfoOf(LineLayout::FullGBR);
    decoder.Take(0xFF, info);
    FeedLine(decoder, 0x40);
    for (int i = 0; i < 4; ++i)
        decoder.Take(0x01, info);  // a line end with no samples before it
    EXPECT_EQ(events.log, (std::vector<QString>{"start", "sync lost"}));
    EXPECT_EQ(CurrentLine, 0);
    EXPECT_EQ(shortLines, 0);
    // Only the whole line reports a row; the short ones add none.
    EXPECT_EQ(events.rows, std::vector<int>{0});
}

}  // namespace
