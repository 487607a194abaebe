// Where a new picture window opens when windows overlap: cascaded from the
// newest one, a title bar's height down and to the right, and back at the
// top-left corner when it would leave the visible part of the frame.
#pragma once

#include <QPoint>

class QMdiArea;
class QMdiSubWindow;

// `window` is already in `area` and has its final size.
QPoint CascadedPosition(const QMdiArea& area, const QMdiSubWindow& window);
