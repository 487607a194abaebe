// A horizontal level bar in dB of full scale, the clipping point at its
// right end marked red.
#pragma once

#include <QWidget>

namespace kt9 {

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr float LowDb = -60;
    static constexpr float ClipDb = 0;

    explicit LevelMeter(QWidget* parent = nullptr);
    // `holdDb` draws a line at a held peak; below LowDb, none.
    void SetLevels(float peakDb, float rmsDb, float holdDb);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    float peakDb_ = LowDb;
    float rmsDb_ = LowDb;
    float holdDb_ = LowDb;
};

}  // namespace kt9
