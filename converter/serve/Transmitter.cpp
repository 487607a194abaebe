#include "serve/Transmitter.h"

#include <algorithm>

namespace kt9 {

namespace {

// Longer than any line the program builds (1024 bytes): a runaway stream
// without line ends must not grow without bound.
constexpr std::size_t MaxIncoming = 2048;

}  // namespace

Transmitter::Transmitter(double sampleRate) : sampleRate_(sampleRate) {}

void Transmitter::Start(const AirMode& mode, std::string fskId)
{
    mode_ = &mode;
    fskId_ = std::move(fskId);
    pictureEnd_.reset();
    finishedSent_ = false;
    encoder_.emplace(mode, sampleRate_);
    audio_.clear();
    audioPos_ = 0;
    encoder_->Vis(audio_);
    incoming_.clear();
    waiting_.clear();
    requestsOutstanding_ = 0;
    linesAired_ = 0;
    linesRepeated_ = 0;
    pulled_ = 0;
    aired_.clear();
}

void Transmitter::Stop()
{
    encoder_.reset();
    audio_.clear();
    audioPos_ = 0;
    incoming_.clear();
    waiting_.clear();
}

void Transmitter::LineByte(std::uint8_t byte)
{
    if (!Active())
        return;
    if ((byte & 1) == 0) {
        if (incoming_.size() < MaxIncoming)
            incoming_.push_back(byte);
        return;
    }
    if (incoming_.empty())
        return;
    // A line longer than the layout (Wide340RGB carries two spare bytes)
    // airs its first samples; a short one is completed with black.
    ProtocolLine line(static_cast<std::size_t>(ProtocolLineBytes(*mode_)), 0);
    std::copy_n(incoming_.begin(), std::min(line.size(), incoming_.size()), line.begin());
    incoming_.clear();
    if (requestsOutstanding_ > 0)
        --requestsOutstanding_;
    if (linesAired_ + static_cast<int>(waiting_.size()) < PictureLines)
        waiting_.push_back(std::move(line));
}

void Transmitter::StartNextLine(std::string& toProgram)
{
    ProtocolLine line;
    if (!waiting_.empty()) {
        line = std::move(waiting_.front());
        waiting_.pop_front();
    } else {
        // Late: the previous line goes on air again (black before the first).
        line = aired_.empty() ? ProtocolLine(static_cast<std::size_t>(ProtocolLineBytes(*mode_)), 0) : aired_.back();
        ++linesRepeated_;
    }
    audio_.erase(audio_.begin(), audio_.begin() + static_cast<std::ptrdiff_t>(audioPos_));
    audioPos_ = 0;
    encoder_->Line(line, audio_);
    aired_.push_back(std::move(line));
    ++linesAired_;
    if (linesAired_ == PictureLines) {
        pictureEnd_ = pulled_ + audio_.size();
        if (!fskId_.empty())
            encoder_->FskId(fskId_, audio_);
    }

    const int stillNeeded = PictureLines - linesAired_;
    while (static_cast<int>(waiting_.size()) + requestsOutstanding_ < std::min(2, stillNeeded)) {
        toProgram.push_back(static_cast<char>(LineRequest));
        ++requestsOutstanding_;
    }
}

std::size_t Transmitter::Pull(std::size_t count, std::vector<float>& out, std::string& toProgram)
{
    std::size_t given = 0;
    while (Active() && given < count) {
        if (audioPos_ == audio_.size()) {
            if (linesAired_ == PictureLines)
                break;
            StartNextLine(toProgram);
            continue;
        }
        const std::size_t n = std::min(count - given, audio_.size() - audioPos_);
        out.insert(out.end(), audio_.begin() + static_cast<std::ptrdiff_t>(audioPos_),
            audio_.begin() + static_cast<std::ptrdiff_t>(audioPos_ + n));
        audioPos_ += n;
        given += n;
        pulled_ += n;
    }
    return given;
}

bool Transmitter::Played(std::uint64_t played, std::string& toProgram, std::uint64_t after)
{
    if (!Active() || !pictureEnd_)
        return false;
    if (!finishedSent_ && played >= *pictureEnd_) {
        toProgram.push_back(static_cast<char>(Finished));
        finishedSent_ = true;
    }
    if (!finishedSent_ || audioPos_ < audio_.size() || played < pulled_ + after)
        return false;
    Stop();
    return true;
}

}  // namespace kt9
