/*
 * Turns single Session actions into the steps that picture tests repeat: switching reception to a
 * mode, waiting for a picture to run through, stopping, and loading the saved bitmap. Progress is
 * judged from the converter's log, and ReceiveInMode hands out the picture number by which
 * AwaitWholePicture tells the new picture from earlier ones. Steps that can fail return an error
 * text, empty on success.
 */
#include "Operator.h"

#include "modem/AirModes.h"
#include "modem/TestPicture.h"

#include <QThread>

namespace e2e {

namespace {

// The converter ends a receive session one second after the last FF 02.
constexpr int ReceiveHoldMs = 1300;

QString WithLog(const QString& what, const Session& session)
{
    return what + QStringLiteral("\n--- kt9modem:\n") + session.ConverterLog();
}

}  // namespace

QString ConverterName(const QString& caption)
{
    const kt9::AirMode* mode = kt9::FindAirMode(caption.toStdString());
    return mode ? QString::fromLatin1(mode->name) : caption;
}

QString ReceiveInMode(Session& session, const QString& caption, int* pictureNumber)
{
    session.Keys({QStringLiteral("F4")});
    QThread::msleep(ReceiveHoldMs);
    // The program starts in Martin 1, and choosing the current mode sends
    // nothing: for Martin 1 the dialog goes by way of Martin 2.
    QStringList choices = {caption};
    if (caption == QLatin1String("Martin1"))
        choices.prepend(QStringLiteral("Martin 2"));
    for (const QString& choice : choices) {
        const QString error = session.ChooseMode(choice);
        if (!error.isEmpty())
            return error;
        // The newline closes the name, so that a mode whose name merely begins with this one does
        // not match.
        if (!session.WaitForLog(QStringLiteral("mode ") + ConverterName(choice) + QLatin1Char('\n'), 1, StepMs))
            return WithLog(QStringLiteral("the converter was not switched to ") + choice, session);
    }
    const QString name = ConverterName(caption);
    // Both counts are taken while reception is off. With two such demo lines already logged, only
    // a third proves that the F4 below took effect.
    const int demos = session.LogCount(QStringLiteral("demo picture in ") + name + QLatin1Char('\n'));
    *pictureNumber = session.LogCount(QStringLiteral("picture start in ") + name + QStringLiteral(" (")) + 1;
    session.Keys({QStringLiteral("F4")});
    if (!session.WaitForLog(QStringLiteral("demo picture in ") + name + QLatin1Char('\n'), demos + 1, StepMs))
        return WithLog(
            QStringLiteral("no demo picture in ") + caption + QStringLiteral(" after reception on"), session);
    return {};
}

QString AwaitWholePicture(Session& session, const QString& caption, int pictureNumber)
{
    const QString mode = ConverterName(caption);
    const QString start = QStringLiteral("picture start in ") + mode + QStringLiteral(" (");
    if (!session.WaitForLog(start, pictureNumber, StepMs))
        return WithLog(QStringLiteral("no picture start in ") + mode, session);
    // The picture ends by its line count; Scottie DX takes 270 s on air.
    const int ends =
        int(session.ConverterLog().section(start, 0, pictureNumber - 1).count(QStringLiteral("picture end")));
    // The count above covers only the log before the numbered start. If one end was logged before
    // start 2, the wait is for the second end, so an earlier picture's end cannot pass for this
    // one.
    if (!session.WaitForLog(QStringLiteral("picture end"), ends + 1, 4 * StepMs))
        return WithLog(QStringLiteral("the picture in ") + mode + QStringLiteral(" did not end"), session);
    return {};
}

QString StopAndActivateFinished(Session& session)
{
    // kt9modem writes whole lines at once; the program reads them every 50 ms.
    QThread::msleep(1500);
    session.Keys({QStringLiteral("F4"), QStringLiteral("alt+f"), QStringLiteral("n")});
    QThread::msleep(300);
    return session.ProgramRunning() ? QString() : QStringLiteral("the program is gone");
}

void ToggleOption(Session& session, const QString& accessKey)
{
    session.Keys({QStringLiteral("alt+o"), accessKey});
    QThread::msleep(200);
}

QImage DemoPicture() { return kt9::TestPicture().convertToFormat(QImage::Format_RGB32); }

QImage LoadSaved(const QString& path)
{
    const QImage picture(path, "BMP");
    // A file that cannot be loaded has width 0 and so also ends here as a null image.
    if (picture.width() != 341 || picture.height() != 256)
        return {};
    return picture.convertToFormat(QImage::Format_RGB32);
}

}  // namespace e2e
