// The program operated while pictures arrive: a mode switch from the mode
// dialog during a reception, the filter switched off and on, multi-window on
// and off, "Alle löschen" out of reach during a reception and done when idle.
#include "Operator.h"

#include <QFile>
#include <QRect>
#include <QThread>

#include <gtest/gtest.h>

namespace e2e {
namespace {

// Two seconds into a picture at 16 times real time are some 70 Martin 1 lines.
constexpr int IntoPictureMs = 2000;

QImage MainWindowShot(const Session& session)
{
    const ScreenRect r = session.MainWindowRect();
    const QImage screen = session.Screenshot();
    // The maximised frame may reach past the bottom of the screen.
    return screen.copy(QRect(r.x, r.y, r.width, r.height).intersected(screen.rect()));
}

// The frame's window area below the menu and the tool bar, as the operator
// sees it: empty when it is one colour. Else where it is not, for the message.
QString WindowAreaNotEmpty(const Session& session)
{
    const ScreenRect r = session.MainWindowRect();
    const QImage shot = MainWindowShot(session);
    const QImage area = shot.copy(10, 100, shot.width() - 20, shot.height() - 110);
    if (area.isNull() || area.width() < 100 || area.height() < 100)
        return QStringLiteral("no main window at %1,%2 %3x%4").arg(r.x).arg(r.y).arg(r.width).arg(r.height);
    const QRgb background = area.pixel(0, 0);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (area.pixel(x, y) != background)
                return QStringLiteral("window at %1,%2 %3x%4, pixel %5,%6 differs")
                    .arg(r.x)
                    .arg(r.y)
                    .arg(r.width)
                    .arg(r.height)
                    .arg(x + 10)
                    .arg(y + 100);
    return {};
}

// The smallest rectangle holding every pixel in which the two differ.
QRect Difference(const QImage& a, const QImage& b)
{
    QRect changed;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// One byte of the settings file in the start directory, or -1.
int SettingsByte(const Session& session, int offset)
{
    QFile file(session.StartDirectory() + QStringLiteral("/PELMAR.KT9"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    return offset < bytes.size() ? static_cast<unsigned char>(bytes.at(offset)) : -1;
}

QString Saved(const Session& session, const QString& name) { return session.WorkDirectory() + QLatin1Char('/') + name; }

TEST(Operation, ModeSwitchFromTheDialogWhileReceiving)
{
    Session session(16);
    ASSERT_EQ(session.Start(), QString());
    ToggleOption(session, QStringLiteral("m"));  // "&Multifenster" off: every picture in the one window
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("picture start in Martin 1"), 1, StepMs));
    QThread::msleep(IntoPictureMs);
    ASSERT_EQ(session.ChooseMode(QStringLiteral("Scottie 2")), QString());
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("mode Scottie 2\n"), 1, StepMs))
        << session.ConverterLog().toStdString();

    // The reception goes on; the next demo picture comes in the new mode and
    // starts the picture over in the same window.
    ASSERT_EQ(AwaitWholePicture(session, QStringLiteral("Scottie 2"), 1), QString());
    QThread::msleep(1500);
    session.Keys({QStringLiteral("F4")});
    ASSERT_EQ(session.SaveActivePicture(Saved(session, "scottie2.bmp")), QString());
    const QImage received = LoadSaved(Saved(session, "scottie2.bmp"));
    ASSERT_FALSE(received.isNull());
    const double psnr = ReceivedPsnr(received, DemoPicture(), Grid::Half);
    std::printf("Scottie 2 after the switch: %.1f dB\n", psnr);
    EXPECT_GE(psnr, CleanAirPsnr);
    EXPECT_EQ(session.Quit(), QString());
}

TEST(Operation, FilterOffAndOnIdleAndWhileReceiving)
{
    Session session(16);
    ASSERT_EQ(session.Start(), QString());
    session.Keys({QStringLiteral("F4")});
    QThread::msleep(1300);

    // Idle: the filter button is released and pressed again, nothing else changes.
    const QImage on = MainWindowShot(session);
    session.Keys({QStringLiteral("F8")});
    QThread::msleep(500);
    const QImage off = MainWindowShot(session);
    session.Keys({QStringLiteral("F8")});
    QThread::msleep(500);
    const QImage onAgain = MainWindowShot(session);
    const QRect changed = Difference(on, off);
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_LE(changed.width(), 30) << changed.x() << "," << changed.y();
    EXPECT_LE(changed.height(), 30) << changed.x() << "," << changed.y();
    EXPECT_TRUE(Difference(on, onAgain).isEmpty());

    // While receiving: off in the middle of a picture, on after it; the
    // picture arrives whole all the same.
    session.Keys({QStringLiteral("F4")});
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("demo picture in Martin 1"), 2, StepMs));
    const int starts = session.LogCount(QStringLiteral("picture start in Martin 1"));
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("picture start in Martin 1"), starts + 1, StepMs));
    QThread::msleep(IntoPictureMs);
    session.Keys({QStringLiteral("F8")});
    ASSERT_EQ(AwaitWholePicture(session, QStringLiteral("Martin1"), starts + 1), QString());
    session.Keys({QStringLiteral("F8")});
    ASSERT_EQ(StopAndActivateFinished(session), QString());
    ASSERT_EQ(session.SaveActivePicture(Saved(session, "filter.bmp")), QString());
    const QImage received = LoadSaved(Saved(session, "filter.bmp"));
    ASSERT_FALSE(received.isNull());
    EXPECT_GE(ReceivedPsnr(received, DemoPicture(), Grid::Full), CleanAirPsnr);
    EXPECT_EQ(session.Quit(), QString());
}

TEST(Operation, MultiWindowOnKeepsEveryPictureInItsWindow)
{
    Session session(16);
    ASSERT_EQ(session.Start(), QString());
    ASSERT_EQ(AwaitWholePicture(session, QStringLiteral("Martin1"), 1), QString());
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("picture start in Martin 1"), 2, StepMs));
    QThread::msleep(IntoPictureMs);
    session.Keys({QStringLiteral("F4")});

    // The second picture went to a new window and stopped part-way.
    ASSERT_EQ(session.SaveActivePicture(Saved(session, "second.bmp")), QString());
    const QImage second = LoadSaved(Saved(session, "second.bmp"));
    ASSERT_FALSE(second.isNull());
    EXPECT_GE(ReceivedPsnr(second, DemoPicture(), Grid::Full, 0, 20), CleanAirPsnr);
    EXPECT_TRUE(RowsBlack(second, 200, 255));

    // The first one stayed whole in its own window.
    session.Keys({QStringLiteral("alt+f"), QStringLiteral("n")});
    QThread::msleep(300);
    ASSERT_EQ(session.SaveActivePicture(Saved(session, "first.bmp")), QString());
    const QImage first = LoadSaved(Saved(session, "first.bmp"));
    ASSERT_FALSE(first.isNull());
    EXPECT_GE(ReceivedPsnr(first, DemoPicture(), Grid::Full), CleanAirPsnr);
    EXPECT_EQ(session.Quit(), QString());
}

TEST(Operation, MultiWindowOffReceivesOverThePreviousPicture)
{
    Session session(16);
    ASSERT_EQ(session.Start(), QString());
    ASSERT_EQ(SettingsByte(session, 104), 1);
    ToggleOption(session, QStringLiteral("m"));  // "&Multifenster" off
    ASSERT_EQ(AwaitWholePicture(session, QStringLiteral("Martin1"), 1), QString());
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("picture start in Martin 1"), 2, StepMs));
    QThread::msleep(IntoPictureMs);
    session.Keys({QStringLiteral("F4")});

    // One window: the top from the second picture, the rest still from the first.
    ASSERT_EQ(session.SaveActivePicture(Saved(session, "reused.bmp")), QString());
    const QImage reused = LoadSaved(Saved(session, "reused.bmp"));
    ASSERT_FALSE(reused.isNull());
    EXPECT_GE(ReceivedPsnr(reused, DemoPicture(), Grid::Full), CleanAirPsnr);
    EXPECT_FALSE(RowsBlack(reused, 200, 255));
    EXPECT_EQ(session.Quit(), QString());

    // Closing wrote the option to the settings file (the flag at byte 104).
    EXPECT_EQ(SettingsByte(session, 104), 0);
}

TEST(Operation, AlleLoeschenOnlyWhenNoWindowReceives)
{
    Session session(16);
    ASSERT_EQ(session.Start(), QString());
    // Two windows: the finished picture and the one receiving now.
    ASSERT_EQ(AwaitWholePicture(session, QStringLiteral("Martin1"), 1), QString());
    QThread::msleep(1000);

    // The receiving window disabled the entry: Alt+F, A, Return closes
    // nothing, and Esc leaves the menu.
    const QStringList closeAll = {QStringLiteral("alt+f"), QStringLiteral("a"), QStringLiteral("Return")};
    session.Keys(closeAll);
    QThread::msleep(1000);
    session.Keys({QStringLiteral("Escape"), QStringLiteral("Escape")});
    EXPECT_TRUE(session.FindWindow(QStringLiteral("Information")).isEmpty());
    EXPECT_NE(WindowAreaNotEmpty(session), QString());

    // Reception off: now it closes every window.
    session.Keys({QStringLiteral("F4")});
    QThread::msleep(300);
    session.Keys(closeAll);
    QThread::msleep(1000);
    EXPECT_TRUE(session.FindWindow(QStringLiteral("Information")).isEmpty());
    EXPECT_EQ(WindowAreaNotEmpty(session), QString());

    // Reception on again opens a new window, which receives a whole picture.
    QThread::msleep(1300);
    const int starts = session.LogCount(QStringLiteral("picture start in Martin 1"));
    session.Keys({QStringLiteral("F4")});
    ASSERT_EQ(AwaitWholePicture(session, QStringLiteral("Martin1"), starts + 1), QString());
    EXPECT_NE(WindowAreaNotEmpty(session), QString());
    ASSERT_EQ(StopAndActivateFinished(session), QString());
    ASSERT_EQ(session.SaveActivePicture(Saved(session, "after.bmp")), QString());
    const QImage after = LoadSaved(Saved(session, "after.bmp"));
    ASSERT_FALSE(after.isNull());
    EXPECT_GE(ReceivedPsnr(after, DemoPicture(), Grid::Full), CleanAirPsnr);
    EXPECT_EQ(session.Quit(), QString());
}

}  // namespace
}  // namespace e2e
