// A received picture transmitted through kt9modem into a WAV file, decoded
// again with "kt9modem decode": the program airs rows 3 … 258 of the window's
// picture (rows past the end white), with call-sign stamping switched off.
// Quitting in the middle of it is refused.
#include "Operator.h"

#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

namespace e2e {
namespace {

TEST(Transmit, ReceivedPictureAiredFromRowThreeWithoutCallSign)
{
    // Slower than the reception tests: at 4 times real time a Martin 1 line
    // lasts 112 ms, so the program's 50 ms tick answers every line request in time.
    Session session(4, true);
    ASSERT_EQ(session.Start(), QString());
    ToggleOption(session, QStringLiteral("r"));  // "&Rufzeichen" off
    ASSERT_EQ(AwaitWholePicture(session, QStringLiteral("Martin1"), 1), QString());
    ASSERT_EQ(StopAndActivateFinished(session), QString());
    const QString windowPath = session.WorkDirectory() + QStringLiteral("/window.bmp");
    ASSERT_EQ(session.SaveActivePicture(windowPath), QString());

    session.Keys({QStringLiteral("F5")});
    ASSERT_TRUE(session.WaitForLog(QStringLiteral("transmission started in Martin 1"), 1, StepMs))
        << session.ConverterLog().toStdString();
    // Quitting while the picture goes out is refused; the transmission goes on.
    QThread::msleep(2000);
    session.Keys({QStringLiteral("alt+F4")});
    const QString refusal = session.WaitForWindow(QStringLiteral("Information"), StepMs);
    ASSERT_FALSE(refusal.isEmpty()) << "no \"Sie müssen erst die Sendung beenden.\"";
    session.KeysTo(refusal, {QStringLiteral("Return")});
    ASSERT_TRUE(session.WaitUntilGone(QStringLiteral("Information"), StepMs));
    EXPECT_TRUE(session.ProgramRunning());

    ASSERT_TRUE(session.WaitForLog(QStringLiteral("transmission written to"), 1, 4 * StepMs))
        << session.ConverterLog().toStdString();
    const QString log = session.ConverterLog();
    EXPECT_TRUE(log.contains(QStringLiteral("transmission complete: 256 lines\n"))) << log.toStdString();
    const QString wav = QRegularExpression(QStringLiteral("transmission written to (\\S+)")).match(log).captured(1);

    QProcess decode;
    const QString airedPath = session.WorkDirectory() + QStringLiteral("/aired.bmp");
    decode.start(QStringLiteral(KT9MODEM_BINARY), {QStringLiteral("decode"), wav, airedPath});
    ASSERT_TRUE(decode.waitForFinished(StepMs));
    ASSERT_EQ(decode.exitCode(), 0) << decode.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLocal8Bit(decode.readAllStandardOutput()).trimmed(), QStringLiteral("Martin 1, 256 lines"));

    const QImage window = LoadSaved(windowPath);
    const QImage aired = LoadSaved(airedPath);
    ASSERT_FALSE(window.isNull());
    ASSERT_FALSE(aired.isNull());
    const double shifted = ShiftedPsnr(aired, window, 3);
    std::printf("transmitted Martin 1: %.1f dB against the window's rows 3 ... 258, %.1f dB unshifted\n", shifted,
        ShiftedPsnr(aired, window, 0));
    EXPECT_EQ(BestShift(aired, window), 3);
    // A stamped call sign (a blue box with yellow text near row 229) would cost far more.
    EXPECT_GE(shifted, CleanAirPsnr);

    EXPECT_EQ(session.Quit(), QString());
}

}  // namespace
}  // namespace e2e
