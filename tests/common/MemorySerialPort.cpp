#include "MemorySerialPort.h"

#include "core/Globals.h"

PortOpenError MemorySerialPort::open(const QString& device)
{
    if (nextOpenResult != PortOpenError::None)
        return nextOpenResult;
    device_ = device;
    open_ = true;
    return PortOpenError::None;
}

void MemorySerialPort::write(const QByteArray& bytes)
{
    if (!open_)
        return;
    if (queued() == 0 && !bytes.isEmpty())
        QMetaObject::invokeMethod(
            &drainTurn_, [this] { drain(); }, Qt::QueuedConnection);
    written_->append(bytes);
}

void MemorySerialPort::drain() { sent_ = written_->size(); }

void MemorySerialPort::flushTransmit() { written_->truncate(sent_); }

std::optional<std::uint8_t> MemorySerialPort::readByte()
{
    if (!open_ || incoming_.empty())
        return std::nullopt;
    std::uint8_t byte = incoming_.front();
    incoming_.pop_front();
    return byte;
}

void MemorySerialPort::flushReceive() { incoming_.clear(); }

void MemorySerialPort::close()
{
    drain();
    open_ = false;
}

void MemorySerialPort::feed(const QByteArray& bytes)
{
    for (char byte : bytes)
        incoming_.push_back(std::uint8_t(byte));
}

QByteArray MemorySerialPort::takeWritten()
{
    QByteArray bytes;
    bytes.swap(*written_);
    sent_ = 0;
    return bytes;
}

MemorySerialPort* InstallMemoryLink()
{
    auto port = std::make_unique<MemorySerialPort>();
    port->open(QStringLiteral("memory"));
    MemorySerialPort* raw = port.get();
    CommId = std::move(port);
    return raw;
}
