// What the front panel shows, as plain data: the frames taken in, the
// waterfall's rows, the meters and the texts of the labels. The window only
// draws it, so all of this is tested without one.
#pragma once

#include "panel/PanelFrame.h"

#include <cstdint>
#include <deque>
#include <string>

namespace kt9 {

class PanelModel {
public:
    // The waterfall keeps `rows` rows; received pictures go to `saveDir`
    // (empty: only to the program).
    PanelModel(int rows, std::string saveDir);

    void Take(const PanelFrame& frame);

    // Newest first.
    const std::deque<PanelRow>& Rows() const { return rows_; }
    // Frames taken so far: how far the waterfall has moved on.
    std::uint64_t FramesTaken() const { return framesTaken_; }
    const PanelState& State() const { return frame_.state; }
    // The meters in dB of full scale: what came with the last frame, and the
    // input's peak held a while and falling back slowly.
    float InputPeakDb() const;
    float InputRmsDb() const;
    float InputHoldDb() const { return inputHoldDb_; }
    float OutputPeakDb() const;
    std::uint64_t Clips() const { return frame_.clips; }

    // The labels, in UTF-8.
    std::string ActivityText() const;
    std::string PttText() const;
    std::string ProgramText() const;
    std::string TuningText() const;
    std::string SnrText() const;
    std::string ClipText() const;
    std::string LastPictureText() const;
    std::string SaveText() const;

private:
    std::size_t maxRows_;
    std::string saveDir_;
    std::deque<PanelRow> rows_;
    PanelFrame frame_;
    std::uint64_t framesTaken_ = 0;
    float inputHoldDb_ = kPanelFloorDb;
    int holdFrames_ = 0;
};

// Full scale 1 to dB, never below kPanelFloorDb.
float LevelDb(float level);

}  // namespace kt9
