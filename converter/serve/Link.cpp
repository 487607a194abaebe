#include "serve/Link.h"

#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kt9 {

namespace {

// A program that stops reading must not make the box hoard without bound:
// beyond this much waiting output, new bytes are dropped and counted.
constexpr std::size_t MaxPending = 1 << 20;

std::string ErrnoText(int error) { return std::strerror(error); }

void MakeRaw(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0)
        return;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSTOPB | PARENB);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B57600);
    cfsetospeed(&tio, B57600);
    tcsetattr(fd, TCSANOW, &tio);
}

bool SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A symlink left by an earlier run (to a pseudo-terminal) may be replaced;
// anything else at the path belongs to someone else.
bool PathFreeForSymlink(const std::string& path, std::string* error)
{
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return true;
    char target[256] = {};
    if (S_ISLNK(st.st_mode) && readlink(path.c_str(), target, sizeof target - 1) > 0 &&
        std::string(target).rfind("/dev/pts/", 0) == 0)
        return true;
    *error = path + ": exists and is not a link to a pseudo-terminal";
    return false;
}

}  // namespace

std::unique_ptr<Link> Link::OpenPty(const std::string& linkPath, std::string* error)
{
    if (!PathFreeForSymlink(linkPath, error))
        return nullptr;
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        *error = "cannot make a pseudo-terminal: " + ErrnoText(errno);
        return nullptr;
    }
    MakeRaw(slave);
    // The slave is never held open: a program's exclusive lock on it would
    // outlive the program and refuse the next one.
    close(slave);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    SetNonBlocking(master);

    // Made aside and renamed into place, so the path never names nothing.
    const std::string temp = linkPath + ".kt9-" + std::to_string(getpid());
    if (symlink(name, temp.c_str()) != 0) {
        *error = linkPath + ": " + ErrnoText(errno);
        close(master);
        return nullptr;
    }
    if (rename(temp.c_str(), linkPath.c_str()) != 0) {
        *error = linkPath + ": " + ErrnoText(errno);
        unlink(temp.c_str());
        close(master);
        return nullptr;
    }
    std::unique_ptr<Link> link(new Link);
    link->fd_ = master;
    link->isPty_ = true;
    link->slaveName_ = name;
    link->symlinkPath_ = linkPath;
    return link;
}

std::unique_ptr<Link> Link::OpenDevice(const std::string& device, std::string* error)
{
    // Serial programs on Linux take a lock file besides the exclusive open,
    // and root passes the exclusive open: the lock file is what tells.
    // The lock is named by the device below /dev: LCK..ttyUSB0, LCK..pts_3.
    QString name = QFileInfo(QString::fromStdString(device)).canonicalFilePath();
    if (name.startsWith(QStringLiteral("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    auto lock = std::make_unique<QLockFile>(QStringLiteral("/run/lock/LCK..") + name);
    lock->setStaleLockTime(0);
    if (!name.isEmpty() && QFileInfo(QStringLiteral("/run/lock")).isWritable() && !lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError) {
            *error = device + ": device busy";
            return nullptr;
        }
    }
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        *error = device + ": " + (e == EBUSY ? std::string("device busy") : ErrnoText(e));
        return nullptr;
    }
    // The pseudo-terminal multiplexer (or any master) answers as a terminal
    // too, but is a fresh master nobody is on the other side of.
    int ptyNumber = 0;
    if (!isatty(fd) || ioctl(fd, TIOCGPTN, &ptyNumber) == 0) {
        close(fd);
        *error = device + ": not a serial device";
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        *error = device + ": device busy";
        return nullptr;
    }
    MakeRaw(fd);
    tcflush(fd, TCIOFLUSH);
    std::unique_ptr<Link> link(new Link);
    link->fd_ = fd;
    link->slaveName_ = device;
    if (lock->isLocked())
        link->deviceLock_ = std::move(lock);
    return link;
}

Link::~Link()
{
    if (fd_ >= 0) {
        if (!isPty_)
            ioctl(fd_, TIOCNXCL);
        close(fd_);
    }
    if (!symlinkPath_.empty()) {
        // Remove the symlink only while it still names our slave.
        char target[256] = {};
        const ssize_t n = readlink(symlinkPath_.c_str(), target, sizeof target - 1);
        if (n > 0 && slaveName_ == std::string(target, static_cast<std::size_t>(n)))
            unlink(symlinkPath_.c_str());
    }
}

Link::ReadResult Link::Read(std::string& into, std::string* error)
{
    bool gotData = false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<std::size_t>(n));
            gotData = true;
            continue;
        }
        if (n == 0)
            return gotData ? ReadResult::Data : (isPty_ ? ReadResult::NoProgram : ReadResult::Nothing);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return gotData ? ReadResult::Data : ReadResult::Nothing;
        if (errno == EIO && isPty_)
            return gotData ? ReadResult::Data : ReadResult::NoProgram;
        if (gotData)
            return ReadResult::Data;
        *error = slaveName_ + ": " + ErrnoText(errno);
        return ReadResult::Failed;
    }
}

void Link::Write(const std::string& bytes)
{
    if (bytes.empty())
        return;
    if (pending_.size() + bytes.size() > MaxPending) {
        dropped_ += bytes.size();
        return;
    }
    pending_ += bytes;
    Flush();
}

void Link::ProgramGone()
{
    pending_.clear();
    if (!isPty_)
        return;
    tcflush(fd_, TCIOFLUSH);
    // Lines the program left unread stay in the slave's input and would
    // greet the next program: a brief open of the slave drops them.
    const int slave = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave >= 0) {
        tcflush(slave, TCIOFLUSH);
        close(slave);
    }
}

void Link::Flush()
{
    while (!pending_.empty()) {
        const ssize_t n = write(fd_, pending_.data(), pending_.size());
        if (n > 0) {
            pending_.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;  // full (EAGAIN) or no reader: try again later
    }
}

}  // namespace kt9
