// Every core test starts from the program's defaults with a recorder for the
// message boxes and no converter link.
#pragma once

#include "ConverterLink.h"
#include "DialogRecorder.h"
#include "Globals.h"

#include <gtest/gtest.h>

#include <unistd.h>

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

// Runs `step` without the root override of file permissions.
template <typename Step>
void AsUnprivileged(Step step)
{
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::seteuid(65534), 0);
    }
    step();
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
}
