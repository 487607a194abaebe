/*
 * Keeps one non-owning pointer to the main window, so picture windows can work with none
 * installed.
 */
#include "transfer/MainWindowLink.h"

namespace {
MainWindowLink* installedLink = nullptr;
}

MainWindowLink* MainWindow() { return installedLink; }

void SetMainWindowLink(MainWindowLink* link) { installedLink = link; }

void SetQrmCommandsOfMainWindow(bool enabled)
{
    if (installedLink)
        installedLink->SetQrmCommandsEnabled(enabled);
}
