#include "panel/PanelModel.h"

#include "modem/AirModes.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

// The held peak stays this many frames, then falls this much a frame.
constexpr int HoldFrames = 30;
constexpr float HoldFallDb = 1.0f;
constexpr const char* Dash = "\u2013";

std::string Signed(double value)
{
    const long rounded = std::lround(value);
    return (rounded > 0 ? "+" : "") + std::to_string(rounded);
}

std::string Lines(const PanelState& s)
{
    return "Zeile " + std::to_string(s.line) + " von " + std::to_string(kLinesPerPicture);
}

}  // namespace

float LevelDb(float level) { return level > 0 ? std::max(kPanelFloorDb, 20 * std::log10(level)) : kPanelFloorDb; }

PanelModel::PanelModel(int rows, std::string saveDir)
    : maxRows_(static_cast<std::size_t>(std::max(rows, 1))), saveDir_(std::move(saveDir))
{}

void PanelModel::Take(const PanelFrame& frame)
{
    frame_ = frame;
    ++framesTaken_;
    rows_.push_front(frame.bandDb);
    if (rows_.size() > maxRows_)
        rows_.pop_back();
    const float peak = InputPeakDb();
    if (peak >= inputHoldDb_) {
        inputHoldDb_ = peak;
        holdFrames_ = HoldFrames;
    } else if (holdFrames_ > 0) {
        --holdFrames_;
    } else {
        inputHoldDb_ = std::max(peak, inputHoldDb_ - HoldFallDb);
    }
}

float PanelModel::InputPeakDb() const { return LevelDb(frame_.inputPeak); }

float PanelModel::InputRmsDb() const { return LevelDb(frame_.inputRms); }

float PanelModel::OutputPeakDb() const { return LevelDb(frame_.outputPeak); }

std::string PanelModel::ActivityText() const
{
    const PanelState& s = State();
    switch (s.activity) {
    case BoxActivity::Idle:
        return std::string("Bereit (") + s.mode + ")";
    case BoxActivity::Waiting:
        return std::string("Warte auf ein Bild (") + s.mode + ")";
    case BoxActivity::Receiving:
        return std::string("Empfang ") + s.mode + ", " + Lines(s);
    case BoxActivity::Transmitting:
        return std::string("Sendung ") + s.mode + ", " + Lines(s);
    }
    return {};
}

std::string PanelModel::PttText() const { return State().pttOn ? "PTT an" : "PTT aus"; }

std::string PanelModel::ProgramText() const
{
    return State().programConnected ? "Programm verbunden" : "Kein Programm verbunden";
}

std::string PanelModel::TuningText() const
{
    const std::optional<double>& hz = State().mistuningHz;
    return "Ablage " + (hz ? Signed(*hz) + " Hz" : std::string(Dash));
}

std::string PanelModel::SnrText() const
{
    const std::optional<double>& db = State().snrDb;
    return "Rauschabstand " + (db ? std::to_string(std::lround(*db)) + " dB" : std::string(Dash));
}

std::string PanelModel::ClipText() const { return "\u00dcbersteuert: " + std::to_string(Clips()); }

std::string PanelModel::LastPictureText() const
{
    const PanelState& s = State();
    if (!s.lastPictureMode)
        return std::string("Letztes Bild: ") + Dash;
    std::tm utc{};
    gmtime_r(&s.lastPictureTime, &utc);
    char time[32];
    std::strftime(time, sizeof time, "%d.%m.%Y %H:%M:%S UTC", &utc);
    return std::string("Letztes Bild: ") + s.lastPictureMode + ", " + time;
}

std::string PanelModel::SaveText() const
{
    return saveDir_.empty() ? std::string("Bilder nur an das Programm") : "Bilder nach " + saveDir_;
}

}  // namespace kt9
