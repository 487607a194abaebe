/*
 * Runs the real program against the converter on a private X display and operates it from outside
 * with xdotool. Start brings up the display, window manager, converter and program in that order,
 * because each later process needs what the earlier ones provide, then answers the start-up
 * dialogs. After that, actions go in as keys and clicks, while results are read back from window
 * titles, saved files and the two log files. The display number, the link path and the temporary
 * work directory are shared by all these steps. The destructor takes everything down again.
 */
#include "Session.h"

#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <map>

namespace e2e {

namespace {

// A file that cannot be opened reads as empty, so a log that does not exist yet simply counts as
// containing nothing.
QString ReadAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The mode dialog's buttons, 97 x 25, two columns and four rows.
const std::map<QString, QPoint>& ModeButtons()
{
    static const std::map<QString, QPoint> buttons = {
        {QStringLiteral("Martin1"), {16, 16}},
        {QStringLiteral("Martin 2"), {120, 16}},
        {QStringLiteral("Scottie1"), {16, 48}},
        {QStringLiteral("Scottie 2"), {120, 48}},
        {QStringLiteral("Tolvek 1"), {16, 80}},
        {QStringLiteral("Tolvek 2"), {120, 80}},
        {QStringLiteral("Tolvek 180"), {16, 112}},
        {QStringLiteral("Scottie DX"), {120, 112}},
    };
    return buttons;
}

}  // namespace

// Only prepares directories, log files and child settings; no process runs until Start. The link
// is merely named here, and the converter is told to open it under that name.
Session::Session(int speed, bool recordTransmissions, const QString& recording)
    : speed_(speed), recordTransmissions_(recordTransmissions), recording_(recording)
{
    startDir_ = work_.filePath(QStringLiteral("start"));
    link_ = work_.filePath(QStringLiteral("link"));
    QDir(work_.path()).mkpath(QStringLiteral("start"));
    QDir(work_.path()).mkpath(QStringLiteral("air"));
    QDir(work_.path()).mkpath(QStringLiteral("runtime"));
    // XDG_RUNTIME_DIR must be accessible to its owner alone.
    QFile::setPermissions(work_.filePath(QStringLiteral("runtime")),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Should the test itself be killed, its programs and display go with it.
    for (QProcess* process : {&server_, &windowManager_, &converter_, &program_})
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // The program starts in this newly made, empty directory, which is why ConfirmMissingSettings
    // has to expect a message about missing settings.
    program_.setWorkingDirectory(startDir_);
    program_.setStandardOutputFile(work_.filePath(QStringLiteral("pelmar.log")));
    // Error output goes into the same file, so ProgramLog shows both streams.
    program_.setProcessChannelMode(QProcess::MergedChannels);
    windowManager_.setStandardOutputFile(work_.filePath(QStringLiteral("openbox.log")));
    windowManager_.setProcessChannelMode(QProcess::MergedChannels);
    converter_.setStandardOutputFile(work_.filePath(QStringLiteral("kt9modem.log")));
    converter_.setProcessChannelMode(QProcess::MergedChannels);
}

// A failed test's screenshot has to be taken before anything is stopped, since it needs the
// display and the windows still up.
Session::~Session()
{
    if (testing::Test::HasFailure())
        KeepForInspection();
    // The program first, so that it lets go of the line; the display last.
    Stop(program_, 3000);
    Stop(otherApplication_, 2000);
    Stop(converter_, 3000);
    Stop(windowManager_, 2000);
    Stop(server_, 3000);
}

void Session::KeepForInspection() const
{
    // What the screen showed and what both programs said, named after the test.
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // Without a display number no screen can be grabbed, so a failure in StartDisplay leaves no
    // artifacts.
    if (!test || display_.isEmpty())
        return;
    QString name = QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(test->name());
    // Names of parameterized tests contain slashes, which would be read as directories:
    // EightModes/ReceiveMode becomes EightModes_ReceiveMode.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QDir artifacts(QStringLiteral(E2E_ARTIFACT_DIR));
    artifacts.mkpath(QStringLiteral("."));
    Screenshot().save(artifacts.filePath(name + QStringLiteral(".png")));
    for (const QString& log : {QStringLiteral("kt9modem.log"), QStringLiteral("pelmar.log")}) {
        // QFile::copy does not overwrite, so a log kept from an earlier run has to go first.
        QFile::remove(artifacts.filePath(name + QLatin1Char('-') + log));
        QFile::copy(work_.filePath(log), artifacts.filePath(name + QLatin1Char('-') + log));
    }
    std::fprintf(stderr, "screenshot and logs kept in %s\n", artifacts.path().toLocal8Bit().constData());
}

// Asks politely with SIGTERM, then kills after graceMs and waits up to two more seconds. A process
// that never started, or that Quit has already ended, is passed over.
void Session::Stop(QProcess& process, int graceMs) const
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(graceMs)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

// Environment for every program on the private display. It is valid only once StartDisplay has set
// display_, and is therefore built anew at each start instead of in the constructor.
QProcessEnvironment Session::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test binary itself runs offscreen; the programs run on the display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // With this left in, a toolkit could open its windows on the user's own Wayland desktop
    // instead of the private display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), work_.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), work_.filePath(QStringLiteral("config")));
    for (int n = 1; n <= 4; ++n)
        env.insert(QStringLiteral("PELMAR_COM%1").arg(n), link_);
    // PELMAR_COM1 to PELMAR_COM4 all name the same link, so whichever of the four ports is used
    // leads to the converter.
    return env;
}

// Runs a helper to its end and returns its trimmed standard output. A helper that cannot start
// yields an empty string, and one that exceeds the limit is killed. The exit code is not reported,
// so callers judge by the output or by what changes on the screen.
QString Session::Tool(const QString& program, const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(Environment());
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Each step runs only while error is empty, so the first failure is returned and nothing after it
// is tried.
QString Session::Start(const QString& callSign)
{
    QString error = StartEnvironment();
    if (error.isEmpty())
        error = StartProgram();
    if (error.isEmpty())
        error = ConfirmMissingSettings();
    if (error.isEmpty())
        error = EnterCallSign(callSign);
    if (error.isEmpty() && !WaitUntilGone(QStringLiteral("Setup"), StepMs))
        error = QStringLiteral("the start-up dialog did not close");
    // The converter logs a different line depending on whether it sends its demo or plays a
    // recording, so the proof of reception has to match the choice made in StartConverter.
    const QString reception =
        recording_.isEmpty() ? QStringLiteral("demo picture in") : QStringLiteral("the recording plays from its start");
    if (error.isEmpty() && !WaitForLog(reception, 1, StepMs))
        error = QStringLiteral("reception did not start after the start-up dialog");
    return error;
}

QString Session::StartEnvironment()
{
    QString error = StartDisplay();
    if (!error.isEmpty())
        return error;
    // The display number is known only now, after StartDisplay.
    windowManager_.setProcessEnvironment(Environment());
    windowManager_.start(QStringLiteral("openbox"), {});
    if (!windowManager_.waitForStarted(5000))
        return QStringLiteral("openbox does not start");
    // Until a window manager runs, nobody answers for the desktops.
    const bool managed = WaitFor(
        [&] {
            // Each attempt is a new short-lived client. It counts only if it ended by itself with
            // code 0; a failed query just leads to the next attempt.
            QProcess query;
            query.setProcessEnvironment(Environment());
            query.start(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")});
            return query.waitForFinished(5000) && query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0;
        },
        StepMs, Events::Held, ToolPollMs);
    if (!managed)
        return QStringLiteral("openbox does not take over the display (%1): ")
                   .arg(windowManager_.state() == QProcess::Running ? QStringLiteral("running")
                                                                    : QStringLiteral("ended")) +
               ReadAll(work_.filePath(QStringLiteral("openbox.log")));
    return StartConverter();
}

QString Session::StartDisplay()
{
    // Xvfb picks a free display itself and writes its number to the pipe. Without
    // -noreset it starts over whenever its last client leaves, and refuses a client
    // that connects meanwhile: openbox, while the desktop probe comes and goes.
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("no pipe for Xvfb");
    // Xvfb inherits the write end of the pipe under the same descriptor number, which is why that
    // number can be passed as an argument.
    server_.start(QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now. If Xvfb dies, read therefore reports
    // the end of the pipe and the loop stops at once, instead of running until StepMs is over.
    QByteArray number;
    if (server_.waitForStarted(5000)) {
        QElapsedTimer timer;
        timer.start();
        pollfd pfd{fds[0], POLLIN, 0};
        while (!number.endsWith('\n') && timer.elapsed() < StepMs) {
            // The short poll returns control every 200 ms so that the overall time limit is
            // checked even if nothing arrives.
            if (::poll(&pfd, 1, 200) <= 0)
                continue;
            char c = 0;
            if (::read(fds[0], &c, 1) != 1)
                break;
            number.append(c);
        }
    }
    ::close(fds[0]);
    if (!number.endsWith('\n'))
        return QStringLiteral("Xvfb gave no display");
    // For example, "99" and a newline become ":99".
    display_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return {};
}

QString Session::StartConverter()
{
    // The -v and --save-dir options matter to the tests: the log is searched for events, and
    // SavedByConverterAfter returns the paths of saved pictures named there.
    QStringList arguments = {QStringLiteral("serve"), QStringLiteral("--link"), link_, QStringLiteral("--speed"),
        QString::number(speed_), QStringLiteral("--save-dir"), work_.filePath(QStringLiteral("air")),
        QStringLiteral("-v")};
    arguments += recording_.isEmpty() ? QStringList{QStringLiteral("--demo")}
                                      : QStringList{QStringLiteral("--rx-wav"), recording_};
    if (recordTransmissions_)
        arguments += {QStringLiteral("--tx-wav"), work_.filePath(QStringLiteral("tx"))};
    converter_.setProcessEnvironment(Environment());
    converter_.start(QStringLiteral(KT9MODEM_BINARY), arguments);
    if (!converter_.waitForStarted(5000))
        return QStringLiteral("kt9modem does not start");
    // Both signs are required before the program may start, because its port settings point to
    // this link.
    if (!WaitFor([&] { return QFileInfo::exists(link_) && LogCount(QStringLiteral("serving on")) > 0; }, StepMs,
            Events::Held, ToolPollMs))
        return QStringLiteral("kt9modem opened no link: ") + ConverterLog();
    return {};
}

QString Session::StartProgram()
{
    // Returns once the process exists, not once it shows a window; waiting for the first window is
    // left to ConfirmMissingSettings.
    program_.setProcessEnvironment(Environment());
    program_.start(QStringLiteral(PELMAR_BINARY), {});
    if (!program_.waitForStarted(5000))
        return QStringLiteral("pelmar does not start");
    return {};
}

QString Session::ConfirmMissingSettings()
{
    // A fresh start directory has no settings file; the program says so first.
    QString box;
    // Waits for whichever window comes first. If only the start-up dialog is there, box stays
    // empty and there is nothing to confirm.
    const bool shown = WaitFor(
        [&] {
            box = FindWindow(QStringLiteral("Information"));
            return !box.isEmpty() || !FindWindow(QStringLiteral("Setup")).isEmpty();
        },
        StepMs, Events::Held, ToolPollMs);
    if (!shown)
        return QStringLiteral("neither the settings message nor the start-up dialog appeared: ") + ProgramLog();
    if (!box.isEmpty()) {
        KeysTo(box, {QStringLiteral("Return")});
        if (!WaitUntilGone(QStringLiteral("Information"), StepMs))
            return QStringLiteral("the settings message does not close");
    }
    return {};
}

QString Session::EnterCallSign(const QString& callSign)
{
    // The dialog may appear only after the settings message has been closed, hence a wait and not
    // a single look.
    const QString setup = WaitForWindow(QStringLiteral("Setup"), StepMs);
    if (setup.isEmpty())
        return QStringLiteral("no start-up dialog: ") + ProgramLog();
    // The call sign edit lies under the label "Rufzeichen" at the right.
    ClickIn(setup, 229, 139);
    // Clears whatever the field holds, so that the typed call sign replaces it instead of being
    // added to it. The click before has put the focus into the field.
    KeysTo(setup, {QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    TypeText(callSign);
    // Return confirms the dialog, but its closing is awaited by Start, not here.
    KeysTo(setup, {QStringLiteral("Return")});
    return {};
}

QString Session::Quit()
{
    // Counted before the program is told to quit, so that a shutdown logged earlier in the session
    // cannot satisfy the wait at the end.
    const int shutdowns = LogCount(QStringLiteral("program shut the box down"));
    Keys({QStringLiteral("alt+F4")});
    if (!program_.waitForFinished(StepMs))
        return QStringLiteral("the program did not quit");
    // A crash also ends the process, so finishing alone is not enough: the exit must be normal and
    // the code 0.
    if (program_.exitStatus() != QProcess::NormalExit || program_.exitCode() != 0)
        return QStringLiteral("the program ended with code %1").arg(program_.exitCode());
    if (!WaitForLog(QStringLiteral("program shut the box down"), shutdowns + 1, StepMs))
        return QStringLiteral("the converter did not see the shutdown: ") + ConverterLog();
    return {};
}

QString Session::ConverterLog() const { return ReadAll(work_.filePath(QStringLiteral("kt9modem.log"))); }

QString Session::ProgramLog() const { return ReadAll(work_.filePath(QStringLiteral("pelmar.log"))); }

// Counts plain occurrences of the text in the whole log, which is read afresh on every call.
int Session::LogCount(const QString& text) const { return int(ConverterLog().count(text)); }

// The count runs from the start of the log, not from the time of the call. To wait for a new
// event, take LogCount before the action and pass that number plus one, as Quit does.
bool Session::WaitForLog(const QString& text, int count, int timeoutMs) const
{
    return WaitFor([&] { return LogCount(text) >= count; }, timeoutMs, Events::Held, ToolPollMs);
}

// Finds the count-th occurrence of text and returns the path in the first "saved ... .bmp" entry
// after it. With count 2, a picture saved before the second occurrence is skipped. The result is
// empty if either is not found. The path pattern stops at white space.
QString Session::SavedByConverterAfter(const QString& text, int count) const
{
    static const QRegularExpression saved(QStringLiteral("saved (\\S+\\.bmp)"));
    const QString log = ConverterLog();
    qsizetype from = -1;
    for (int n = 0; n < count; ++n) {
        from = log.indexOf(text, from + 1);
        if (from < 0)
            return {};
    }
    return saved.match(log, from).captured(1);
}

bool Session::ProgramRunning() const { return program_.state() == QProcess::Running; }

// Returns the id of the first visible window whose whole title matches, or an empty string. The
// pattern is a regular expression, so literal dots need a backslash. The anchors keep a short
// title such as "Mode" from matching any longer title that contains it.
QString Session::FindWindow(const QString& pattern) const
{
    return Tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), QLatin1Char('^') + pattern + QLatin1Char('$')})
        .section(QLatin1Char('\n'), 0, 0);
}

// The result of WaitFor is not needed, because an empty id already tells the caller that time ran
// out.
QString Session::WaitForWindow(const QString& pattern, int timeoutMs) const
{
    QString window;
    WaitFor(
        [&] {
            window = FindWindow(pattern);
            return !window.isEmpty();
        },
        timeoutMs, Events::Held, ToolPollMs);
    return window;
}

// Also true at once if the window has not appeared yet, so callers first make sure that it was
// there.
bool Session::WaitUntilGone(const QString& pattern, int timeoutMs) const
{
    return WaitFor([&] { return FindWindow(pattern).isEmpty(); }, timeoutMs, Events::Held, ToolPollMs);
}

// Looked up on every call and not stored. The leading space and the double space belong to the
// title being matched.
QString Session::MainWindow() const { return FindWindow(QStringLiteral(" Pelmar 3.0 - KT9  by Tolvek electronic")); }

void Session::KeysTo(const QString& window, const QStringList& keys) const
{
    // Keys go to whatever holds the focus, so the window gets it first, and --sync waits until it
    // has it.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    for (const QString& key : keys) {
        Tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
        // A menu opened by the key must have its grab before the next key comes.
        QThread::msleep(150);
    }
}

void Session::Keys(const QStringList& keys) const { KeysTo(MainWindow(), keys); }

// Coordinates count from the window's upper left corner, so a click lands correctly wherever the
// window manager has placed the window.
void Session::ClickIn(const QString& window, int x, int y) const
{
    // No --sync: it waits for the pointer to move, which never happens when
    // it is there already (a second click on the same spot hung until the
    // tool's time limit). The server handles the move before the click anyway.
    Tool(
        QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
                                       QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

// Types into whatever has the focus; the caller must have set it, as EnterCallSign does by
// clicking into the field.
void Session::TypeText(const QString& text) const
{
    Tool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text});
}

// Success means that the file is complete and the dialog has closed. The awaited size follows from
// the bitmap format: 341 pixels take 1023 bytes, padded to 1024 per row, times 256 rows, plus 54
// bytes of headers.
QString Session::SaveActivePicture(const QString& path) const
{
    Keys({QStringLiteral("ctrl+s")});
    const QString dialog = WaitForWindow(QStringLiteral("Speichern unter\\.\\.\\.\\.\\."), StepMs);
    if (dialog.isEmpty())
        return QStringLiteral("no save dialog after Strg+S");
    // The file name field has the focus when the dialog opens.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    TypeText(path);
    KeysTo(dialog, {QStringLiteral("Return")});
    // A bitmap of 341 x 256 at 24 bits is 262198 bytes; wait until it is whole.
    if (!WaitFor([&] { return QFileInfo(path).size() == 262198; }, StepMs, Events::Held, ToolPollMs))
        return QStringLiteral("the picture was not saved to ") + path;
    // Until the dialog is gone, later keys meant for the main window could still meet it.
    if (!WaitUntilGone(QStringLiteral("Speichern unter\\.\\.\\.\\.\\."), StepMs))
        return QStringLiteral("the save dialog stays open");
    return {};
}

// Success means only that the dialog opened and closed again. Whether the converter really changed
// its mode has to be read from its log, as ReceiveInMode does.
QString Session::ChooseMode(const QString& caption) const
{
    const auto button = ModeButtons().find(caption);
    if (button == ModeButtons().end())
        return QStringLiteral("no mode button ") + caption;
    Keys({QStringLiteral("alt+m"), QStringLiteral("s")});
    const QString dialog = WaitForWindow(QStringLiteral("Mode"), StepMs);
    if (dialog.isEmpty())
        return QStringLiteral("no mode dialog");
    // The table holds upper left corners; the offsets lead to the middle of a 97 x 25 button.
    // Martin 2 at (120, 16) is clicked at (168, 28).
    ClickIn(dialog, button->second.x() + 48, button->second.y() + 12);
    if (!WaitUntilGone(QStringLiteral("Mode"), StepMs))
        return QStringLiteral("the mode dialog stays open");
    return {};
}

QImage Session::Screenshot() const
{
    const QString path = work_.filePath(QStringLiteral("screen.png"));
    // Without this, a failed grab would return the previous screenshot; now it gives a null image.
    QFile::remove(path);
    Tool(QStringLiteral("import"),
        {QStringLiteral("-display"), display_, QStringLiteral("-window"), QStringLiteral("root"), path});
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

QString Session::FocusAnotherApplication()
{
    otherApplication_.setProcessEnvironment(Environment());
    otherApplication_.start(QStringLiteral("xlogo"), {});
    if (!otherApplication_.waitForStarted(5000))
        return QStringLiteral("xlogo does not start");
    const QString other = WaitForWindow(QStringLiteral("xlogo"), StepMs);
    if (other.isEmpty())
        return QStringLiteral("no xlogo window");
    // Activation is a request to the window manager, so it works only once StartEnvironment has
    // openbox running. The application stays open until the session ends.
    Tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), other});
    return {};
}

ScreenRect Session::MainWindowRect() const { return WindowRect(MainWindow()); }

ScreenRect Session::WindowRect(const QString& window) const
{
    // "xdotool getwindowgeometry --shell" prints X=, Y=, WIDTH=, HEIGHT=.
    const QString text =
        Tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    // Lines with other keys are ignored, and a field whose line is absent keeps its default.
    // "WIDTH=800" splits into the key WIDTH and the value 800.
    ScreenRect rect;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (key == QLatin1String("X"))
            rect.x = value;
        else if (key == QLatin1String("Y"))
            rect.y = value;
        else if (key == QLatin1String("WIDTH"))
            rect.width = value;
        else if (key == QLatin1String("HEIGHT"))
            rect.height = value;
    }
    return rect;
}

}  // namespace e2e
