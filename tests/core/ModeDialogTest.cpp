/*
 * Checks the mode dialog from its layout to the effect of its buttons. A click has to change the
 * current mode, write that mode's record to the converter link and close the dialog as accepted.
 * The fixture puts a memory link in place of a device, so the tests can read back the bytes
 * written.
 */
#include "core/ModeDialog.h"
#include "CoreFixture.h"
#include "MemorySerialPort.h"
#include "core/ModeTable.h"

#include <QAbstractButton>
#include <QTest>

namespace {

class ModeDialog : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // A fresh start has no converter link, so the memory link goes in after it.
        link = InstallMemoryLink();
    }
    MemorySerialPort* link = nullptr;
};

TEST_F(ModeDialog, LayoutAsDesigned)
{
    TForm3 dialog;
    EXPECT_EQ(dialog.windowTitle(), "Mode");
    EXPECT_EQ(dialog.size(), QSize(233, 154));
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog.palette().color(QPalette::Window), QColor(128, 0, 128));
    struct Case {
        const char* name;
        const char* caption;
        QPoint place;
    };
    const Case cases[] = {
        {"SpeedM1", "Martin1", {16, 16}},
        {"SpeedM2", "Martin 2", {120, 16}},
        {"SpeedS1", "Scottie1", {16, 48}},
        {"SpeedS2", "Scottie 2", {120, 48}},
        {"SpeedT120", "Tolvek 1", {16, 80}},
        {"SpeedT60", "Tolvek 2", {120, 80}},
        {"SpeedT180", "Tolvek 180", {16, 112}},
        {"SpeedSDX", "Scottie DX", {120, 112}},
    };
    for (const Case& c : cases) {
        QAbstractButton* button = dialog.button(c.name);
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(button->text(), c.caption);
        EXPECT_EQ(button->geometry(), QRect(c.place, QSize(97, 25))) << c.name;
        EXPECT_FALSE(button->isCheckable()) << c.name;
    }
    // Together with the lookups by name this rules out a button beyond the eight listed.
    EXPECT_EQ(dialog.findChildren<QAbstractButton*>().size(), 8);
}

TEST_F(ModeDialog, ButtonSwitchesTheModeAndCloses)
{
    struct Case {
        const char* name;
        std::int16_t modeId;
    };
    // Martin1 comes last because mode 1 is current at the start; choosing it first would send
    // nothing and fail the record check.
    const Case cases[] = {
        {"SpeedM2", 2},
        {"SpeedS1", 3},
        {"SpeedS2", 4},
        {"SpeedT120", 9},
        {"SpeedT60", 10},
        {"SpeedT180", 8},
        {"SpeedSDX", 5},
        {"SpeedM1", 1},
    };
    TForm3 dialog;
    for (const Case& c : cases) {
        // The same dialog is opened again for each row, so closing must leave it reusable.
        dialog.open();
        ASSERT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.button(c.name), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ModeId, c.modeId);
        const ModeRecordBytes& record = FindMode(c.modeId)->record;
        // Taking the bytes also empties the record of the link, so each row sees only its own
        // switch.
        EXPECT_EQ(link->takeWritten(), QByteArray(reinterpret_cast<const char*>(record.data()), 24)) << c.name;
    }
}

TEST_F(ModeDialog, CurrentModeOnlyCloses)
{
    TForm3 dialog;
    dialog.open();
    // Mode 1 is already current: the dialog still closes, but nothing goes to the converter.
    dialog.SpeedM1Click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ModeId, 1);
    EXPECT_TRUE(link->written().isEmpty());
}

TEST_F(ModeDialog, ShowsCentredOnTheScreen)
{
    TForm3 dialog;
    dialog.open();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Allows for rounding, since the centre of an even-sized rectangle falls between two pixels.
    EXPECT_LE((dialog.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    dialog.reject();
}

}  // namespace
