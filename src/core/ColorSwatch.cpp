#include "core/ColorSwatch.h"

#include <QMouseEvent>
#include <QPainter>

ColorSwatch::ColorSwatch(QWidget* parent, int borderWidth, const QColor& color)
    : QWidget(parent), border_(borderWidth), color_(color)
{}

void ColorSwatch::SetColor(const QColor& color)
{
    color_ = color;
    update();
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect().adjusted(border_, border_, -border_, -border_), color_);
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    if (rect().contains(event->position().toPoint()))
        emit Released();
}
