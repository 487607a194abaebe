#include "transfer/MainWindowLink.h"

namespace {
MainWindowLink* installedLink = nullptr;
}

MainWindowLink* MainWindow() { return installedLink; }

void SetMainWindowLink(MainWindowLink* link) { installedLink = link; }
