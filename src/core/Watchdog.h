// The end-of-picture watchdog (the main window's QrmTimer1), one interface
// for all who use it: the mode selection sets its interval and stops it for
// some modes; a receiving picture window starts it at the watchdog row and
// stops it when the reception ends.
#pragma once

class Watchdog {
public:
    virtual ~Watchdog() = default;
    virtual void StartWatchdog() = 0;
    virtual void StopWatchdog() = 0;
    virtual void SetWatchdogInterval(int ms) = 0;
};
