#include "transfer/WindowPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

namespace {

int TitleBarHeight(const QMdiSubWindow& window)
{
    QStyleOptionTitleBar option;
    option.initFrom(&window);
    option.titleBarFlags = window.windowFlags();
    return window.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &window);
}

}  // namespace

QPoint CascadedPosition(const QMdiArea& area, const QMdiSubWindow& window)
{
    // The newest other window that is shown as a window, not as an icon.
    const QMdiSubWindow* newest = nullptr;
    for (const QMdiSubWindow* other : area.subWindowList(QMdiArea::CreationOrder))
        if (other != &window && other->isVisible() && !other->isMinimized() && !other->isMaximized())
            newest = other;
    if (!newest)
        return {0, 0};
    const int step = TitleBarHeight(window);
    const QPoint next = newest->pos() + QPoint(step, step);
    if (!area.viewport()->rect().contains(QRect(next, window.size())))
        return {0, 0};
    return next;
}
