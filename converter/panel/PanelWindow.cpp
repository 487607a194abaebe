#include "panel/PanelWindow.h"

#include "panel/LevelMeter.h"
#include "panel/WaterfallView.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace kt9 {

namespace {

// At the frame rate; a frame waits at most one period.
constexpr int PollMs = static_cast<int>(1000 / PanelFeed::DefaultFramesPerSecond);
// The figures beside the meters change a few times a second, to be read.
constexpr int FramesPerReading = 4;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QString Db(float db)
{
    return db <= kPanelFloorDb ? QStringLiteral("\u2013 dB") : QStringLiteral("%1 dB").arg(std::lround(db));
}

}  // namespace

PanelWindow::PanelWindow(PanelFeed& feed, const std::string& saveDir)
    : feed_(feed),
      model_(WaterfallView::Rows, saveDir),
      input_(new LevelMeter),
      output_(new LevelMeter),
      waterfall_(new WaterfallView(model_)),
      activity_(new QLabel),
      ptt_(new QLabel),
      program_(new QLabel),
      inputDb_(new QLabel),
      outputDb_(new QLabel),
      clips_(new QLabel),
      tuning_(new QLabel),
      snr_(new QLabel),
      lastPicture_(new QLabel),
      save_(new QLabel)
{
    setWindowTitle(QStringLiteral("KT9"));
    QFont bold = activity_->font();
    bold.setBold(true);
    activity_->setFont(bold);
    tuning_->setFont(bold);
    // Readings that change every frame keep their width, so the layout
    // stays as it is.
    const int dbWidth = fontMetrics().horizontalAdvance(QStringLiteral("-100 dB"));
    inputDb_->setFixedWidth(dbWidth);
    outputDb_->setFixedWidth(dbWidth);

    auto* meters = new QGridLayout;
    meters->addWidget(new QLabel(QStringLiteral("Eingang")), 0, 0);
    meters->addWidget(input_, 0, 1);
    meters->addWidget(inputDb_, 0, 2);
    meters->addWidget(clips_, 0, 3);
    meters->addWidget(new QLabel(QStringLiteral("Ausgang")), 1, 0);
    meters->addWidget(output_, 1, 1);
    meters->addWidget(outputDb_, 1, 2);
    meters->addWidget(ptt_, 1, 3);

    auto* readings = new QHBoxLayout;
    readings->addWidget(tuning_);
    readings->addStretch();
    readings->addWidget(snr_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(activity_);
    layout->addWidget(program_);
    layout->addLayout(meters);
    layout->addWidget(waterfall_, 0, Qt::AlignHCenter);
    layout->addLayout(readings);
    layout->addWidget(lastPicture_);
    layout->addWidget(save_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Show();
    connect(&timer_, &QTimer::timeout, this, &PanelWindow::Poll);
    timer_.start(PollMs);
}

void PanelWindow::Poll()
{
    bool taken = false;
    while (const std::optional<PanelFrame> frame = feed_.Next()) {
        model_.Take(*frame);
        taken = true;
    }
    if (taken)
        Show();
    if (feed_.Finished()) {
        timer_.stop();
        close();
        QCoreApplication::quit();
    }
}

void PanelWindow::Show()
{
    const PanelModel& m = model_;
    input_->SetLevels(m.InputPeakDb(), m.InputRmsDb(), m.InputHoldDb());
    output_->SetLevels(m.OutputPeakDb(), m.OutputPeakDb(), LevelMeter::LowDb);
    if (framesSinceReadings_ == 0)
        ShowReadings();
    framesSinceReadings_ = (framesSinceReadings_ + 1) % FramesPerReading;
    clips_->setText(Text(m.ClipText()));
    ptt_->setText(Text(m.PttText()));
    activity_->setText(Text(m.ActivityText()));
    program_->setText(Text(m.ProgramText()));
    tuning_->setText(Text(m.TuningText()));
    snr_->setText(Text(m.SnrText()));
    lastPicture_->setText(Text(m.LastPictureText()));
    save_->setText(Text(m.SaveText()));
    waterfall_->Refresh();
}

void PanelWindow::ShowReadings()
{
    inputDb_->setText(Db(model_.InputHoldDb()));
    outputDb_->setText(Db(model_.OutputPeakDb()));
}

}  // namespace kt9
