// The waterfall of the band, newest row on top, with the sync, black and
// white tones marked.
#pragma once

#include "panel/PanelModel.h"

#include <QImage>
#include <QWidget>

namespace kt9 {

class WaterfallView : public QWidget {
    Q_OBJECT
public:
    static constexpr int Rows = 150;

    explicit WaterfallView(const PanelModel& model, QWidget* parent = nullptr);
    // The model may have new rows: the picture moves down by as many.
    void Refresh();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int ScaleHeight() const;

    const PanelModel& model_;
    QImage image_;
    std::uint64_t framesShown_ = 0;
};

}  // namespace kt9
