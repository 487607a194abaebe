// Every core test starts from the program's defaults with a recorder for the
// message boxes and no converter link.
#pragma once

#include "core/ConverterLink.h"
#include "DialogRecorder.h"
#include "FileLimits.h"
#include "core/Globals.h"

#include <gtest/gtest.h>


// Readable failure output for the recorded boxes.
inline void PrintTo(const ShownMessage& message, std::ostream* out)
{
    *out << '[' << message.caption.toStdString() << "] " << message.text.toStdString();
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitToolState();
        ResetSettingsAndState();
    }
    void TearDown() override
    {
        SetSerialPortFactory(nullptr);
        CommId.reset();
    }

    QByteArray hex(const char* text) const { return QByteArray::fromHex(text); }

    DialogRecorder dialogs;
};
