// Start-up on a fresh start directory and again on the settings it left:
// the missing settings file is reported, a short call sign and the window
// manager's close are refused, the start-up dialog opens the line and
// reception starts; the program quits in
// order, and the next start needs only the OK button.
#include "Session.h"
#include "WaitFor.h"

#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace e2e {
namespace {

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

// The right end of the call sign edit in the start-up dialog as the screen
// shows it, past the text and its caret: the frame there is highlighted
// while the edit has the focus. The band is tall enough for the edit to be
// inside whether the window manager counts its title bar in the position or not.
QImage CallSignEditBorder(const Session& session, const QString& setup)
{
    const ScreenRect dialog = session.WindowRect(setup);
    return session.Screenshot().copy(dialog.x + 250, dialog.y + 80, 50, 90);
}

TEST(Startup, ATypedCallSignOutlivesAVisitToAnotherApplication)
{
    Session session(16);
    ASSERT_EQ(session.StartEnvironment(), QString());
    ASSERT_EQ(session.StartProgram(), QString());
    ASSERT_EQ(session.ConfirmMissingSettings(), QString());
    const QString setup = session.WaitForWindow(QStringLiteral("Setup"), StepMs);
    ASSERT_FALSE(setup.isEmpty());
    session.ClickIn(setup, 229, 139);
    session.TypeText(QStringLiteral("dl9new"));
    const QImage focused = CallSignEditBorder(session, setup);

    ASSERT_EQ(session.FocusAnotherApplication(), QString());
    // The program has seen the focus go once the edit no longer shows it.
    ASSERT_TRUE(WaitFor([&] { return CallSignEditBorder(session, setup) != focused; }, StepMs, Events::Held, 200))
        << "the edit still shows the focus";

    // Back in the dialog, OK takes what was typed.
    session.KeysTo(setup, {QStringLiteral("Return")});
    ASSERT_TRUE(session.WaitUntilGone(QStringLiteral("Setup"), StepMs))
        << "the dialog stays: the call sign was replaced by the stored (empty) one";
    QFile settings(session.StartDirectory() + QStringLiteral("/PELMAR.KT9"));
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll().mid(6, 7), QByteArray("\x06"
                                                       "DL9NEW"));
    EXPECT_EQ(session.Quit(), QString());
}

}  // namespace
}  // namespace e2e
