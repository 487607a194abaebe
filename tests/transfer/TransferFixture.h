// Picture windows over an in-memory converter link, in a recording main
// window, after a fresh start of the program and with the clock pinned.
#pragma once

#include "BareMainWindow.h"
#include "FreshStart.h"
#include "MemorySerialPort.h"
#include "core/ConverterLink.h"
#include "core/Globals.h"
#include "core/ModeTable.h"
#include "transfer/CommandMessages.h"
#include "transfer/MainWindowLink.h"
#include "transfer/ScanDraw.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The main window's side of the link: records what the picture windows ask.
class RecordingMainWindow : public BareMainWindow {
public:
    void RefreshCommands(std::int16_t role) override
    {
        refreshedRoles.push_back(role);
        if (onRefresh)
            onRefresh(role);
    }
    void ResetCommands() override { ++resets; }
    void EnableWindowCommands() override { ++windowCommandsEnabled; }
    void SetQrmCommandsEnabled(bool enabled) override { qrmEnabled = enabled; }
    void SpeedEmpfangClick(TScanDraw* sender) override
    {
        receiveClicks.push_back(sender);
        if (onReceiveClick)
            onReceiveClick();
    }

    std::vector<std::int16_t> refreshedRoles;
    std::function<void(std::int16_t)> onRefresh;
    int resets = 0;
    int windowCommandsEnabled = 0;
    bool qrmEnabled = false;
    std::vector<TScanDraw*> receiveClicks;
    std::function<void()> onReceiveClick;
};

class TransferTest : public FreshStartTest {
protected:
    void SetUp() override
    {
        SetMainWindowLink(&main);
        main.qrmTimer.setInterval(Martin1().watchdogMs);
        main.area.resize(1400, 1100);
        main.area.show();
        port = InstallMemoryLink();
        TScanDraw::SetClock([] { return QTime(14, 5); });
    }

    void TearDown() override
    {
        for (QMdiSubWindow* w : main.area.subWindowList())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TScanDraw::SetClock(nullptr);
        CommId.reset();
        SetMainWindowLink(nullptr);
    }

    // A new idle picture window at the size code (100, 200 or 300).
    TScanDraw& OpenWindow(std::int16_t sizeCode = 100)
    {
        ApplyWindowSizeCode(sizeCode);
        WindowSizeCode = sizeCode;
        TScanDraw* window = main.Neu1Click();
        EXPECT_NE(window, nullptr);
        return *window;
    }

    // Bytes from the converter, handled by the window's transfer tick.
    void Receive(TScanDraw& window, const QByteArray& bytes)
    {
        port->feed(bytes);
        window.TransferTick();
    }

    MemorySerialPort* port = nullptr;
    RecordingMainWindow main;
};

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}
