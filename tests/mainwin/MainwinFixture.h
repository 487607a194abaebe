// Shared set-up of the main-window tests: every global at its default, a
// private start directory for the settings file, the dialog recorder, and
// in-memory serial ports whose written bytes outlive the link.
#pragma once

#include "core/ConverterLink.h"
#include "DialogRecorder.h"
#include "core/Globals.h"
#include "MemorySerialPort.h"
#include "core/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

class MainwinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startDir.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(startDir.path());
        InitToolState();
        ResetSettingsAndState();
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

    void TearDown() override
    {
        CommId.reset();
        SetSerialPortFactory(nullptr);
        QDir::setCurrent(previousDir);
    }

    bool SettingsWritten() const { return QFile::exists(SettingsFilePath()); }
    QByteArray SettingsBytes() const
    {
        QFile file(SettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QByteArray Written() const { return lastRecord ? *lastRecord : QByteArray(); }

    QTemporaryDir startDir;
    QString previousDir;
    DialogRecorder recorder;
    std::deque<PortOpenError> openResults;     // answers of the next opens
    MemorySerialPort* lastPort = nullptr;      // the port opened last (owned by the link)
    std::shared_ptr<const QByteArray> lastRecord;
};
