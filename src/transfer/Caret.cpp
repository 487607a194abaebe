#include "transfer/Caret.h"

namespace {
constexpr int BlinkMs = 530;
}

Caret::Caret(std::function<void(const QRect&)> repaint) : repaint_(std::move(repaint))
{
    blink_.setInterval(BlinkMs);
    connect(&blink_, &QTimer::timeout, this, [this] {
        blinkOn_ = !blinkOn_;
        if (Visible())
            repaint_(Rect());
    });
}

void Caret::Create(QSize size)
{
    if (exists_)
        repaint_(Rect());
    exists_ = true;
    size_ = size;
    hides_ = 1;
    blinkOn_ = true;
    blink_.start();
}

void Caret::SetPos(QPoint position)
{
    repaint_(Rect());
    pos_ = position;
    blinkOn_ = true;
    repaint_(Rect());
}

void Caret::Show()
{
    if (exists_ && hides_ > 0) {
        --hides_;
        repaint_(Rect());
    }
}

void Caret::Hide()
{
    if (exists_) {
        ++hides_;
        repaint_(Rect());
    }
}

void Caret::Destroy()
{
    if (!exists_)
        return;
    repaint_(Rect());
    exists_ = false;
    hides_ = 1;
    blink_.stop();
}
