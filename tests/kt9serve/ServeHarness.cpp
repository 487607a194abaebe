/*
 * Runs the real kt9modem, and rigctld, as child processes and plays the program at the far end of
 * the serial line, so that the tests see only bytes, files and exit codes. A child is forked with
 * its output sent to files or to /dev/null, then polled until it is ready, has ended or a deadline
 * has passed. The output files are read back from disk while the child runs or after it. An id or
 * descriptor of -1 means there is nothing to stop or close, which lets the stop and close calls be
 * repeated.
 */
#include "ServeHarness.h"

#include "WaitFor.h"
#include "serve/ModeRecords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace kt9::test {

namespace {

// Seconds on the steady clock, so that setting the system time cannot stretch or cut a deadline;
// only differences between two calls mean anything.
double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The sound setup every kt9modem of the tests sees instead of the machine's:
// one null card (it takes and gives audio without a clock of its own), so
// that no plugin of the machine (PulseAudio's, PipeWire's) is loaded.
const std::string& PrivateAlsaConfig()
{
    // Static, so the directory outlives each child that is pointed at the file; it is declared
    // before `path`, whose initialiser needs it.
    static const QTemporaryDir dir;
    static const std::string path = [] {
        const std::string file = dir.filePath("alsa.conf").toStdString();
        std::ofstream out(file);
        out << "pcm.!default { type null }\n"
               "pcm.kt9null { type null hint { show on description \"kt9 null\" } }\n";
        return file;
    }();
    return path;
}

// Writes all of `bytes` into the pipe `fd`; false when its reader has gone.
bool WriteAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    signal(SIGPIPE, SIG_IGN);  // a reader gone shows as a failed write
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Starts kt9modem and returns its pid at once. `input` becomes its standard input when it is 0 or
// more; with -1 it keeps the one of the tests.
pid_t Spawn(const std::vector<std::string>& args, const std::string& outPath, const std::string& errPath,
    const std::string& home = {}, int input = -1)
{
    // Fetched before the fork, so that the file is made once, in the parent, and shared by the
    // children.
    const std::string& alsaConfig = PrivateAlsaConfig();
    std::vector<char*> argv;
    std::vector<std::string> all{KT9MODEM_PATH};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, which must not grow or change from here on.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        if (input >= 0)
            dup2(input, STDIN_FILENO);
        if (!home.empty())
            setenv("HOME", home.c_str(), 1);
        setenv("ALSA_CONFIG_PATH", alsaConfig.c_str(), 1);
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and buffered output copied
        // from the test process; the parent sees code 127.
        _exit(127);
    }
    return pid;
}

// Waits up to `seconds` for the child; its exit code, or -1 if still running.
int WaitFor(pid_t pid, double seconds)
{
    const double end = Now() + seconds;
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (Now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// An unknown name marks the test as failed but does not end it; the caller goes on with an empty
// record.
Bytes RecordOf(const char* shortName)
{
    for (const ModeRecord& r : ModeRecords())
        if (std::string(r.mode) == shortName)
            return {r.bytes.begin(), r.bytes.end()};
    ADD_FAILURE() << shortName;
    return {};
}

std::vector<Bytes> InitSequence() { return {{0xFF, 0x0B}, {0xFF, 0x01}, RecordOf("m1"), {0xFF, 0x06}, {0xFF, 0x02}}; }

ServeProcess::ServeProcess(const std::vector<std::string>& extra, const std::string& home, bool pipeInput)
{
    std::vector<std::string> args{"serve", "--link", LinkPath()};
    args.insert(args.end(), extra.begin(), extra.end());
    int ends[2] = {-1, -1};
    // Close-on-exec keeps the child from holding a copy of the write end, with which it would
    // never see its input end. The dup2 in Spawn makes a standard input without that flag.
    if (pipeInput && pipe2(ends, O_CLOEXEC) != 0)
        return;
    pid_ = Spawn(args, Dir() + "/stdout", Dir() + "/stderr", home, ends[0]);
    if (pipeInput) {
        // With the parent's copy of the read end closed, a write fails once the child is gone
        // instead of filling a pipe nobody reads.
        close(ends[0]);
        input_ = ends[1];
    }
    const double end = Now() + 10.0;
    struct stat st {};
    while (Now() < end) {
        // lstat looks at the link itself and does not follow it to the terminal.
        if (lstat(LinkPath().c_str(), &st) == 0) {
            started_ = true;
            return;
        }
        // Serves as the pause between two looks and also notices a child that ended early. That
        // child is reaped, so its pid is forgotten and Stop will not signal it.
        if (WaitFor(pid_, 0.01) != -1) {
            pid_ = -1;
            return;
        }
    }
}

// Runs before the members are destroyed, so the child is stopped while its directory still exists.
ServeProcess::~ServeProcess()
{
    CloseInput();
    Stop();
}

bool ServeProcess::WriteInput(const Bytes& bytes)
{
    return input_ >= 0 && WriteAll(input_, bytes.data(), bytes.size());
}

void ServeProcess::CloseInput()
{
    if (input_ >= 0)
        close(input_);
    input_ = -1;
}

int ServeProcess::WaitForExit(double timeout)
{
    if (pid_ < 0)
        return -1;
    const int code = WaitFor(pid_, timeout);
    if (code != -1)
        pid_ = -1;
    return code;
}

// -1 also comes back when there is no child left, as on a second call or after WaitForExit took
// the code.
int ServeProcess::Stop()
{
    if (pid_ < 0)
        return -1;
    kill(pid_, SIGTERM);
    int code = WaitFor(pid_, 5.0);
    if (code == -1) {
        kill(pid_, SIGKILL);
        WaitFor(pid_, 5.0);
    }
    pid_ = -1;
    return code;
}

std::string ServeProcess::Stderr() const { return ReadWhole(Dir() + "/stderr"); }

// Reads the whole of stderr again at each look and counts matches that do not overlap: "aa" is
// found twice in "aaaa". The leading :: picks the global WaitFor over the one above that waits for
// a pid.
bool ServeProcess::WaitForReport(const std::string& text, int times, double timeout) const
{
    return ::WaitFor(
        [&] {
            const std::string said = Stderr();
            int count = 0;
            for (std::size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + text.size()))
                ++count;
            return count >= times;
        },
        int(timeout * 1000), Events::Held, 10);
}

namespace {

// Binding to port 0 lets the kernel choose a free port, which getsockname then reports. Returns 0
// when either call fails.
int FreeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

int ConnectLoopback(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Bounds each recv in Keyed to five seconds, so a silent rigctld cannot hang a test.
        timeval timeout{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        return fd;
    }
    close(fd);
    return -1;
}

}  // namespace

Rigctld::Rigctld()
{
    port_ = FreeLoopbackPort();
    const std::string port = std::to_string(port_);
    pid_ = fork();
    if (pid_ == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("rigctld", "rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", port.c_str(), nullptr);
        _exit(127);
    }
    const double end = Now() + 10.0;
    // Tries until rigctld listens. WaitFor is the pause between tries and ends the loop when
    // rigctld has exited, as with code 127 when it is not installed.
    while (socket_ < 0 && Now() < end && WaitFor(pid_, 0.01) == -1)
        socket_ = ConnectLoopback(port_);
}

Rigctld::~Rigctld() { Stop(); }

void Rigctld::Stop()
{
    if (socket_ >= 0)
        close(socket_);
    socket_ = -1;
    if (pid_ < 0)
        return;
    kill(pid_, SIGTERM);
    if (WaitFor(pid_, 5.0) == -1) {
        kill(pid_, SIGKILL);
        WaitFor(pid_, 5.0);
    }
    pid_ = -1;
}

std::optional<bool> Rigctld::Keyed()
{
    if (socket_ < 0 || send(socket_, "t\n", 2, MSG_NOSIGNAL) != 2)
        return std::nullopt;
    std::string answer;
    char c = 0;
    // Byte by byte up to the newline, so that nothing of a later answer is swallowed; 64
    // characters bound an answer without one.
    while (answer.size() < 64 && recv(socket_, &c, 1, 0) == 1 && c != '\n')
        answer.push_back(c);
    if (answer == "0" || answer == "1")
        return answer == "1";
    return std::nullopt;
}

bool Rigctld::WaitForKeyed(bool keyed, double timeout)
{
    // An empty optional equals neither true nor false, so a missing answer counts as not there
    // yet.
    return ::WaitFor([&] { return Keyed() == keyed; }, int(timeout * 1000), Events::Held, 5);
}

int RunKt9modem(const std::vector<std::string>& args, std::string* out, std::string* err, const std::string& input)
{
    QTemporaryDir dir;
    const std::string outPath = dir.filePath("out").toStdString();
    const std::string errPath = dir.filePath("err").toStdString();
    // The file goes through a real pipe, as from another program.
    int ends[2] = {-1, -1};
    if (!input.empty() && pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = Spawn(args, outPath, errPath, {}, ends[0]);
    if (!input.empty()) {
        close(ends[0]);
        const std::string bytes = ReadWhole(input);
        WriteAll(ends[1], reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        // Gives the child the end of its input; a reader that waits for it would otherwise run
        // into the timeout below.
        close(ends[1]);
    }
    int code = WaitFor(pid, 30.0);
    if (code == -1) {
        kill(pid, SIGKILL);
        WaitFor(pid, 5.0);
    }
    if (out)
        *out = ReadWhole(outPath);
    if (err)
        *err = ReadWhole(errPath);
    return code;
}

ProgramPort::ProgramPort(const std::string& path)
{
    // Non-blocking, so that Send and Read do their waiting in poll, against their own deadlines.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        openError_ = errno;
        return;
    }
    if (ioctl(fd_, TIOCEXCL) != 0) {
        // Kept before Close, whose own system call may change errno.
        openError_ = errno;
        Close();
        return;
    }
    termios tio{};
    tcgetattr(fd_, &tio);
    // Raw mode passes bytes through as data. In the usual terminal mode 0x03, which ends a picture
    // line, would be taken as Ctrl-C, and 0x0D would be turned into a newline.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, B57600);
    cfsetospeed(&tio, B57600);
    tcsetattr(fd_, TCSANOW, &tio);
}

ProgramPort::~ProgramPort() { Close(); }

void ProgramPort::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

// A write may take only part of the bytes, so it goes on from `done`, waiting up to 10 ms at a
// time for room. A failure here leaves only Send; the calling test runs on.
void ProgramPort::Send(const Bytes& bytes)
{
    std::size_t done = 0;
    const double end = Now() + 5.0;
    while (done < bytes.size() && Now() < end) {
        const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        pollfd p{fd_, POLLOUT, 0};
        poll(&p, 1, 10);
    }
    ASSERT_EQ(done, bytes.size()) << "the box stopped reading";
}

void ProgramPort::SendInit()
{
    for (const Bytes& command : InitSequence()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        Send(command);
    }
}

Bytes ProgramPort::Read(std::size_t count, double timeout)
{
    Bytes got;
    const double end = Now() + timeout;
    std::uint8_t buffer[4096];
    while (got.size() < count) {
        const double left = end - Now();
        if (left <= 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        // Rounded up, since the last fraction of a millisecond would become 0 and make the loop
        // spin without waiting.
        if (poll(&p, 1, static_cast<int>(std::ceil(left * 1000))) <= 0)
            continue;
        // Takes no more than is still asked for; the rest stays in the terminal for the next Read,
        // so a caller can take one byte and then whole lines.
        const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, count - got.size()));
        if (n > 0)
            got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

// The count is the largest size_t, which is not reached, so only the time ends the reading.
Bytes ProgramPort::ReadFor(double seconds) { return Read(static_cast<std::size_t>(-1), seconds); }

// Different sizes or no data give 0, which fails any useful lower bound. Equal data gives 99
// instead of a division by zero. If each sample is off by 5, the mean square is 25 and the result
// 10·log10(65025 / 25), about 34.2 dB.
double Psnr(const Bytes& got, const Bytes& want)
{
    if (got.size() != want.size() || got.empty())
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const double d = double(got[i]) - double(want[i]);
        sum += d * d;
    }
    const double mse = sum / double(got.size());
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

}  // namespace kt9::test
