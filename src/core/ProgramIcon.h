// The program's own icon for every window, drawn like packaging/pelmar.svg:
// a picture arriving line by line.
#pragma once

#include <QIcon>

QIcon ProgramIcon();
