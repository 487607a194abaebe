// The converter link runs over this small interface: QSerialPort on a real
// device or pseudo-terminal, or an in-memory port for byte-exact tests.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// Why an open failed, in the terms of the five messages the program shows.
enum class PortOpenError {
    None,
    Hardware,     // device missing, or locked by another device
    Memory,       // queues could not be allocated
    NotReady,     // device not open / not a serial device
    AlreadyOpen,  // held by another program (or by us)
    Other,
};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Opens the device and sets 57600 8N1, binary, no handshake, RTS and DTR inactive.
    virtual PortOpenError open(const QString& device) = 0;
    // Queues the bytes for sending; the result is not reported.
    virtual void write(const QByteArray& bytes) = 0;
    // Returns once the queued bytes have really left (bounded wait).
    virtual void drain() = 0;
    // One waiting byte, or nothing when none waits or the port reports an error.
    virtual std::optional<std::uint8_t> readByte() = 0;
    virtual void clearErrors() = 0;
    virtual void flushTransmit() = 0;
    virtual void flushReceive() = 0;
    virtual void close() = 0;
};
