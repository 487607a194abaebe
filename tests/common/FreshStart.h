// Every test of the program begins as a fresh start of it: an empty private
// start directory as the working directory (the settings file goes there),
// every global at its default and a recorder answering the dialogs. When it
// ends, the working directory, the globals and the serial port factory are
// put back, after whatever the test built on top is gone.
#pragma once

#include "DialogRecorder.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class FreshStart {
public:
    FreshStart();
    ~FreshStart();
    FreshStart(const FreshStart&) = delete;
    FreshStart& operator=(const FreshStart&) = delete;

    QTemporaryDir startDir;
    DialogRecorder dialogs;

private:
    QString previousDir_;
};

// The same as the base of a test fixture: a fixture's own members and its
// TearDown go first, then the fresh start is undone.
class FreshStartTest : public ::testing::Test, protected FreshStart {};
