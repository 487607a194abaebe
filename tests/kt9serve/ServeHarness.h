// The real kt9modem serve in a child process, and the program's end of the
// line: the pseudo-terminal's slave opened as the program opens its port
// (raw 57600 8N1, exclusive). Every wait is bounded.
#pragma once

#include <QTemporaryDir>

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kt9::test {

using Bytes = std::vector<std::uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts);
// FF 0B, FF 01, the Martin 1 record, FF 06, FF 02: what the program sends after opening.
std::vector<Bytes> InitSequence();
Bytes RecordOf(const char* shortName);

class ServeProcess {
public:
    // Starts `kt9modem serve --link <dir>/kt9 <extra…>` and waits for the link;
    // `home` becomes its HOME when given; `pipeInput`: its standard input is a
    // pipe fed by WriteInput. Every kt9modem started here sees one sound card
    // only: the null card "kt9null", whatever the machine has.
    explicit ServeProcess(const std::vector<std::string>& extra, const std::string& home = {}, bool pipeInput = false);
    ~ServeProcess();
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    bool Started() const { return started_; }
    std::string LinkPath() const { return dir_.filePath("kt9").toStdString(); }
    std::string Dir() const { return dir_.path().toStdString(); }
    std::string Stderr() const;
    // Waits until the box has said `text` (with -v) at least `times` times.
    bool WaitForReport(const std::string& text, int times, double timeout) const;
    // SIGTERM and the exit code (-1 if it had to be killed).
    int Stop();
    // Into its standard input (blocks while the pipe is full); false once it is gone.
    bool WriteInput(const Bytes& bytes);
    void CloseInput();
    // Its exit code once it ends by itself within `timeout` seconds, else -1.
    int WaitForExit(double timeout);

private:
    QTemporaryDir dir_;
    pid_t pid_ = -1;
    int input_ = -1;
    bool started_ = false;
};

// A real rigctld with the dummy rig (PTT by command) on a free loopback
// port, asked for the PTT state with rigctl's `t` over its socket.
class Rigctld {
public:
    Rigctld();
    ~Rigctld();
    Rigctld(const Rigctld&) = delete;
    Rigctld& operator=(const Rigctld&) = delete;

    bool Started() const { return socket_ >= 0; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Nothing when it does not answer.
    std::optional<bool> Keyed();
    bool WaitForKeyed(bool keyed, double timeout);
    void Stop();

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int socket_ = -1;
};

// Runs kt9modem to its end with `args`; returns the exit code, stderr in `err`;
// `input`, when given, is the file on its standard input.
int RunKt9modem(
    const std::vector<std::string>& args, std::string* out, std::string* err, const std::string& input = {});

class ProgramPort {
public:
    explicit ProgramPort(const std::string& path);
    ~ProgramPort();
    ProgramPort(const ProgramPort&) = delete;
    ProgramPort& operator=(const ProgramPort&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int OpenError() const { return openError_; }
    void Send(const Bytes& bytes);
    void SendInit();  // the five writes with the program's short pauses
    // Everything that arrives within `seconds`.
    Bytes ReadFor(double seconds);
    // Exactly `count` bytes, or fewer when `timeout` seconds pass first.
    Bytes Read(std::size_t count, double timeout);
    void Close();

private:
    int fd_ = -1;
    int openError_ = 0;
};

// Peak signal-to-noise ratio of `got` against `want` (same size), in dB.
double Psnr(const Bytes& got, const Bytes& want);

}  // namespace kt9::test
