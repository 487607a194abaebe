/*
 * Paints one colour inside a black border and reports a mouse release on it.
 */
#include "ColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int BorderWidth = 2;
}

ColorSwatch::ColorSwatch(QWidget* parent) : QWidget(parent) {}

void ColorSwatch::SetColor(const QColor& color)
{
    color_ = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.fillRect(rect().adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth), color_);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // The release also arrives when the pointer was dragged off after the press; that one is not
    // reported.
    if (rect().contains(event->position().toPoint()))
        emit MouseUp();
}
