/*
 * Keeps the drawing in an image and reports the mouse as signals in whole pixels. Painting only
 * copies the image, so a new mark appears after the next update.
 */
#include "editor/DrawingArea.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {
// The pixel under the pointer (positions may carry fractions).
QPoint PixelOf(const QMouseEvent& event)
{
    const QPointF p = event.position();
    // Floor, not truncation: just left of the area -0.5 must become -1, not 0.
    return QPoint(static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())));
}
}  // namespace

DrawingArea::DrawingArea(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    // The copied image covers the whole widget, so Qt need not erase beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DrawingArea::SetAreaSize(QSize size)
{
    resize(size);
    // An unchanged size keeps the old image and its contents.
    if (surface_.size() != size) {
        surface_ = QImage(size, QImage::Format_RGB32);
        surface_.fill(QColor(192, 192, 192));
    }
}

void DrawingArea::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), surface_, event->rect());
}

void DrawingArea::mousePressEvent(QMouseEvent* event) { emit MouseDown(event->button(), PixelOf(*event)); }

void DrawingArea::mouseMoveEvent(QMouseEvent* event) { emit MouseMove(PixelOf(*event)); }

void DrawingArea::mouseReleaseEvent(QMouseEvent* event) { emit MouseUp(event->button(), PixelOf(*event)); }
