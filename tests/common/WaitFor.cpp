#include "WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

bool WaitFor(const std::function<bool()>& condition, int timeoutMs, Events events, int pollMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        if (events == Events::Handled)
            QCoreApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
    return true;
}
