#include "panel/LevelMeter.h"

#include <QPainter>

#include <algorithm>

namespace kt9 {

namespace {

// Above this the level is close to clipping: the bar turns yellow.
constexpr float WarnDb = -6;
constexpr int ClipMarkWidth = 3;

}  // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(200, 14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LevelMeter::SetLevels(float peakDb, float rmsDb, float holdDb)
{
    if (peakDb == peakDb_ && rmsDb == rmsDb_ && holdDb == holdDb_)
        return;
    peakDb_ = peakDb;
    rmsDb_ = rmsDb;
    holdDb_ = holdDb;
    update();
}

void LevelMeter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect area = rect().adjusted(0, 0, -ClipMarkWidth, 0);
    auto x = [&](float db) {
        const float share = (std::clamp(db, LowDb, ClipDb) - LowDb) / (ClipDb - LowDb);
        return area.left() + static_cast<int>(share * static_cast<float>(area.width()));
    };
    p.fillRect(rect(), QColor(24, 24, 24));
    const int warn = x(WarnDb);
    const int peak = x(peakDb_);
    p.fillRect(QRect(area.left(), area.top(), std::min(peak, warn) - area.left(), area.height()), QColor(40, 170, 60));
    if (peak > warn)
        p.fillRect(QRect(warn, area.top(), peak - warn, area.height()), QColor(220, 200, 40));
    // The mean level as a darker core inside the peak bar.
    p.fillRect(QRect(area.left(), area.top() + area.height() / 3, x(rmsDb_) - area.left(), area.height() / 3),
        QColor(20, 90, 30));
    if (holdDb_ > LowDb)
        p.fillRect(QRect(x(holdDb_) - 1, area.top(), 2, area.height()), Qt::white);
    // Ticks every 10 dB and the clipping point.
    p.setPen(QColor(120, 120, 120));
    for (float db = LowDb + 10; db < ClipDb; db += 10)
        p.drawLine(x(db), area.bottom() - 3, x(db), area.bottom());
    p.fillRect(QRect(area.right() + 1, 0, ClipMarkWidth, height()), QColor(220, 30, 30));
}

}  // namespace kt9
