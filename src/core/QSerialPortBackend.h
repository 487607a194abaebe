// The serial port backend on a real device or pseudo-terminal.
#pragma once

#include "core/SerialPort.h"

#include <QSerialPort>

class QSerialPortBackend : public SerialPort {
public:
    QSerialPortBackend();
    ~QSerialPortBackend() override;

    PortOpenError open(const QString& device) override;
    void write(const QByteArray& bytes) override;
    void drain() override;
    std::optional<std::uint8_t> readByte() override;
    void clearErrors() override;
    void flushTransmit() override;
    void flushReceive() override;
    void close() override;

    // The device has gone (other end of a pseudo-terminal closed, adapter
    // unplugged): the port is closed and reads yield nothing from then on.
    bool lost() const { return lost_; }

private:
    void onError(QSerialPort::SerialPortError error);
    bool hungUp() const;

    QSerialPort port_;
    bool lost_ = false;
    qint64 dropped_ = 0;
};
