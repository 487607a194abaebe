// Shape1, the text shadow colour: a square inside a 2-pixel border; releasing
// any mouse button over it asks for a new colour.
#pragma once

#include <QColor>
#include <QWidget>

class ShadowSwatch : public QWidget {
    Q_OBJECT
public:
    explicit ShadowSwatch(QWidget* parent);
    void SetColor(const QColor& color);
    QColor Color() const { return color_; }

signals:
    void MouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor color_ = Qt::yellow;
};
