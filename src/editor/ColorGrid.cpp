#include "editor/ColorGrid.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int Columns = 4;
constexpr int Rows = 4;
}  // namespace

const std::array<QColor, 16>& DefaultPalette()
{
    static const std::array<QColor, 16> palette{
        QColor(0, 0, 0),
        QColor(128, 0, 0),
        QColor(0, 128, 0),
        QColor(128, 128, 0),
        QColor(0, 0, 128),
        QColor(128, 0, 128),
        QColor(0, 128, 128),
        QColor(192, 192, 192),
        QColor(128, 128, 128),
        QColor(255, 0, 0),
        QColor(0, 255, 0),
        QColor(255, 255, 0),
        QColor(0, 0, 255),
        QColor(255, 0, 255),
        QColor(0, 255, 255),
        QColor(255, 255, 255),
    };
    return palette;
}

ColorGrid::ColorGrid(QWidget* parent) : QWidget(parent) {}

QRect ColorGrid::CellRect(int index) const
{
    const int column = index % Columns;
    const int row = index / Columns;
    const int left = column * width() / Columns;
    const int top = row * height() / Rows;
    return QRect(QPoint(left, top), QPoint((column + 1) * width() / Columns - 1, (row + 1) * height() / Rows - 1));
}

int ColorGrid::CellAt(QPoint point) const
{
    if (!rect().contains(point))
        return -1;
    for (int index = 0; index < Columns * Rows; ++index) {
        if (CellRect(index).contains(point))
            return index;
    }
    return -1;
}

QString ColorGrid::MarkOf(int index) const
{
    if (index == foreground_ && index == background_)
        return QStringLiteral("VH");
    if (index == foreground_)
        return QStringLiteral("VG");
    if (index == background_)
        return QStringLiteral("HG");
    return {};
}

void ColorGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int index = 0; index < Columns * Rows; ++index) {
        const QRect cell = CellRect(index);
        const QColor color = DefaultPalette()[static_cast<std::size_t>(index)];
        painter.fillRect(cell, color);
        painter.setPen(Qt::black);
        painter.drawRect(cell.adjusted(0, 0, -1, -1));
        const QString mark = MarkOf(index);
        if (!mark.isEmpty()) {
            painter.setPen(color.lightness() > 140 ? Qt::black : Qt::white);
            painter.drawText(cell, Qt::AlignCenter, mark);
        }
    }
}

void ColorGrid::mousePressEvent(QMouseEvent* event)
{
    const int index = CellAt(event->position().toPoint());
    if (index < 0)
        return;
    if (event->button() == Qt::LeftButton)
        foreground_ = index;
    else if (event->button() == Qt::RightButton || event->button() == Qt::MiddleButton)
        background_ = index;
    else
        return;
    update();
    emit Changed();
}
