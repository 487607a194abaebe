// The transmit encoder: the wire sequence, the colour byte encoding per
// layout, lines beyond the picture, the call-sign stamp and the progress ticks.
#include "TransferFixture.h"
#include "WireLines.h"

#include "raster/Raster.h"

namespace {

// The shared steps for the tests of sending a picture line by line on request. Transmitting opens
// a window, gives it a picture and starts the transmission, after which a test plays the converter
// by passing request bytes to Receive and reading the answers from the port. FilledLine goes round
// the port and calls the encoder directly, so a test can pick a row and a layout. Both work on the
// shared CurrentLine and TxLine, which FillTxLine advances and overwrites.
class TransmitTest : public TransferTest {
protected:
    TScanDraw& Transmitting(const QImage& picture, std::int16_t modeId = 1, std::int16_t sizeCode = 100)
    {
        SelectMode(modeId);
        TScanDraw& window = OpenWindow(sizeCode);
        window.Picture = picture;
        // Paints the new picture before the start, because the tests of the stamp and the ticks
        // compare the surface with it.
        window.FormPaint();
        // Drops whatever was written up to here, so that a test's first takeWritten begins with
        // the start sequence.
        port->takeWritten();
        SendPictureMessage(&window, Msg::Transmit, Param::Start);
        return window;
    }

    // TxLine as the layout's bytes after filling picture row `row`.
    QByteArray FilledLine(TScanDraw& window, const Layout& layout, int row)
    {
        // FillTxLine encodes the row in CurrentLine and then counts it up, so the row has to be
        // set again before each fill.
        CurrentLine = static_cast<std::int16_t>(row);
        window.FillTxLine(*LayoutOfMode(layout.modeId));
        // The array copies the bytes, so the result stays valid when a later fill overwrites
        // TxLine.
        return QByteArray(reinterpret_cast<const char*>(TxLine.data()), layout.txBytes);
    }
};

TEST_F(TransmitTest, Martin1SendsTwoLinesThenOnePerRequest)
{
    StampCallSign = false;
    const QImage picture = PatternPicture();
    TScanDraw& w = Transmitting(picture);

    // Five start bytes, then rows 3 and 4 without waiting for a request; row 5 is the first to be
    // asked for.
    QByteArray expected = Bytes({0xFF, 0x0D, 0xFF, 0x0D, 0x01}) + SentLine(Martin1Layout, picture, 3) +
                          SentLine(Martin1Layout, picture, 4);
    EXPECT_EQ(port->takeWritten(), expected);
    EXPECT_EQ(w.Role, RoleTransmitting);
    EXPECT_EQ(TransferState, StateTransmitting);
    EXPECT_EQ(TransmitWindow, &w);
    EXPECT_EQ(w.windowTitle(), "Bild #1 Senden");
    EXPECT_TRUE(w.ModeTimer1.isActive());
    EXPECT_EQ(main.refreshedRoles.back(), RoleTransmitting);

    // Other bytes are no requests.
    Receive(w, Bytes({0x01, 0x02, 0x03, 0x01}));
    EXPECT_EQ(port->takeWritten(), SentLine(Martin1Layout, picture, 5) + SentLine(Martin1Layout, picture, 6));
}

TEST_F(TransmitTest, EndOfTransmissionByTheConverter)
{
    StampCallSign = false;
    TScanDraw& w = Transmitting(PatternPicture());
    port->takeWritten();
    // Bytes behind the end byte are not requests of this picture.
    Receive(w, Bytes({0xFF, 0x01, 0x01}));
    // The two 0x01 behind 0xFF would have brought two more picture lines; only the two end bytes
    // may appear. They must also be gone from the port, or a later read would find them.
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x04}));
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_EQ(port->waiting(), 0u);
    EXPECT_EQ(w.Role, RoleIdle);
    EXPECT_EQ(TransferState, StateIdle);
    EXPECT_FALSE(TransmitWindow);
    EXPECT_FALSE(TransferWindow);
    EXPECT_FALSE(ShadowPicture);
    EXPECT_TRUE(ReceiveNeedsNewWindow);
    EXPECT_FALSE(w.ModeTimer1.isActive());
    EXPECT_EQ(w.windowTitle(), "Bild #1");
    EXPECT_TRUE(main.receiveClicks.empty());
}

TEST_F(TransmitTest, StopWithReceiveAfterTransmitStartsAReception)
{
    StampCallSign = false;
    ReceiveAfterTransmit = true;
    TScanDraw& w = Transmitting(PatternPicture());
    port->takeWritten();
    // Stopping from the program's side ends with the same two bytes as an end sent by the
    // converter.
    SendPictureMessage(TransferWindow, Msg::Transmit, Param::Stop);
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x04}));
    ASSERT_EQ(main.receiveClicks.size(), 1u);
    EXPECT_EQ(main.receiveClicks[0], &w);
}

TEST_F(TransmitTest, BytesArrivingAfterTheEndAreNoRequests)
{
    StampCallSign = false;
    ReceiveAfterTransmit = true;
    TScanDraw& w = Transmitting(PatternPicture());
    port->takeWritten();
    // The next reception's bytes come in while the end is handled.
    main.onReceiveClick = [this] { port->feed(Bytes({0x01, 0x01})); };
    Receive(w, Bytes({0xFF}));
    EXPECT_EQ(port->takeWritten(), Bytes({0xFF, 0x04}));
    EXPECT_EQ(port->waiting(), 2u);
}

struct ByteCase {
    std::int16_t modeId;
    int index;
    int expected;
};

class ColourBytes : public TransmitTest, public ::testing::WithParamInterface<ByteCase> {};

// Encoding clears bit 0 and sets bit 1: 255 gives 0xFE, 128 gives 0x82 and 1 gives 0x02. Indices
// 0, 341 and 682 are the first bytes of the three colour blocks, thus all from column 0; mode 1
// has green, blue, red there and mode 3 red, green, blue.
INSTANTIATE_TEST_SUITE_P(Examples, ColourBytes,
    ::testing::Values(ByteCase{1, 0, 0x82}, ByteCase{1, 341, 0x02}, ByteCase{1, 682, 0xFE}, ByteCase{3, 0, 0xFE},
        ByteCase{3, 341, 0x82}, ByteCase{3, 682, 0x02}));

TEST_P(ColourBytes, PixelRed255Green128Blue1)
{
    const ByteCase c = GetParam();
    SelectMode(c.modeId);
    TScanDraw& w = OpenWindow();
    w.Picture.setPixel(0, 7, qRgb(255, 128, 1));
    CurrentLine = 7;
    w.FillTxLine(*LayoutOfMode(c.modeId));
    EXPECT_EQ(TxLine[static_cast<std::size_t>(c.index)], c.expected);
    EXPECT_EQ(CurrentLine, 8);
}

class EncodeByLayout : public TransmitTest, public ::testing::WithParamInterface<Layout> {};

INSTANTIATE_TEST_SUITE_P(
    Layouts, EncodeByLayout, ::testing::ValuesIn(Layouts), [](const auto& c) { return std::string(c.param.name); });

TEST_P(EncodeByLayout, EveryRowIsEncodedAndOnlyTheEndByteIsOdd)
{
    const Layout& layout = GetParam();
    SelectMode(layout.modeId);
    TScanDraw& w = OpenWindow();
    w.Picture = PatternPicture(3);
    for (int row = 0; row < 256; ++row) {
        QByteArray line = FilledLine(w, layout, row);
        ASSERT_EQ(line.at(layout.txBytes - 1), '\x01');
        for (int k = 0; k < layout.txBytes - 1; ++k) {
            if (layout.samples == 340 && (k == 1020 || k == 1021))
                continue;  // left as TxLine held them
            // Bit 0 clear keeps a colour byte from being mistaken for the end byte 0x01, and bit 1
            // set means that even black is sent as 0x02, not as zero.
            ASSERT_EQ(line[k] & 0x03, 0x02) << "row " << row << " byte " << k;
        }
        QByteArray expected = SentLine(layout, w.Picture, row);
        if (layout.samples == 340) {
            // SentLine leaves zeros in this gap between the last blue byte and the end byte at
            // 1022, so the actual bytes are taken over before comparing.
            expected[1020] = line[1020];
            expected[1021] = line[1021];
        }
        ASSERT_EQ(line, expected) << "row " << row;
    }
}

TEST_P(EncodeByLayout, LinesBeyondThePictureAreWhite)
{
    const Layout& layout = GetParam();
    SelectMode(layout.modeId);
    TScanDraw& w = OpenWindow();
    QByteArray line = FilledLine(w, layout, 256);
    EXPECT_EQ(line.at(layout.txBytes - 1), '\x01');
    // For 340 samples this is 1020, which leaves out the two unwritten bytes; for 341 and 170 it
    // reaches right up to the end byte.
    const int colourBytes = layout.samples * 3;
    EXPECT_EQ(line.left(colourBytes), QByteArray(colourBytes, '\xFE'));
}

TEST_F(TransmitTest, HalfLayoutSendsEvenPixelsOnly)
{
    StampCallSign = false;
    QImage picture(341, 256, QImage::Format_RGB32);
    for (int x = 0; x < 341; ++x)
        for (int y = 0; y < 256; ++y)
            picture.setPixel(x, y, x % 2 == 0 ? qRgb(100, 100, 100) : qRgb(200, 200, 200));
    Transmitting(picture, 2);
    const QByteArray written = port->takeWritten();
    ASSERT_EQ(written.size(), 5 + 2 * 511);
    const QByteArray line = written.mid(5, 511);
    // 100 is sent as 102. An odd column would show up as 202, and an average of both columns as a
    // value in between.
    EXPECT_EQ(line, QByteArray(510, char(102)) + Bytes({0x01}));
}

TEST_F(TransmitTest, Wide340KeepsBytes1020And1021FromTheLastFill)
{
    SelectMode(5);
    TScanDraw& w = OpenWindow();
    w.Picture.fill(qRgb(20, 40, 60));
    EXPECT_EQ(FilledLine(w, Layouts[4], 0).mid(1020, 2), Bytes({0x00, 0x00}));
    // Blue starts at 682 in this layout, so bytes 1020 and 1021 are its samples 338 and 339, and
    // blue 60 is encoded as 62.
    FilledLine(w, Layouts[2], 0);  // a full-width line leaves its blue bytes there
    EXPECT_EQ(FilledLine(w, Layouts[4], 0).mid(1020, 2), Bytes({62, 62}));
}

TEST_F(TransmitTest, RequestForLine256IsWhiteInMartin1)
{
    StampCallSign = false;
    TScanDraw& w = Transmitting(PatternPicture());
    Receive(w, QByteArray(250, '\x01'));  // lines 5 … 254
    port->takeWritten();
    Receive(w, Bytes({0x01, 0x01}));  // 255, then 256
    const QByteArray written = port->takeWritten();
    EXPECT_EQ(written.left(1024), SentLine(Martin1Layout, w.Picture, 255));
    EXPECT_EQ(written.mid(1024), QByteArray(1023, '\xFE') + Bytes({0x01}));
}

TEST_F(TransmitTest, LineCountNeverWraps)
{
    TScanDraw& w = OpenWindow();
    // From 32766 the count still rises by one, from 32767 it stays. Wrapping to a negative row
    // would break the test for rows beyond the picture, which is what makes the line white.
    for (int start : {32766, 32767}) {
        CurrentLine = static_cast<std::int16_t>(start);
        w.FillTxLine(LineLayout::FullGBR);
        EXPECT_EQ(CurrentLine, 32767);
        EXPECT_EQ(TxLine[0], 0xFE);
    }
}

TEST_F(TransmitTest, CallSignStampIsSentAndGoneAfterwards)
{
    StampCallSign = true;
    CallSign = QStringLiteral("DL1ABC");
    const QImage picture = PatternPicture();
    TScanDraw& w = Transmitting(picture);

    QImage stamped = picture;
    raster::TextOut(stamped, 5, 229, QStringLiteral(" DL1ABC "), raster::PixelFont("DejaVu Sans", 19, true),
        QColor(240, 228, 15), QColor(34, 71, 221));
    EXPECT_EQ(w.Picture, stamped);
    EXPECT_NE(w.Picture, picture);
    // The text begins with a space, so its top left corner shows the background colour.
    EXPECT_EQ(w.Picture.pixel(5, 229), qRgb(34, 71, 221));
    int textPixels = 0;
    for (int y = 229; y < 256; ++y)
        for (int x = 5; x < 120; ++x)
            textPixels += w.Picture.pixel(x, y) == qRgb(240, 228, 15) ? 1 : 0;
    EXPECT_GT(textPixels, 50) << "the call sign is legible";
    EXPECT_EQ(w.Picture.copy(0, 0, 341, 229), picture.copy(0, 0, 341, 229));
    QImage shown(341, 256, QImage::Format_RGB32);
    raster::StretchCopy(stamped, shown);
    EXPECT_EQ(w.Surface(), shown);

    Receive(w, QByteArray(225, '\x01'));  // lines 5 … 229
    port->takeWritten();
    Receive(w, Bytes({0x01}));  // line 230 carries the stamp
    EXPECT_EQ(port->takeWritten(), SentLine(Martin1Layout, stamped, 230));

    Receive(w, Bytes({0xFF}));
    // The stamp is drawn into the window's own picture, so the end of the transmission has to
    // restore the unstamped one.
    EXPECT_EQ(w.Picture, picture);
}

TEST_F(TransmitTest, WithoutTheStampThePictureIsSentUnchanged)
{
    StampCallSign = false;
    CallSign = QStringLiteral("DL1ABC");
    const QImage picture = PatternPicture();
    TScanDraw& w = Transmitting(picture);
    EXPECT_EQ(w.Picture, picture);
    // 226 requests send rows 5 … 230, the last being one that the stamp would have covered.
    Receive(w, QByteArray(226, '\x01'));
    EXPECT_TRUE(port->takeWritten().endsWith(SentLine(Martin1Layout, picture, 230)));
}

TEST_F(TransmitTest, TimeStampInTheCaptionBecomesPartOfTheTitle)
{
    StampCallSign = false;
    // Opened by hand instead of through Transmitting, since the caption must change before the
    // start takes it over as Title.
    TScanDraw& w = OpenWindow();
    w.setWindowTitle(QStringLiteral("Bild #1 14:05"));
    SendPictureMessage(&w, Msg::Transmit, Param::Start);
    EXPECT_EQ(w.Title, "Bild #1 14:05");
    EXPECT_EQ(w.windowTitle(), "Bild #1 14:05 Senden");
}

struct TickCase {
    std::int16_t sizeCode;
    int length;
    std::vector<int> rows;  // of the first ticks
};

class ProgressTicks : public TransmitTest, public ::testing::WithParamInterface<TickCase> {};

INSTANTIATE_TEST_SUITE_P(Sizes, ProgressTicks,
    ::testing::Values(TickCase{100, 15, {1, 2, 3}}, TickCase{200, 22, {2, 3, 4, 6}}, TickCase{300, 30, {2, 4, 6}}));

// One line is always encoded ahead: the start leaves row 5 ready, and a request sends the ready
// row and fills the next. After 26 requests row 30 is sent and row 31 filled; the next request
// fills row 32 and draws the first tick.
TEST_P(ProgressTicks, InvertARowAtTheLeftEdgePerLineAfter32)
{
    StampCallSign = false;
    const TickCase c = GetParam();
    TScanDraw& w = Transmitting(PatternPicture(), 1, c.sizeCode);
    const QImage clean = w.Surface().copy();
    Receive(w, QByteArray(26, '\x01'));  // fills lines 6 … 31: no ticks
    EXPECT_EQ(w.ProgressTicks, 0);
    EXPECT_EQ(w.Surface(), clean);

    Receive(w, QByteArray(static_cast<int>(c.rows.size()), '\x01'));
    EXPECT_EQ(w.ProgressTicks, static_cast<int>(c.rows.size()));
    QImage expected = clean;
    for (int y : c.rows)
        for (int x = 0; x < c.length; ++x)
            expected.setPixel(x, y, ~clean.pixel(x, y) | 0xFF000000u);
    EXPECT_EQ(w.Surface(), expected);

    // Ticks exist only on the surface; painting again from the picture removes them.
    w.FormPaint();
    EXPECT_EQ(w.Surface(), clean);
}

}  // namespace
