#include "core/QSerialPortBackend.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int QueueSize = 32766;
// Upper bound of a drain: 32766 bytes take about 5.7 s at 57600 baud.
constexpr int DrainTimeoutMs = 6000;

// What the device path itself says before Qt tries it.
PortOpenError CheckDevice(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return PortOpenError::Hardware;
    if (!S_ISCHR(info.st_mode))
        return PortOpenError::NotReady;
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK | W_OK, AT_EACCESS) != 0)
        return errno == EACCES ? PortOpenError::Other : PortOpenError::Hardware;
    return PortOpenError::None;
}

PortOpenError MapOpenError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return PortOpenError::Hardware;
    // Access was checked above, so this is the lock of another holder.
    case QSerialPort::PermissionError:
        return PortOpenError::AlreadyOpen;
    case QSerialPort::OpenError:
        return PortOpenError::AlreadyOpen;
    case QSerialPort::UnsupportedOperationError:
        return PortOpenError::NotReady;
    // EIO on open: a port whose hardware is not there (a /dev/ttyS without its UART).
    case QSerialPort::ResourceError:
        return PortOpenError::Hardware;
    default:
        return PortOpenError::Other;
    }
}

}  // namespace

QSerialPortBackend::QSerialPortBackend()
{
    QObject::connect(
        &port_, &QSerialPort::errorOccurred, &port_, [this](QSerialPort::SerialPortError error) { onError(error); });
}

QSerialPortBackend::~QSerialPortBackend() { close(); }

PortOpenError QSerialPortBackend::open(const QString& device)
{
    // One device under two names (a symlink) must still meet its own lock.
    const QString path = QFileInfo(device).canonicalFilePath();
    if (const PortOpenError checked = CheckDevice(path); checked != PortOpenError::None)
        return checked;
    port_.setPortName(path);
    port_.setReadBufferSize(QueueSize);
    if (!port_.open(QIODevice::ReadWrite))
        return MapOpenError(port_.error());
    if (::isatty(int(port_.handle())) != 1) {
        port_.close();
        return PortOpenError::NotReady;
    }
    const bool configured = port_.setBaudRate(57600) && port_.setDataBits(QSerialPort::Data8) &&
                            port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
                            port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!configured) {
        port_.close();
        return PortOpenError::NotReady;
    }
    // A pseudo-terminal has no modem lines; failing to clear them is harmless.
    port_.setRequestToSend(false);
    port_.setDataTerminalReady(false);
    port_.clearError();
    lost_ = false;
    return PortOpenError::None;
}

void QSerialPortBackend::write(const QByteArray& bytes)
{
    if (!port_.isOpen())
        return;
    // A converter that reads slower than we write fills the queue; what does
    // not fit is dropped, as an unchecked write to a full queue drops it.
    const qint64 room = qMax<qint64>(0, QueueSize - port_.bytesToWrite());
    if (bytes.size() > room) {
        dropped_ += bytes.size() - room;
        std::fprintf(stderr, "pelmar: transmit queue full, %lld bytes dropped (%lld in all)\n",
            static_cast<long long>(bytes.size() - room), static_cast<long long>(dropped_));
    }
    port_.write(bytes.constData(), qMin<qint64>(room, bytes.size()));
    // Hand the bytes to the device now rather than at the next event loop turn.
    port_.flush();
}

void QSerialPortBackend::drain()
{
    if (!port_.isOpen())
        return;
    const QDeadlineTimer deadline(DrainTimeoutMs);
    while (port_.bytesToWrite() > 0 && !deadline.hasExpired()) {
        if (!port_.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
    }
    // Then until the driver's own queue is empty.
    const int fd = int(port_.handle());
    int queued = 0;
    while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !deadline.hasExpired())
        QThread::msleep(1);
}

std::optional<std::uint8_t> QSerialPortBackend::readByte()
{
    if (!port_.isOpen())
        return std::nullopt;
    // Pick up what arrived since the last look without waiting for it.
    if (port_.bytesAvailable() == 0)
        port_.waitForReadyRead(0);
    char byte = 0;
    if (port_.bytesAvailable() == 0 || port_.read(&byte, 1) != 1)
        return std::nullopt;
    return std::uint8_t(byte);
}

void QSerialPortBackend::clearErrors()
{
    if (port_.isOpen())
        port_.clearError();
}

void QSerialPortBackend::flushTransmit()
{
    if (port_.isOpen())
        port_.clear(QSerialPort::Output);
}

void QSerialPortBackend::flushReceive()
{
    if (port_.isOpen())
        port_.clear(QSerialPort::Input);
}

void QSerialPortBackend::close()
{
    if (port_.isOpen())
        port_.close();
}

bool QSerialPortBackend::hungUp() const
{
    pollfd device{int(port_.handle()), POLLIN | POLLOUT, 0};
    return ::poll(&device, 1, 0) == 1 && (device.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void QSerialPortBackend::onError(QSerialPort::SerialPortError error)
{
    // The same error stands for a full output queue (EAGAIN), which is a
    // normal state, and for a device that is gone (EIO); only the line says which.
    const bool gone = error == QSerialPort::ReadError || (error == QSerialPort::ResourceError && hungUp());
    // A dead device keeps reporting itself readable; closing ends the spin.
    if (gone) {
        lost_ = true;
        QMetaObject::invokeMethod(
            &port_, [this] { close(); }, Qt::QueuedConnection);
    }
}
