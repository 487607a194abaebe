// Activations as the window system hands them to the program: a window of
// its own taking the focus and giving it back, or another application doing
// so (no window of the program has the focus meanwhile).
#pragma once

#include "WaitFor.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace activation {

// A child shares its dialog's activation state, so ask the application.
inline bool WaitUntilActive(QWidget* window)
{
    return WaitFor([window] { return QApplication::activeWindow() == window; }, 5000);
}

inline void Focus(QWidget* window)
{
    window->activateWindow();
    ASSERT_TRUE(WaitUntilActive(window));
}

// A message box of the program's own, over `dialog`, takes the focus and is closed again.
inline void BackFromOwnMessageBox(QWidget* dialog)
{
    QMessageBox box(
        QMessageBox::Information, QStringLiteral("Information"), QStringLiteral("Meldung"), QMessageBox::Ok, dialog);
    box.show();
    Focus(&box);
    box.close();
    Focus(dialog);
}

// Another application takes the focus and gives it back.
inline void BackFromAnotherApplication(QWidget* dialog)
{
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    QApplication::setActiveWindow(dialog);
    ASSERT_EQ(QApplication::activeWindow(), dialog);
}

}  // namespace activation
