// The start-up dialog: call sign rules, port choice, a failing port, Abbruch.
#include "mainwin/Setup1.h"
#include "MainwinFixture.h"
#include "WindowActivation.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Each test gets a new dialog over the state that MainwinTest sets up. The dialog is shown rather
// than run modally, so a test stays in control and reads the outcome from result(), from CallSign,
// PortNumber and PortName, and from the settings.
class Setup1Test : public MainwinTest {
protected:
    void SetUp() override
    {
        // The base set-up comes before the dialog is built, and TearDown() takes the reverse
        // order.
        MainwinTest::SetUp();
        dialog = std::make_unique<TSetup1>();
    }
    void TearDown() override
    {
        dialog.reset();
        MainwinTest::TearDown();
    }
    // Shows the dialog as its modal run would, without a nested loop.
    void Open()
    {
        dialog->show();
        activation::Focus(dialog.get());
    }
    void BackFromOwnMessageBox() { activation::BackFromOwnMessageBox(dialog.get()); }
    void BackFromAnotherApplication() { activation::BackFromAnotherApplication(dialog.get()); }
    void Type(const QString& text)
    {
        // Real key events pass through the field's own input handling, so the case and length
        // rules act as they do for an operator.
        dialog->Rufzeichen->clear();
        QTest::keyClicks(dialog->Rufzeichen, text);
    }

    // Held without a parent, so reset() or a new assignment is what destroys the dialog.
    std::unique_ptr<TSetup1> dialog;
};

const ShownMessage CallSignShort{QStringLiteral("Information"), QString::fromUtf8("Rufzeichen unvollständig!")};

TEST_F(Setup1Test, ActivationLoadsCallSignAndChecksThePortButton)
{
    // Port numbers 100 to 103 belong to buttons 0 to 3. 99 and 104 lie just outside, and 99
    // follows 103, so a button that was checked has to be cleared again.
    const struct {
        std::int16_t portNumber;
        int checked;  // index of the checked button, -1 none
    } cases[] = {{100, 0}, {101, 1}, {102, 2}, {103, 3}, {99, -1}, {104, -1}};
    CallSign = QStringLiteral("DL2XYZ");
    Open();
    for (const auto& c : cases) {
        PortNumber = c.portNumber;
        // A marker that activation must overwrite; without it the second round would find the
        // DL2XYZ left from the first.
        dialog->Rufzeichen->setText(QStringLiteral("typed"));
        BackFromOwnMessageBox();
        EXPECT_EQ(dialog->Rufzeichen->text(), QStringLiteral("DL2XYZ"));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dialog->RadioButtons[std::size_t(i)]->isChecked(), i == c.checked)
                << "PortNumber " << c.portNumber << " button " << i;
    }
}

TEST_F(Setup1Test, CallSignIsUpperCaseAndAtMostFourteenCharacters)
{
    Open();
    // Fifteen characters are typed; the fourteenth, L, is the last one taken.
    Type(QStringLiteral("dl1abc-x/mobile"));
    EXPECT_EQ(dialog->Rufzeichen->text(), QStringLiteral("DL1ABC-X/MOBIL"));
}

TEST_F(Setup1Test, PortButtonSetsPortNumberAtOnce)
{
    Open();
    // Button 3 gives 100 + 3 = 103 without waiting for OK, while PortName keeps its old value.
    QTest::mouseClick(dialog->RadioButtons[3], Qt::LeftButton);
    EXPECT_EQ(PortNumber, 103);
    EXPECT_EQ(PortName, QStringLiteral("COM2:")) << "the port name changes only on OK";
    QTest::mouseClick(dialog->RadioButtons[0], Qt::LeftButton);
    EXPECT_EQ(PortNumber, 100);
}

TEST_F(Setup1Test, ShortCallSignIsRefusedAndReactivationPutsTheStoredOneBack)
{
    CallSign = QStringLiteral("DL1AB");
    Open();
    // Four characters, one fewer than the shortest call sign accepted below.
    Type(QStringLiteral("DL1A"));
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown, std::vector<ShownMessage>{CallSignShort});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(CallSign, QStringLiteral("DL1AB"));
    // With no port created, the length check must have come before the attempt to open one.
    EXPECT_EQ(lastPort, nullptr) << "no port opened";
    EXPECT_FALSE(SettingsWritten());
    // Returning from the dialog's own message box counts as an activation that reloads the field
    // from CallSign. The refused DL1A was not stored, so DL1AB comes back.
    BackFromOwnMessageBox();
    EXPECT_EQ(dialog->Rufzeichen->text(), QStringLiteral("DL1AB"));
}

TEST_F(Setup1Test, ComingBackFromAnotherApplicationKeepsWhatWasTyped)
{
    CallSign = QStringLiteral("DL1AB");
    PortNumber = 101;
    Open();
    Type(QStringLiteral("dk9new"));
    QTest::mouseClick(dialog->RadioButtons[3], Qt::LeftButton);
    // This kind of activation must not reload. The typed text differs from the stored DL1AB, so a
    // reload would show in the field.
    BackFromAnotherApplication();
    EXPECT_EQ(dialog->Rufzeichen->text(), QStringLiteral("DK9NEW"));
    EXPECT_TRUE(dialog->RadioButtons[3]->isChecked());
}

TEST_F(Setup1Test, AStoredCallSignOfFifteenCharactersStaysWhole)
{
    // One character more than the typing limit of 14, so the limit has to make room for a longer
    // stored call sign.
    CallSign = QStringLiteral("DL1ABC/P/MOBILE");
    Open();
    EXPECT_EQ(dialog->Rufzeichen->text(), CallSign);
    // Moves the cursor to the end without selecting, so that the x is tried as an addition and
    // does not replace anything.
    dialog->Rufzeichen->end(false);
    QTest::keyClicks(dialog->Rufzeichen, QStringLiteral("x"));
    EXPECT_EQ(dialog->Rufzeichen->text(), QStringLiteral("DL1ABC/P/MOBILE")) << "typing stops at the limit";
    // Leaves 14 characters. The e then fills the fifteenth place as E and the x is refused, which
    // shows that the limit stays at 15 after shortening.
    QTest::keyClick(dialog->Rufzeichen, Qt::Key_Backspace);
    QTest::keyClicks(dialog->Rufzeichen, QStringLiteral("ex"));
    EXPECT_EQ(dialog->Rufzeichen->text(), QStringLiteral("DL1ABC/P/MOBILE"))
        << "shortened, then typed up to its length";
    dialog->BitBtn1Click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(CallSign, QStringLiteral("DL1ABC/P/MOBILE"));
    // The call sign is stored from byte 6 as a length byte and its characters: 0x0F is 15, so 16
    // bytes in all. The literal is split because the D that follows would otherwise be read as
    // part of the hex escape.
    EXPECT_EQ(SettingsBytes().mid(6, 16), QByteArray("\x0F"
                                                     "DL1ABC/P/MOBILE"));
}

TEST_F(Setup1Test, FiveCharactersOpenThePortSaveAndClose)
{
    Open();
    Type(QStringLiteral("dk0ab"));
    QTest::mouseClick(dialog->BitBtn1, Qt::LeftButton);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(CallSign, QStringLiteral("DK0AB"));
    EXPECT_EQ(PortName, QStringLiteral("COM2"));
    // Stops the test here if the link is not open, as the next line dereferences lastPort.
    ASSERT_TRUE(ConverterLinkOpen());
    EXPECT_EQ(lastPort->device(), DeviceForPortName(QStringLiteral("COM2")));
    const QByteArray settings = SettingsBytes();
    ASSERT_EQ(settings.size(), SettingsRecordSize);
    EXPECT_EQ(settings.mid(6, 6), QByteArray("\x05"
                                             "DK0AB"));
}

TEST_F(Setup1Test, XXXXXStandsForNoCallSign)
{
    CallSign = QStringLiteral("DL1AB");
    Open();
    // Five characters, so the entry passes the length rule before it is turned into an empty call
    // sign.
    Type(QStringLiteral("xxxxx"));
    dialog->BitBtn1Click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(CallSign.isEmpty());
    const QByteArray settings = SettingsBytes();
    ASSERT_EQ(settings.size(), SettingsRecordSize);
    EXPECT_EQ(settings.at(6), 0) << "stored as an empty call sign";
}

TEST_F(Setup1Test, APortThatFailsKeepsTheDialogAndAnotherPortSucceeds)
{
    // One failure is queued for the first attempt; the second attempt opens normally.
    openResults = {PortOpenError::Hardware};
    Open();
    Type(QStringLiteral("DL1ABC"));
    dialog->BitBtn1Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, QStringLiteral("Fehler"));
    EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("COM2")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(ConverterLinkOpen());
    EXPECT_FALSE(SettingsWritten());

    BackFromOwnMessageBox();
    QTest::mouseClick(dialog->RadioButtons[2], Qt::LeftButton);
    dialog->BitBtn1Click();
    // Still the one message from the first attempt; the retry added none.
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(PortName, QStringLiteral("COM3"));
    ASSERT_TRUE(ConverterLinkOpen());
    EXPECT_EQ(lastPort->device(), DeviceForPortName(QStringLiteral("COM3")));
    EXPECT_TRUE(SettingsWritten());
}

TEST_F(Setup1Test, AbbruchAndEscEndWithoutPortOrSettings)
{
    for (bool byKey : {false, true}) {
        // A new dialog for each way of leaving, so the second round cannot pass on the result of
        // the first.
        dialog = std::make_unique<TSetup1>();
        Open();
        Type(QStringLiteral("DL1ABC"));
        if (byKey)
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->BitBtn2, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible()) << byKey;
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(CallSign.isEmpty()) << "nothing taken over";
        EXPECT_EQ(lastPort, nullptr);
        EXPECT_FALSE(SettingsWritten());
    }
}

TEST_F(Setup1Test, TheWindowManagerCannotCloseIt)
{
    Open();
    // close() returns false when the close event is ignored. Abbruch and Esc end the dialog by
    // another way, as the test above shows.
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(Setup1Test, OkIsTheDefaultButtonWithTheFocus)
{
    Open();
    EXPECT_TRUE(dialog->BitBtn1->isDefault());
    // The focus starts on OK and not in the field. Return typed in the field still confirms,
    // because the dialog passes it to its default button.
    EXPECT_EQ(dialog->focusWidget(), dialog->BitBtn1);
    Type(QStringLiteral("DL1ABC"));
    QTest::keyClick(dialog->Rufzeichen, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

}  // namespace
