// A square of one colour inside a black border (the editor's colour fields,
// the main window's text shadow colour); releasing a mouse button over it
// reports Released.
#pragma once

#include <QColor>
#include <QWidget>

class ColorSwatch : public QWidget {
    Q_OBJECT
public:
    ColorSwatch(QWidget* parent, int borderWidth, const QColor& color);
    void SetColor(const QColor& color);
    QColor Color() const { return color_; }

signals:
    void Released();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int border_;
    QColor color_;
};
