#include "core/WholeFileSave.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QString SystemMessage(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The errno of a failure, else 0.
int WriteWhole(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return errno;
    return 0;
}

bool ReadWhole(int fd, qint64 size, QByteArray& bytes)
{
    bytes.resize(qsizetype(size));
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Whether the file may grow to `size` bytes: the process's size limit and
// the blocks the file system still has free.
int RoomFor(int fd, const struct stat& info, qint64 size)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) > limit.rlim_cur)
        return EFBIG;
    struct statvfs disk {};
    if (::fstatvfs(fd, &disk) != 0)
        return 0;
    const qint64 block = qMax<qint64>(1, qint64(disk.f_frsize ? disk.f_frsize : disk.f_bsize));
    const qint64 needed = (size + block - 1) / block * block - qint64(info.st_blocks) * 512;
    if (needed > 0 && qint64(disk.f_bavail) * block < needed)
        return ENOSPC;
    return 0;
}

QString OverwriteInPlace(const QString& path, const QByteArray& content)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return SystemMessage(errno);
    struct stat info {};
    int error = 0;
    QByteArray old;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    else if (!ReadWhole(fd, info.st_size, old))
        error = EIO;
    else if ((error = RoomFor(fd, info, content.size())) == 0 && (error = WriteWhole(fd, content)) != 0)
        WriteWhole(fd, old);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error ? SystemMessage(error) : QString();
}

}  // namespace

QString SaveWholeFile(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // commit() alone does not see a write that the disk cut short.
        if (file.write(content) != content.size() || !file.flush()) {
            const QString message = file.errorString();
            file.cancelWriting();
            file.commit();
            return message;
        }
        return file.commit() ? QString() : file.errorString();
    }
    // A folder we may not create in, holding a file we may write.
    const QFileInfo target(path);
    if (!target.isFile())
        return file.errorString();
    return OverwriteInPlace(target.canonicalFilePath(), content);
}
