/*
 * Checks how typed text becomes an inset width, and how two small dialogs pass their values on to
 * the globals EditorInsetWidth and EditorPen. The text rules are tested as plain functions over a
 * table of cases. The dialogs are driven through their own widgets, after which the tests read the
 * globals and the messages recorded in `dialogs.shown`. The inset tests count on a width of 170 at
 * the start, and the pen tests set their own pen and brush colours first.
 */
#include "FreshStart.h"
#include "WindowActivation.h"
#include "core/Globals.h"
#include "editor/InsetSizeDialog.h"
#include "editor/InsetWidthCheck.h"
#include "editor/PenWidthDialog.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Outcome = InsetWidthCheck::Outcome;

TEST(InsetWidthText, AcceptedAndRefused)
{
    struct Case {
        const char* text;
        Outcome outcome;
        // Compared only for Passed rows; the 0 in the other rows is a filler.
        int value;
    };
    // A leading $ means hexadecimal in either case: $155 is 1 · 256 + 5 · 16 + 5 = 341, the
    // largest width that passes, and $0aB is 10 · 16 + 11 = 171. Blanks and a sign may stand in
    // front, but a blank behind or between the digits is refused.
    const Case cases[] = {
        {"0", Outcome::Passed, 0}, {"341", Outcome::Passed, 341}, {"$155", Outcome::Passed, 341},
        {"$0aB", Outcome::Passed, 171}, {" 12", Outcome::Passed, 12}, {"+12", Outcome::Passed, 12},
        {"-0", Outcome::Passed, 0}, {"0000000000999", Outcome::Passed, 0},  // judged by its first 10 characters
        {"", Outcome::Empty, 0}, {"342", Outcome::Refused, 0}, {"-1", Outcome::Refused, 0},
        {"12 ", Outcome::Refused, 0}, {"1 2", Outcome::Refused, 0}, {"   ", Outcome::Refused, 0},
        {"+", Outcome::Refused, 0}, {"$", Outcome::Refused, 0}, {"$G", Outcome::Refused, 0},
        {"0x10", Outcome::Refused, 0}, {"12a", Outcome::Refused, 0},
        {"9999999999", Outcome::Refused, 0},  // beyond 32 bits
    };
    for (const Case& c : cases) {
        const InsetWidthCheck check = CheckInsetWidth(QString::fromUtf8(c.text));
        EXPECT_EQ(check.outcome, c.outcome) << '"' << c.text << '"';
        if (c.outcome == Outcome::Passed) {
            EXPECT_EQ(check.value, c.value) << c.text;
        }
    }
    // Eleven characters go in and ten come back, without the final 9. The check judges this
    // shortened text, not the one passed in.
    EXPECT_EQ(CheckInsetWidth("00000000009").kept, "0000000000");
}

TEST(InsetWidthText, ThirtyTwoBitLimits)
{
    EXPECT_EQ(ParseInteger32("2147483647"), 2147483647);
    EXPECT_EQ(ParseInteger32("-2147483648"), std::numeric_limits<qint32>::min());
    EXPECT_EQ(ParseInteger32("2147483648"), std::nullopt);
    // Eight hex digits fill the 32 bits as they stand, so all F's read as -1 and not as overflow.
    // The ninth digit in the next line no longer fits and gives no value.
    EXPECT_EQ(ParseInteger32("$FFFFFFFF"), -1);
    EXPECT_EQ(ParseInteger32("$100000000"), std::nullopt);
}

// The dialog is already on screen when a test body starts, so its field has been filled from
// EditorInsetWidth.
class InsetSize : public FreshStartTest {
protected:
    void SetUp() override { dialog.show(); }
    void TearDown() override { dialog.hide(); }

    TBildBildSize dialog;
};

TEST_F(InsetSize, ActivationShowsTheWidthSilently)
{
    EXPECT_EQ(dialog.Edit1->text(), "170");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(InsetSize, TypingWarnsOnceTheTextTurnsInvalid)
{
    dialog.Edit1->clear();
    // The keys arrive one by one. 3 and 34 are within 0 to 341 and stay silent; 345 is beyond it,
    // so exactly one message is due.
    QTest::keyClicks(dialog.Edit1, "345");
    const ShownMessage warning{"Warnung", "Fehler bei der Eingabe\nWert = 345"};
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{warning});
    dialog.Button1Click();
    EXPECT_EQ(dialogs.shown.size(), 2u) << "Ok checks again";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(EditorInsetWidth, 170);
}

TEST_F(InsetSize, ClosingTheWarningRefillsTheWidthAndAnotherApplicationDoesNot)
{
    activation::Focus(&dialog);
    dialog.Edit1->clear();
    QTest::keyClicks(dialog.Edit1, "345");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    activation::BackFromOwnMessageBox(&dialog);
    EXPECT_EQ(dialog.Edit1->text(), "170") << "the warning has closed";
    EXPECT_EQ(dialogs.shown.size(), 1u) << "the refill is valid and silent";

    // 12 is valid but not confirmed, so it differs from the stored 170 and a refill would show.
    dialog.Edit1->setText("12");
    activation::BackFromAnotherApplication(&dialog);
    EXPECT_EQ(dialog.Edit1->text(), "12");
}

TEST_F(InsetSize, EmptyTextGivesNoWarningAndOkDoesNothing)
{
    dialog.Edit1->clear();
    // Empty text is neither passed nor refused: there is no message, yet the dialog stays open and
    // the global keeps its value.
    dialog.Button1Click();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(EditorInsetWidth, 170);
}

TEST_F(InsetSize, OkTakesAValidWidth)
{
    // $64 is 6 · 16 + 4 = 100. The refill further down shows the stored number in decimal, not the
    // text typed here.
    dialog.Edit1->setText("$64");
    dialog.Button1Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(EditorInsetWidth, 100);
    EXPECT_EQ(EditorInsetHeight, 127) << "the height is not touched";
    dialog.show();
    EXPECT_EQ(dialog.Edit1->text(), "100") << "refilled at every activation";
    dialog.Edit1->setText("50");
    // Closing with Button2 drops the typed 50, so the width taken by the earlier Ok stands.
    dialog.Button2Click();
    EXPECT_EQ(EditorInsetWidth, 100);
}

class PenWidth : public FreshStartTest {
protected:
    void SetUp() override
    {
        // White and red let the preview checks tell the line from the area inside it.
        EditorPen.setColor(Qt::white);
        EditorBrush = QBrush(Qt::red);
    }
};

TEST_F(PenWidth, StartsAtItemZeroWithoutTouchingThePen)
{
    // Item i stands for width i + 1, so 4 would be item 3. Index 0 beside an unchanged 4 shows
    // that construction neither reads the pen nor writes to it.
    EditorPen.setWidth(4);
    TForm5 dialog;
    EXPECT_EQ(dialog.stiftbreite->currentIndex(), 0);
    EXPECT_EQ(dialog.stiftbreite->count(), 25);
    EXPECT_EQ(EditorPen.width(), 4);
}

TEST_F(PenWidth, TheDroppedListShowsSixteenItems)
{
    TForm5 dialog;
    dialog.show();
    dialog.move(0, 0);  // room below for the whole list on the small virtual screen
    dialog.stiftbreite->showPopup();
    QAbstractItemView* list = dialog.stiftbreite->view();
    ASSERT_TRUE(list->isVisible());
    // Counts the rows lying wholly inside the viewport; a row cut off at its edge does not count.
    int shown = 0;
    for (int row = 0; row < dialog.stiftbreite->count(); ++row)
        shown += list->viewport()->rect().contains(list->visualRect(list->model()->index(row, 0))) ? 1 : 0;
    EXPECT_EQ(shown, 16);
    dialog.stiftbreite->hidePopup();
}

TEST_F(PenWidth, ChoosingSetsThePenAndThePreview)
{
    TForm5 dialog;
    for (int width : {1, 25}) {
        dialog.stiftbreite->setCurrentIndex(width - 1);
        EXPECT_EQ(EditorPen.width(), width);
        const QImage& preview = dialog.preview->Surface();
        ASSERT_EQ(preview.size(), QSize(136, 104));
        // The bottom edge, centred on row 89, lies wholly inside the preview: `width` rows of the pen colour.
        int rows = 0;
        // Row 50 is inside the figure, so counting from there meets the bottom edge alone. Even 25
        // wide it covers rows 77 to 101, still within the 104 rows.
        for (int y = 50; y < preview.height(); ++y)
            rows += preview.pixelColor(65, y) == QColor(Qt::white) ? 1 : 0;
        EXPECT_EQ(rows, width);
        EXPECT_EQ(preview.pixelColor(65, 89), QColor(Qt::white));
        EXPECT_EQ(preview.pixelColor(65, 50), QColor(Qt::red));
    }
}

TEST_F(PenWidth, ListItemLineGeometry)
{
    for (int index : {0, 4}) {
        QImage item(107, 30, QImage::Format_RGB32);
        // The green shows through wherever the item paints nothing, so white beside the line
        // proves that the item fills its own background from the palette.
        item.fill(Qt::green);
        QPainter painter(&item);
        QPalette palette;
        palette.setColor(QPalette::Base, Qt::white);
        stiftbreiteDrawItem(painter, index, item.rect(), false, palette);
        // Painting has to end before the pixels are read back.
        painter.end();
        int rows = 0;
        for (int y = 0; y < 30; ++y)
            rows += item.pixelColor(53, y) == QColor(Qt::black) ? 1 : 0;
        EXPECT_EQ(rows, index + 1);
        EXPECT_EQ(item.pixelColor(10, 14), QColor(Qt::black));
        EXPECT_EQ(item.pixelColor(96, 14), QColor(Qt::black));
        EXPECT_EQ(item.pixelColor(9, 14), QColor(Qt::white));
        EXPECT_EQ(item.pixelColor(97, 14), QColor(Qt::white));
    }
}

}  // namespace
