// Every core test starts from a fresh start of the program: its defaults, a
// recorder for the message boxes and no converter link.
#pragma once

#include "core/ConverterLink.h"
#include "FileLimits.h"
#include "FreshStart.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

class CoreTest : public FreshStartTest {
protected:
    QByteArray hex(const char* text) const { return QByteArray::fromHex(text); }
};
