// An in-memory serial port: records every byte written and hands out bytes
// fed to it, for byte-exact tests of the link and of the transfer.
// Written bytes wait in a transmit queue, as on a real line, until they
// drain: on drain(), on close, or at the next turn of the event loop (the
// handler that wrote them has returned). A transmit flush drops them from
// the record, so a command sent just before a flush is lost here as it is
// on the wire.
#pragma once

#include "core/SerialPort.h"

#include <QObject>

#include <deque>
#include <memory>

class MemorySerialPort : public SerialPort {
public:
    PortOpenError open(const QString& device) override;
    void write(const QByteArray& bytes) override;
    void drain() override;
    std::optional<std::uint8_t> readByte() override;
    void clearErrors() override {}
    void flushTransmit() override;
    void flushReceive() override;
    void close() override;

    // Bytes the converter "sends": they wait until read or flushed.
    void feed(const QByteArray& bytes);
    // Everything written so far, and the same with the record cleared.
    const QByteArray& written() const { return *written_; }
    QByteArray takeWritten();
    // The same record, kept alive after the link has closed and deleted the port.
    std::shared_ptr<const QByteArray> record() const { return written_; }
    std::size_t waiting() const { return incoming_.size(); }
    // Written bytes that have not gone out yet.
    qsizetype queued() const { return written_->size() - sent_; }
    bool isOpen() const { return open_; }
    QString device() const { return device_; }

    // What the next open() answers (tests of the open failures).
    PortOpenError nextOpenResult = PortOpenError::None;

private:
    std::shared_ptr<QByteArray> written_ = std::make_shared<QByteArray>();
    qsizetype sent_ = 0;  // the record up to here has left the port
    QObject drainTurn_;   // the next event loop turn drains, while the port lives
    std::deque<std::uint8_t> incoming_;
    QString device_;
    bool open_ = false;
};

// Makes an open in-memory port the current link (CommId) and returns it.
MemorySerialPort* InstallMemoryLink();
