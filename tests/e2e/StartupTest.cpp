// Start-up on a fresh start directory and again on the settings it left:
// the missing settings file is reported, a short call sign and the window
// manager's close are refused, the start-up dialog opens the line and
// reception starts; the program quits in
// order, and the next start needs only the OK button.
#include "Session.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace e2e {
namespace {

constexpr int StepMs = 20000;

TEST(Startup, FreshStartThenStartOnTheStoredSettings)
{
    Session session(16);
    ASSERT_EQ(session.StartEnvironment(), QString());
    ASSERT_EQ(session.StartProgram(), QString());
    ASSERT_EQ(session.ConfirmMissingSettings(), QString());

    // Three characters are too few: a message, and the dialog stays.
    ASSERT_EQ(session.EnterCallSign(QStringLiteral("ab1")), QString());
    const QString refusal = session.WaitForWindow(QStringLiteral("Information"), StepMs);
    ASSERT_FALSE(refusal.isEmpty());
    session.KeysTo(refusal, {QStringLiteral("Return")});
    ASSERT_TRUE(session.WaitUntilGone(QStringLiteral("Information"), StepMs));
    EXPECT_FALSE(session.FindWindow(QStringLiteral("Setup")).isEmpty());
    EXPECT_EQ(session.LogCount(QStringLiteral("reset")), 0) << session.ConverterLog().toStdString();

    // The window manager's close (Alt+F4 under openbox) does not leave the dialog.
    session.KeysTo(session.FindWindow(QStringLiteral("Setup")), {QStringLiteral("alt+F4")});
    QThread::msleep(1000);
    EXPECT_FALSE(session.FindWindow(QStringLiteral("Setup")).isEmpty());
    EXPECT_TRUE(session.ProgramRunning());

    ASSERT_EQ(session.EnterCallSign(QStringLiteral("dl0abc")), QString());
    ASSERT_TRUE(session.WaitUntilGone(QStringLiteral("Setup"), StepMs));
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("program connected"), 1, StepMs));
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("reset"), 1, StepMs));
    // The first paint switches reception on: the demo answers it.
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("demo picture in Martin 1"), 1, StepMs))
        << session.ConverterLog().toStdString();

    QFile settings(session.StartDirectory() + QStringLiteral("/PELMAR.KT9"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray stored = settings.readAll();
    settings.close();
    ASSERT_EQ(stored.size(), 374);
    // The call sign field: a length byte, then the characters.
    EXPECT_EQ(stored.at(6), 6);
    EXPECT_EQ(stored.mid(7, 6), QByteArray("DL0ABC"));

    ASSERT_EQ(session.Quit(), QString());
    EXPECT_TRUE(session.ConverterLog().contains(QStringLiteral("program gone")));

    // The second start finds the settings: no message, the stored call sign
    // stands in the dialog, and OK (which has the focus) is enough.
    ASSERT_EQ(session.StartProgram(), QString());
    const QString setup = session.WaitForWindow(QStringLiteral("Setup"), StepMs);
    ASSERT_FALSE(setup.isEmpty());
    EXPECT_TRUE(session.FindWindow(QStringLiteral("Information")).isEmpty());
    session.KeysTo(setup, {QStringLiteral("Return")});
    ASSERT_TRUE(session.WaitUntilGone(QStringLiteral("Setup"), StepMs));
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("program connected"), 2, StepMs));
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("demo picture in Martin 1"), 2, StepMs))
        << session.ConverterLog().toStdString();
    EXPECT_EQ(session.Quit(), QString());
}

}  // namespace
}  // namespace e2e
