// The converter's front panel: level meters, the waterfall and the box's
// state, taken from the feed on the panel's own thread. Closing it only
// hides it; when the converter ends, the window goes with it.
#pragma once

#include "panel/PanelFeed.h"
#include "panel/PanelModel.h"

#include <QTimer>
#include <QWidget>

class QLabel;

namespace kt9 {

class LevelMeter;
class WaterfallView;

class PanelWindow : public QWidget {
    Q_OBJECT
public:
    PanelWindow(PanelFeed& feed, const std::string& saveDir);

    const PanelModel& Model() const { return model_; }
    // Takes what the feed has; at its end, the window closes and the
    // application quits.
    void Poll();

private:
    void Show();
    void ShowReadings();

    PanelFeed& feed_;
    PanelModel model_;
    QTimer timer_;
    int framesSinceReadings_ = 0;
    LevelMeter* input_;
    LevelMeter* output_;
    WaterfallView* waterfall_;
    QLabel* activity_;
    QLabel* ptt_;
    QLabel* program_;
    QLabel* inputDb_;
    QLabel* outputDb_;
    QLabel* clips_;
    QLabel* tuning_;
    QLabel* snr_;
    QLabel* lastPicture_;
    QLabel* save_;
};

}  // namespace kt9
