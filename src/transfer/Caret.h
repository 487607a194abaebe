// A text caret with the semantics of the system caret: created hidden; hides
// nest, each Show undoes one Hide; it blinks while it exists. It does not
// draw itself: the owner is asked to repaint the rectangle it covers and
// draws it, inverted, where Shown() says so.
#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>

class Caret : public QObject {
    Q_OBJECT
public:
    // `repaint` is called with every rectangle whose look changes.
    explicit Caret(std::function<void(const QRect&)> repaint);

    void Create(QSize size);
    void SetPos(QPoint position);
    void Show();
    void Hide();
    void Destroy();

    bool Exists() const { return exists_; }
    bool Visible() const { return exists_ && hides_ == 0; }
    // Visible and in the lit half of its blink.
    bool Shown() const { return Visible() && blinkOn_; }
    QRect Rect() const { return QRect(pos_, size_); }

private:
    std::function<void(const QRect&)> repaint_;
    QTimer blink_;
    QPoint pos_;
    QSize size_;
    int hides_ = 1;
    bool exists_ = false;
    bool blinkOn_ = true;
};
