// Files dropped onto a picture window: one ".BMP" file either becomes an
// inset of the picture window activated last (dropped onto the top-left
// corner) or opens in a new picture window.
#pragma once

#include <QPoint>
#include <QStringList>

class TScanDraw;

// The drop handler of every picture window. It returns at once; the drop is
// taken, with its messages, once control is back in the event loop.
void HandleFileDrop(TScanDraw& window, const QStringList& localFiles, QPoint clientPos);
