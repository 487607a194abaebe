// Shared set-up of the main-window tests: a fresh start of the program and
// in-memory serial ports whose written bytes outlive the link.
#pragma once

#include "FreshStart.h"
#include "MemorySerialPort.h"
#include "core/ConverterLink.h"
#include "core/Globals.h"
#include "core/SettingsFile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

class MainwinTest : public FreshStartTest {
protected:
    void SetUp() override
    {
        SetSerialPortFactory([this] {
            auto port = std::make_unique<MemorySerialPort>();
            if (!openResults.empty()) {
                port->nextOpenResult = openResults.front();
                openResults.pop_front();
            }
            lastPort = port.get();
            lastRecord = port->record();
            return port;
        });
    }

    bool SettingsWritten() const { return QFile::exists(SettingsFilePath()); }
    QByteArray SettingsBytes() const
    {
        QFile file(SettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray Written() const { return lastRecord ? *lastRecord : QByteArray(); }

    std::deque<PortOpenError> openResults;  // answers of the next opens
    MemorySerialPort* lastPort = nullptr;   // the port opened last (owned by the link)
    std::shared_ptr<const QByteArray> lastRecord;
};
