// Every core test starts from a fresh start of the program: its defaults, a
// recorder for the message boxes and no converter link.
#pragma once

#include "FileLimits.h"
#include "FreshStart.h"
#include "core/ConverterLink.h"
#include "core/Globals.h"

#include <gtest/gtest.h>

// What the program sends the converter when it starts.
inline const QByteArray InitSequence = QByteArray::fromHex("FF0B"
                                                           "FF01"
                                                           "FF21FE7CFF22F180FF230401FF24FBF6FF253500FF06FF08"
                                                           "FF06"
                                                           "FF02");

class CoreTest : public FreshStartTest {
protected:
    QByteArray hex(const char* text) const { return QByteArray::fromHex(text); }
};
