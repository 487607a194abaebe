/*
 * Paints a colour field with a black border and emits a signal when the mouse is released over it.
 */
#include "ShadowSwatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int BorderWidth = 2;
}

ShadowSwatch::ShadowSwatch(QWidget* parent) : QWidget(parent) {}

void ShadowSwatch::SetColor(const QColor& color)
{
    color_ = color;
    update();
}

void ShadowSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.fillRect(rect().adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth), color_);
}

void ShadowSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt delivers the release here even after the pointer has left, so dragging off cancels the
    // click.
    if (rect().contains(event->position().toPoint()))
        emit MouseUp();
}
