// Every core test starts from the program's defaults with a recorder for the
// message boxes and no converter link.
#pragma once

#include "ConverterLink.h"
#include "DialogRecorder.h"
#include "Globals.h"

#include <gtest/gtest.h>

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
