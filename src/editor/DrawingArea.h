// The editor's drawing area `blatt`: a screen surface the size of the area
// (what the operator sees), and its mouse events in area pixels. The editor
// draws transient marks straight onto the surface and repaints it from
// EditorBitmap; the paint event only copies the surface to the screen.
#pragma once

#include <QImage>
#include <QWidget>

class DrawingArea : public QWidget {
    Q_OBJECT
public:
    explicit DrawingArea(QWidget* parent);

    QImage& Surface() { return surface_; }
    const QImage& Surface() const { return surface_; }
    // Sizes the area and its surface (silver until the first repaint).
    void SetAreaSize(QSize size);
    // Shows what was drawn on the surface.
    void ShowSurface() { update(); }

signals:
    void MouseDown(Qt::MouseButton button, QPoint point);
    void MouseMove(QPoint point);
    void MouseUp(Qt::MouseButton button, QPoint point);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage surface_;
};
