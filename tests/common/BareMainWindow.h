// The main window's side of the link for tests and benchmarks that run
// picture windows without the real frame: an MDI area to live in, the
// watchdog timer, and new windows on request. Everything else does nothing;
// a test overrides what it wants to record.
#pragma once

#include "core/Watchdog.h"
#include "transfer/MainWindowLink.h"
#include "transfer/ScanDraw.h"

#include <QMdiArea>
#include <QTimer>

class BareMainWindow : public MainWindowLink, public Watchdog {
public:
    QMdiArea* PictureArea() override { return &area; }
    void RefreshCommands(std::int16_t) override {}
    void ResetCommands() override {}
    void EnableWindowCommands() override {}
    void SetTextCommandsEnabled(bool) override {}
    void SetQrmCommandsEnabled(bool) override {}
    Watchdog& EndWatchdog() override { return *this; }
    void StartWatchdog() override { qrmTimer.start(); }
    void StopWatchdog() override { qrmTimer.stop(); }
    void SetWatchdogInterval(int ms) override { qrmTimer.setInterval(ms); }
    TScanDraw* Neu1Click() override
    {
        TScanDraw* window = TScanDraw::Create();
        if (window)
            area.setActiveSubWindow(window);
        return window;
    }
    void SpeedEmpfangClick(TScanDraw*) override {}
    void SpeedButton1Click() override {}
    void OpenPictureInNewWindow() override {}

    QMdiArea area;
    QTimer qrmTimer;
};
