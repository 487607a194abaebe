// The real program on a virtual display and a pseudo-terminal: the start-up
// dialog is confirmed with Return, the converter sees the initialisation and
// the automatic receive start, a screenshot of the frame is kept, and the
// menu quits the program in order.
#include "core/ConverterLink.h"
#include "core/Globals.h"
#include "core/ModeTable.h"
#include "core/SettingsFile.h"

#include "FreshStart.h"
#include "PseudoTerminal.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int StepTimeoutMs = 20000;

QString RunTool(const QString& program, const QStringList& arguments, const QString& display)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Xvfb chooses a free display itself and names it, so tests running at the
// same time never share one; -noreset keeps it from starting over (and
// refusing clients meanwhile) each time its last client leaves.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        server_.start(QStringLiteral("Xvfb"),
            {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-noreset")});
        if (!server_.waitForStarted(5000))
            return;
        QByteArray number;
        WaitFor(
            [&] {
                server_.waitForReadyRead(100);
                number += server_.readAllStandardOutput();
                return number.endsWith('\n') || server_.state() == QProcess::NotRunning;
            },
            10000, Events::Held, ToolPollMs);
        if (number.trimmed().isEmpty())
            Stop();
        else
            name_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }
    ~VirtualDisplay() { Stop(); }
    QString name() const { return name_; }

private:
    void Stop()
    {
        if (server_.state() != QProcess::NotRunning) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(2000);
        }
    }
    QProcess server_;
    QString name_;
};

// The first window whose title matches, or empty.
QString FindWindow(const QString& title, const QString& display)
{
    return RunTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), title}, display)
        .section('\n', 0, 0);
}

void PressKeys(const QString& window, const QStringList& keys, const QString& display)
{
    RunTool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, display);
    for (const QString& key : keys)
        RunTool(QStringLiteral("xdotool"), {QStringLiteral("key"), key}, display);
}

// The icon a window hands the window manager: its size as xprop reports it, or empty.
QString WindowIconSize(const QString& window, const QString& display)
{
    const QString icon =
        RunTool(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")}, display);
    const qsizetype at = icon.indexOf(QStringLiteral("Icon ("));
    return at < 0 ? QString() : icon.mid(at + 6).section(QLatin1Char(')'), 0, 0);
}

// The program started on a virtual display, its COM2 on a pseudo-terminal,
// from a start directory whose settings name COM2 and a call sign.
class MainProgram : public FreshStartTest {
public:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "import"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        ASSERT_TRUE(line.open());
        display = std::make_unique<VirtualDisplay>();
        ASSERT_FALSE(display->name().isEmpty()) << "no virtual display";
        CallSign = QStringLiteral("DL1ABC");
        storedSettings = EncodeSettings();
        QFile settings(SettingsPath());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(storedSettings);
        settings.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display->name());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("PELMAR_COM2"), line.path());
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(startDir.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(PELMAR_BINARY), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([&] { return !(setup = FindWindow(QStringLiteral("^Setup$"), display->name())).isEmpty(); },
            StepTimeoutMs, Events::Held, ToolPollMs))
            << "the start-up dialog did not appear";
        EXPECT_TRUE(line.Received().isEmpty()) << "nothing is sent before the dialog is confirmed";
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        display.reset();
    }

    // The whole screen into the artefact folder, for a person to look at.
    void ExpectScreenshot(const QString& name) const
    {
        QDir().mkpath(QStringLiteral(ARTIFACT_DIR));
        const QString shot = QStringLiteral(ARTIFACT_DIR "/") + name;
        QFile::remove(shot);
        RunTool(QStringLiteral("import"),
            {QStringLiteral("-display"), display->name(), QStringLiteral("-window"), QStringLiteral("root"), shot},
            display->name());
        EXPECT_GT(QFileInfo(shot).size(), 0) << "screenshot " << shot.toStdString();
    }

    QString SettingsPath() const { return startDir.filePath(QString::fromLatin1(SettingsFileName)); }
    QByteArray SettingsBytes() const
    {
        QFile settings(SettingsPath());
        return settings.open(QIODevice::ReadOnly) ? settings.readAll() : QByteArray();
    }

    PseudoTerminal line{PseudoTerminal::Slave::KeptOpen};
    std::unique_ptr<VirtualDisplay> display;
    QByteArray storedSettings;
    QProcess program;
    QString setup;  // the start-up dialog's window
};

TEST_F(MainProgram, EscapeInTheStartUpDialogEndsWithCodeOne)
{
    PressKeys(setup, {QStringLiteral("Escape")}, display->name());
    ASSERT_TRUE(program.waitForFinished(StepTimeoutMs)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(line.Received().isEmpty()) << "the port was never opened";
    EXPECT_EQ(SettingsBytes(), storedSettings) << "nothing was saved";
}

TEST_F(MainProgram, StartsReceivesAndQuitsInOrder)
{
    EXPECT_EQ(WindowIconSize(setup, display->name()), QStringLiteral("16 x 16"));
    QThread::msleep(300);  // let the dialog paint
    ExpectScreenshot(QStringLiteral("mainwin-setup.png"));
    PressKeys(setup, {QStringLiteral("Return")}, display->name());

    QByteArray expected;
    expected += Cmd::Init;
    expected += Cmd::RxStart;
    expected += QByteArray(reinterpret_cast<const char*>(Martin1().record.data()), 24);
    expected += Cmd::FilterOn;
    expected += Cmd::RxStop;
    expected += Cmd::RxStart;  // the automatic reception
    ASSERT_TRUE(
        WaitFor([&] { return line.Received().size() >= expected.size(); }, StepTimeoutMs, Events::Held, ToolPollMs))
        << "received: " << line.Received().toHex(' ').toStdString();
    EXPECT_EQ(line.Received().left(expected.size()).toHex(' '), expected.toHex(' '));

    QString frame;
    ASSERT_TRUE(
        WaitFor([&] { return !(frame = FindWindow(QStringLiteral("Pelmar 3.0 - KT9"), display->name())).isEmpty(); },
            StepTimeoutMs, Events::Held, ToolPollMs));
    QThread::msleep(1000);  // let the frame and its picture window paint
    ExpectScreenshot(QStringLiteral("mainwin-frame.png"));
    // The program's own icon, not the toolkit's, on the frame as on the dialog before.
    EXPECT_EQ(WindowIconSize(frame, display->name()), QStringLiteral("16 x 16"));

    const qsizetype beforeQuit = line.Received().size();
    PressKeys(frame, {QStringLiteral("alt+d"), QStringLiteral("b")}, display->name());
    ASSERT_TRUE(program.waitForFinished(StepTimeoutMs)) << "the program did not quit";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    WaitFor([&] { return line.Received().endsWith(Cmd::Shutdown2); }, 5000, Events::Held, ToolPollMs);
    const QByteArray atQuit = line.Received().mid(beforeQuit);
    // The receiving window stops its reception, then the converter shuts down.
    EXPECT_TRUE(atQuit.endsWith(Cmd::RxStop + Cmd::Shutdown1 + Cmd::Shutdown2)) << atQuit.toHex(' ').toStdString();
    EXPECT_EQ(SettingsBytes().size(), SettingsRecordSize);
}

}  // namespace
