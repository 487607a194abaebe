#include "core/ConverterLink.h"

#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/ModeTable.h"
#include "core/QSerialPortBackend.h"

#include <QRegularExpression>

#include <chrono>
#include <thread>

namespace {

SerialPortFactory Factory;

std::unique_ptr<SerialPort> CreatePort()
{
    if (Factory)
        return Factory();
    return std::make_unique<QSerialPortBackend>();
}

QString OpenErrorText(PortOpenError error)
{
    switch (error) {
    case PortOpenError::Hardware:
        return QStringLiteral("Hardware nicht vorhanden\r\noder wird von einem anderen Gerät gesperrt.");
    case PortOpenError::Memory:
        return QStringLiteral("Zuwehnig Speicher.");
    case PortOpenError::NotReady:
        return QStringLiteral("Gerät nicht bereit.");
    case PortOpenError::AlreadyOpen:
        return QStringLiteral("Gerät bereits geöffnet.");
    case PortOpenError::None:
    case PortOpenError::Other:
        break;
    }
    return QStringLiteral("Schnittstellen - Fehler.");
}

// The box needs a moment between the commands of its initialisation; the
// bytes must have left the line before the pause counts.
void PauseBeforeCommand(SerialPort& port)
{
    port.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

QString DeviceForPortName(const QString& portName)
{
    static const QRegularExpression comName(QStringLiteral("^COM([1-9][0-9]{0,2}):?$"));
    const QRegularExpressionMatch match = comName.match(portName);
    if (!match.hasMatch())
        return {};
    const int number = match.captured(1).toInt();
    const QString variable = QStringLiteral("PELMAR_COM%1").arg(number);
    const QString device = qEnvironmentVariable(variable.toLatin1().constData());
    if (!device.isEmpty())
        return device;
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

bool OpenConverterLink()
{
    CommId.reset();
    std::unique_ptr<SerialPort> port = CreatePort();
    const PortOpenError error = port->open(DeviceForPortName(PortName));
    if (error != PortOpenError::None) {
        Dialogs().ShowMessage(MessageKind::Error, PortName + QStringLiteral("\r\n") + OpenErrorText(error));
        return false;
    }
    CommId = std::move(port);
    const QByteArray martin1(
        reinterpret_cast<const char*>(Martin1().record.data()), qsizetype(Martin1().record.size()));
    for (const QByteArray& command : {Cmd::Init, Cmd::RxStart, martin1, Cmd::FilterOn, Cmd::RxStop}) {
        PauseBeforeCommand(*CommId);
        CommId->write(command);
    }
    // The first reception flushes the transmit queue at once: the last
    // command must be on the line before that.
    CommId->drain();
    return true;
}

void CloseConverterLink()
{
    if (!CommId)
        return;
    CommId->write(Cmd::Shutdown1);
    CommId->write(Cmd::Shutdown2);
    CommId->drain();
    CommId->close();
    CommId.reset();
}

bool ConverterLinkOpen() { return CommId != nullptr; }

void SendCommand(const QByteArray& bytes)
{
    if (CommId)
        CommId->write(bytes);
}

void SendCommand(const std::uint8_t* bytes, int count)
{
    SendCommand(QByteArray(reinterpret_cast<const char*>(bytes), count));
}

std::optional<std::uint8_t> ReadConverterByte()
{
    if (!CommId)
        return std::nullopt;
    return CommId->readByte();
}

void ClearLinkErrors()
{
    if (CommId)
        CommId->clearErrors();
}

void FlushTransmitQueue()
{
    if (CommId)
        CommId->flushTransmit();
}

void FlushReceiveQueue()
{
    if (CommId)
        CommId->flushReceive();
}

void SetSerialPortFactory(SerialPortFactory factory) { Factory = std::move(factory); }
