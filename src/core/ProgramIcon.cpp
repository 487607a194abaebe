#include "core/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// On a 64-unit square, as in the scalable icon.
QPixmap Drawn(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 64.0, size / 64.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x20, 0x2a, 0x36));
    painter.drawRoundedRect(QRectF(2, 6, 60, 52), 5, 5);
    painter.fillRect(QRectF(7, 11, 50, 9), QColor(0x3d, 0x9b, 0xe9));
    painter.fillRect(QRectF(7, 20, 50, 9), QColor(0x55, 0xc2, 0x6a));
    painter.fillRect(QRectF(7, 29, 50, 9), QColor(0xe9, 0xa2, 0x3d));
    painter.fillRect(QRectF(7, 38, 28, 4), QColor(0xe9, 0x57, 0x3d));
    painter.setPen(QPen(QColor(0x5a, 0x68, 0x78), 2));
    painter.drawLine(QPointF(7, 46), QPointF(57, 46));
    painter.drawLine(QPointF(7, 51), QPointF(57, 51));
    return pixmap;
}

}  // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64})
        icon.addPixmap(Drawn(size));
    return icon;
}
