// The serial link to the converter box: opening and initialising it, the
// command bytes, reading and writing, and the shutdown.
#pragma once

#include "core/SerialPort.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Cmd {
inline const QByteArray Shutdown1("\xFF\x0F", 2);
inline const QByteArray RxStart("\xFF\x01", 2);
inline const QByteArray RxStop("\xFF\x02", 2);
inline const QByteArray TxStart("\xFF\x0D", 2);
inline const QByteArray TxStartLine("\xFF\x0D\x01", 3);
inline const QByteArray TxEnd("\xFF\x04", 2);
inline const QByteArray Shutdown2("\xFF\x0C", 2);
inline const QByteArray Init("\xFF\x0B", 2);
inline const QByteArray FilterOn("\xFF\x06", 2);
inline const QByteArray FilterOff("\xFF\x05", 2);
}  // namespace Cmd

// The device a port name opens: PELMAR_COMn when set, else /dev/ttyS<n-1>.
QString DeviceForPortName(const QString& portName);

// Opens PortName, configures the line, sends the initialisation sequence.
// Shows the port error message and returns false on failure.
bool OpenConverterLink();
// Sends FF 0F, FF 0C and closes the port; nothing when the port is not open.
void CloseConverterLink();
bool ConverterLinkOpen();

// Writes the bytes whole to the transmit queue (nothing when not open).
void SendCommand(const QByteArray& bytes);
void SendCommand(const std::uint8_t* bytes, int count);
// One byte from the receive queue, or nothing.
std::optional<std::uint8_t> ReadConverterByte();
void ClearLinkErrors();
void FlushTransmitQueue();
void FlushReceiveQueue();

// Which backend OpenConverterLink creates (QSerialPort by default; tests swap it).
using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;
void SetSerialPortFactory(SerialPortFactory factory);
