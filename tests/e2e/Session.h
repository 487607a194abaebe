#pragma once
// One operator session with the real binaries: a virtual display of its own
// with a window manager, kt9modem serving its demo on a pseudo-terminal, and
// pelmar started in a fresh start directory with all four ports pointing at
// the converter. Everything is driven by keys and clicks through xdotool;
// every wait is bounded and every process started here is stopped when the
// session ends, also when a test fails half-way (a failed test leaves its
// last screenshot and both logs in the build's tests/e2e/artifacts).
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Steps report what went wrong as text; tests compare it with an empty one.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace e2e {

// How long one step of the operator (a window appearing, a dialog closing)
// may take before the test gives up.
constexpr int StepMs = 20000;

// A rectangle of the screen, in screen pixels.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

class Session {
public:
    // `speed` is kt9modem's --speed; with `recordTransmissions` it writes every
    // transmission to a WAV file in the work directory (--tx-wav). With
    // `recording`, the converter receives that file (--rx-wav) instead of its demo.
    explicit Session(int speed, bool recordTransmissions = false, const QString& recording = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Display, window manager, converter and program, up to the start-up
    // dialog confirmed with `callSign`. Empty on success, else what went wrong.
    QString Start(const QString& callSign = QStringLiteral("DL0E2E"));

    // Steps of Start() for tests of the start-up itself.
    QString StartEnvironment();
    QString StartProgram();
    QString ConfirmMissingSettings();
    // Types the call sign into the start-up dialog and presses Return.
    QString EnterCallSign(const QString& callSign);

    // Quits through the main window's close box key (Alt+F4) and expects an
    // orderly end: exit code 0 and the converter told to shut down.
    QString Quit();

    // The converter's log so far, and waits for the `count`th line holding `text`.
    QString ConverterLog() const;
    int LogCount(const QString& text) const;
    bool WaitForLog(const QString& text, int count, int timeoutMs) const;
    // The path of the first picture kt9modem saved (--save-dir) after the
    // `count`th log line holding `text`, or empty.
    QString SavedByConverterAfter(const QString& text, int count) const;

    // Keys to the main window (xdotool key syntax: "F4", "alt+f", "ctrl+s").
    void Keys(const QStringList& keys) const;
    // A visible top-level window whose whole title matches `pattern`, or empty.
    QString FindWindow(const QString& pattern) const;
    QString WaitForWindow(const QString& pattern, int timeoutMs) const;
    bool WaitUntilGone(const QString& pattern, int timeoutMs) const;
    // Keys and clicks into a given window (coordinates inside it).
    void KeysTo(const QString& window, const QStringList& keys) const;
    void ClickIn(const QString& window, int x, int y) const;
    void TypeText(const QString& text) const;

    // Bild speichern (Strg+S) through the save dialog into `path`.
    QString SaveActivePicture(const QString& path) const;
    // Opens the mode dialog from the "&Mode" menu and clicks the button of `caption`.
    QString ChooseMode(const QString& caption) const;

    QImage Screenshot() const;
    ScreenRect MainWindowRect() const;
    ScreenRect WindowRect(const QString& window) const;

    // Another application's window (xlogo) takes the focus; empty on success.
    QString FocusAnotherApplication();

    bool ProgramRunning() const;
    QString StartDirectory() const { return startDir_; }
    QString WorkDirectory() const { return work_.path(); }
    QString ProgramLog() const;
    QString Display() const { return display_; }

private:
    QString Tool(const QString& program, const QStringList& arguments, int timeoutMs = 10000) const;
    QString StartDisplay();
    QString StartConverter();
    QString MainWindow() const;
    QProcessEnvironment Environment() const;
    void Stop(QProcess& process, int graceMs) const;
    void KeepForInspection() const;

    int speed_;
    bool recordTransmissions_;
    QString recording_;
    QTemporaryDir work_;
    QString startDir_;
    QString link_;
    QString display_;
    QProcess server_;
    QProcess windowManager_;
    QProcess converter_;
    QProcess program_;
    QProcess otherApplication_;
};

}  // namespace e2e
