// The editor's colour choice: a 4 × 4 grid of the default palette (left
// click foreground, right or middle click background, cells marked "VG",
// "HG" or "VH") and the square swatches that show the two colours.
#pragma once

#include <QColor>
#include <QWidget>

#include <array>

// The window system's 16-colour default palette, in grid order.
const std::array<QColor, 16>& DefaultPalette();

class ColorGrid : public QWidget {
    Q_OBJECT
public:
    explicit ColorGrid(QWidget* parent);

    int ForegroundIndex() const { return foreground_; }
    int BackgroundIndex() const { return background_; }
    QColor ForegroundColor() const { return DefaultPalette()[static_cast<std::size_t>(foreground_)]; }
    QColor BackgroundColor() const { return DefaultPalette()[static_cast<std::size_t>(background_)]; }
    // The cell under a point of the widget, or -1.
    int CellAt(QPoint point) const;
    QRect CellRect(int index) const;
    // "VG", "HG", "VH" or empty.
    QString MarkOf(int index) const;

signals:
    void Changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int foreground_ = 15;
    int background_ = 9;
};
