#include "serve/Box.h"

#include "modem/TestPicture.h"
#include "serve/SettingsCallSign.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace kt9 {

namespace {

namespace Cmd {
constexpr std::uint8_t RxStart = 0x01;
constexpr std::uint8_t RxStop = 0x02;
constexpr std::uint8_t TxEnd = 0x04;
constexpr std::uint8_t FilterOff = 0x05;
constexpr std::uint8_t FilterOn = 0x06;
constexpr std::uint8_t Init = 0x0B;
constexpr std::uint8_t Shutdown2 = 0x0C;
constexpr std::uint8_t TxStart = 0x0D;
constexpr std::uint8_t Shutdown1 = 0x0F;
}  // namespace Cmd

// The program sends two lines before the first request: room for both.
constexpr std::size_t MaxLinesAfterId = 4096;

// A call sign from a file as it can be shown on one log line.
std::string Printable(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return out;
}

const AirMode& MartinOne() { return *FindAirMode("m1"); }

std::size_t Samples(double seconds, double rate) { return static_cast<std::size_t>(std::lround(seconds * rate)); }

// Up to `count` of the `left` samples of silence.
std::size_t PullSilence(std::size_t& left, std::size_t count, std::vector<float>& out)
{
    const std::size_t n = std::min(left, count);
    out.insert(out.end(), n, 0.0f);
    left -= n;
    return n;
}

std::string Hex(std::uint8_t byte)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

}  // namespace

Box::Box(BoxConfig config, Log verbose, Log warning)
    : config_(std::move(config)),
      verbose_(std::move(verbose)),
      warning_(std::move(warning)),
      mode_(&MartinOne()),
      transmitter_(config_.txRate)
{
    if (config_.rxRate > 0.0) {
        decoder_.emplace(config_.rxRate);
        decoder_->SetCurrentMode(*mode_);
        decoder_->SetFilter(filterOn_);
        pictureNames_.emplace(config_.rxRate);
        if (config_.snrDb)
            noise_.emplace(*config_.snrDb, config_.rxRate);
    }
    if (!config_.saveDir.empty())
        saver_.emplace(config_.saveDir);
}

void Box::Report(const std::string& text) const
{
    if (verbose_)
        verbose_(text);
}

void Box::FromProgram(std::string_view bytes, double now)
{
    ExpireReceiveSession(now);
    for (const char c : bytes)
        Handle(parser_.Feed(static_cast<std::uint8_t>(c)), now);
}

void Box::Handle(const LinkItem& item, double now)
{
    switch (item.kind) {
    case LinkItem::Kind::Nothing:
        return;
    case LinkItem::Kind::Data:
        if (!txStartAfterId_)
            transmitter_.LineByte(item.value);
        else if (linesAfterId_.size() < MaxLinesAfterId)
            linesAfterId_.push_back(item.value);
        return;
    case LinkItem::Kind::Record:
        if (item.record)
            SelectMode(*FindAirMode(item.record->mode));
        else
            Report("mode record not recognised; the mode stays " + std::string(mode_->name));
        return;
    case LinkItem::Kind::Command:
        Command(item.value, now);
        return;
    }
}

void Box::Command(std::uint8_t command, double now)
{
    switch (command) {
    case Cmd::RxStart:
        if (initialising_)
            return;
        if (transmitter_.PictureFinished())
            rxStartAfterId_ = now;
        else
            ReceiveStart(now);
        return;
    case Cmd::RxStop:
        initialising_ = false;
        rxStartAfterId_.reset();
        gate_.Close();
        gateClosedAt_ = now;
        return;
    case Cmd::TxStart:
        // Only the first FF 0D starts; the one of FF 0D 01 finds it running.
        if (!transmitter_.Active() && !refused_)
            StartTransmission();
        else if (transmitter_.PictureFinished())
            txStartAfterId_ = true;
        return;
    case Cmd::TxEnd:
        refused_ = false;
        // The FF 04 the program sends when it has its 0xFF leaves the ID on air.
        if (txStartAfterId_) {
            txStartAfterId_ = false;
            linesAfterId_.clear();
        } else if (transmitter_.Active() && !transmitter_.PictureFinished()) {
            transmitter_.Stop();
            EndTransmission(false);
        }
        return;
    case Cmd::FilterOff:
    case Cmd::FilterOn:
        filterOn_ = command == Cmd::FilterOn;
        if (decoder_)
            decoder_->SetFilter(filterOn_);
        return;
    case Cmd::Init:
        GoIdle();
        SelectMode(MartinOne());
        filterOn_ = true;
        if (decoder_)
            decoder_->SetFilter(true);
        initialising_ = true;
        Report("reset");
        return;
    case Cmd::Shutdown1:
    case Cmd::Shutdown2:
        if (command == Cmd::Shutdown1)
            Report("program shut the box down");
        GoIdle();
        return;
    default:
        Report("unknown command FF " + Hex(command) + " ignored");
        return;
    }
}

void Box::SelectMode(const AirMode& mode)
{
    if (&mode == mode_)
        return;
    mode_ = &mode;
    if (decoder_)
        decoder_->SetCurrentMode(mode);
    Report(std::string("mode ") + mode.name);
}

void Box::GoIdle()
{
    rxStartAfterId_.reset();
    txStartAfterId_ = false;
    linesAfterId_.clear();
    if (transmitter_.Active()) {
        transmitter_.Stop();
        EndTransmission(false);
    }
    refused_ = false;
    gate_.Close();
    receiveSession_ = false;
    gateClosedAt_.reset();
    contentAt_.reset();
    SilenceOwnAir();
}

void Box::SilenceOwnAir()
{
    // The box's own content plays for a reception only; when it stops, the
    // demodulator forgets it, so that the next reception starts clean
    // instead of inside a leftover picture. Live air is never cut.
    if (!HasOwnContent() || !decoder_)
        return;
    contentPlaying_ = false;
    decoder_->Reset();
    watch_.Forget();
    pictureNames_->Reset();
    NamePictures();
    gate_.Reset();
    handover_.Reset();
}

void Box::ProgramGone()
{
    GoIdle();
    initialising_ = false;
    parser_.Reset();
    output_.clear();
}

void Box::ReceiveStart(double now)
{
    ExpireReceiveSession(now);
    gate_.Open();
    gateClosedAt_.reset();
    if (receiveSession_)
        return;
    receiveSession_ = true;
    if (HasOwnContent()) {
        SilenceOwnAir();
        gate_.Open();
        contentAt_ = rxPosition_ + static_cast<std::uint64_t>(ContentDelaySeconds * config_.rxRate);
    }
}

void Box::ExpireReceiveSession(double now)
{
    if (receiveSession_ && !gate_.IsOpen() && gateClosedAt_ && now - *gateClosedAt_ >= ReceiveHoldSeconds) {
        receiveSession_ = false;
        contentAt_.reset();
    }
}

void Box::StartContent()
{
    content_.clear();
    if (config_.rxFile) {
        content_ = config_.rxFile->samples;
        Report("the recording plays from its start");
    } else if (echoMode_) {
        Encoder encoder(*echoMode_, config_.rxRate);
        encoder.Vis(content_);
        for (const ProtocolLine& line : echoLines_)
            encoder.Line(line, content_);
        if (!echoFskId_.empty())
            encoder.FskId(echoFskId_, content_);
        Report(std::string("echoing the last transmission in ") + echoMode_->name);
        echoMode_ = nullptr;
        echoLines_.clear();
        echoFskId_.clear();
    } else {
        content_ = EncodePicture(TestPicture(), *mode_, config_.rxRate);
        Report(std::string("demo picture in ") + mode_->name);
    }
    contentPos_ = 0;
    contentPlaying_ = true;
}

void Box::ProduceReceive(std::size_t count, double now)
{
    if (!decoder_)
        return;
    ExpireReceiveSession(now);
    // Long after the last content, silence teaches the demodulator nothing.
    if (!contentPlaying_ && !contentAt_ &&
        rxPosition_ - contentEnd_ > static_cast<std::uint64_t>(IdleAirSeconds * config_.rxRate))
        return;
    std::vector<float> air;
    air.reserve(count);
    while (air.size() < count) {
        const std::size_t room = count - air.size();
        const std::uint64_t position = rxPosition_ + air.size();
        if (contentPlaying_) {
            const std::size_t n = std::min(room, content_.size() - contentPos_);
            air.insert(air.end(), content_.begin() + static_cast<std::ptrdiff_t>(contentPos_),
                content_.begin() + static_cast<std::ptrdiff_t>(contentPos_ + n));
            contentPos_ += n;
            if (contentPos_ == content_.size()) {
                contentPlaying_ = false;
                contentEnd_ = position + n;
                Report("own reception played to its end");
                if (config_.demo && receiveSession_)
                    contentAt_ = position + n + static_cast<std::uint64_t>(DemoRepeatSeconds * config_.rxRate);
                else
                    contentAt_.reset();
            }
            continue;
        }
        if (contentAt_ && position >= *contentAt_) {
            if (receiveSession_ && gate_.IsOpen()) {
                contentAt_.reset();
                StartContent();
                continue;
            }
            if (!receiveSession_)
                contentAt_.reset();
            // Between FF 02 and FF 01: the content waits for the gate.
        }
        std::size_t silence = room;
        if (contentAt_ && *contentAt_ > position)
            silence = static_cast<std::size_t>(std::min<std::uint64_t>(room, *contentAt_ - position));
        air.insert(air.end(), silence, 0.0f);
    }
    Receive(air.data(), air.size());
}

void Box::Receive(float* samples, std::size_t count)
{
    if (!decoder_)
        return;
    rxPosition_ += count;
    MakeFiniteAudio(samples, count);
    if (noise_)
        noise_->Add(samples, count);
    if (config_.heard)
        config_.heard(samples, count);
    decoder_->Push(samples, count);
    pictureNames_->Push(samples, count);
    DeliverEvents();
}

void Box::EndOfAir()
{
    if (!decoder_)
        return;
    decoder_->Finish();
    pictureNames_->Finish();
    DeliverEvents();
}

void Box::DeliverEvents()
{
    std::string muted;
    std::vector<DecoderEvent> forProgram;
    while (const std::optional<DecoderEvent> event = decoder_->Poll()) {
        ReportEvent(*event);
        forProgram.clear();
        handover_.Handle(*event, *mode_, forProgram);
        for (const DecoderEvent& shown : forProgram) {
            // Half duplex: while the box transmits, a received 0xFF would read
            // to the program as the end of its transmission.
            std::string& out = transmitter_.Active() ? muted : output_;
            const std::size_t before = out.size();
            gate_.Handle(shown, out);
            if (out.size() > before && &out == &output_)
                ++linesSent_;
            watch_.Handle(shown, std::time(nullptr));
        }
        pictureNames_->Handle(*event);
        if (saver_)
            saver_->Handle(*event);
    }
    NamePictures();
}

void Box::NamePictures()
{
    // A picture is saved once the FSK ID after it has been heard, or no ID can
    // still come.
    while (const std::optional<std::string> callSign = pictureNames_->Poll()) {
        if (!callSign->empty())
            Report("FSK ID: the picture is from " + *callSign);
        if (!saver_)
            continue;
        std::string error;
        if (const auto path = saver_->SaveNext(*callSign, &error))
            Report("saved " + *path);
        else if (!error.empty())
            warning_("cannot save the picture: " + error);
    }
}

void Box::ReportEvent(const DecoderEvent& event) const
{
    switch (event.kind) {
    case DecoderEvent::PictureStart:
        Report(std::string("picture start in ") + event.mode->name + (event.viaVis ? " (VIS)" : " (sync)"));
        if (!event.mode->programMode)
            Report(std::string(event.mode->name) + " picture, delivered as " + mode_->name + " lines");
        return;
    case DecoderEvent::PictureEnd:
        Report("picture end");
        return;
    case DecoderEvent::UnknownVis:
        Report("VIS code " + std::to_string(event.lineIndex) + " announces a mode the box does not know; ignored");
        return;
    case DecoderEvent::Line:
        return;
    }
}

std::size_t Box::PullTransmit(std::size_t count, std::vector<float>& out)
{
    if (!transmitter_.Active())
        return 0;
    std::size_t n = PullSilence(leadLeft_, count, out);
    const std::size_t before = out.size();
    n += transmitter_.Pull(count - n, out, output_);
    if (config_.sent)
        config_.sent(out.data() + before, out.size() - before);
    if (!config_.txWavPrefix.empty())
        txRecording_.insert(txRecording_.end(), out.begin() + static_cast<std::ptrdiff_t>(before), out.end());
    if (transmitter_.AllPulled())
        n += PullSilence(tailLeft_, count - n, out);
    return n;
}

void Box::TransmitPlayed(std::uint64_t played)
{
    // The transmitter counts its own audio: the lead's silence comes before it,
    // and the transmission ends only once the tail's silence has played too.
    const std::uint64_t lead = Samples(config_.txLeadSeconds, config_.txRate);
    if (played < lead || !transmitter_.Played(played - lead, output_, Samples(config_.txTailSeconds, config_.txRate)))
        return;
    EndTransmission(true);
    ResumeAfterId();
}

void Box::StartTransmission()
{
    const std::string fskId = TransmitCallSign();
    transmitter_.Start(*mode_, fskId);
    ++transmissions_;
    txRecording_.clear();
    leadLeft_ = Samples(config_.txLeadSeconds, config_.txRate);
    tailLeft_ = Samples(config_.txTailSeconds, config_.txRate);
    Report("transmission started in " + std::string(mode_->name) + (fskId.empty() ? "" : ", FSK ID " + fskId));
}

std::string Box::TransmitCallSign() const
{
    if (config_.fskIdFrom.empty())
        return config_.fskId;
    // Read for every transmission: a call sign changed in the program goes out
    // with its next picture.
    std::string error;
    const std::optional<std::string> callSign = ReadSettingsCallSign(config_.fskIdFrom, &error);
    if (!callSign)
        warning_(error + "; this picture goes out without an FSK ID");
    else if (callSign->empty())
        warning_(config_.fskIdFrom + " holds no call sign; this picture goes out without an FSK ID");
    else if (!IsFskIdCallSign(*callSign))
        warning_("the call sign \"" + Printable(*callSign) + "\" in " + config_.fskIdFrom +
                 " cannot be an FSK ID (1 to 12 of A-Z, 0-9 and /); this picture goes out without one");
    else
        return *callSign;
    return {};
}

void Box::ResumeAfterId()
{
    if (const std::optional<double> at = rxStartAfterId_) {
        rxStartAfterId_.reset();
        ReceiveStart(*at);
    }
    if (txStartAfterId_) {
        txStartAfterId_ = false;
        StartTransmission();
        for (const std::uint8_t byte : linesAfterId_)
            transmitter_.LineByte(byte);
        linesAfterId_.clear();
    }
}

void Box::RefuseTransmission()
{
    if (!transmitter_.Active())
        return;
    transmitter_.Stop();
    output_.push_back(static_cast<char>(Transmitter::Finished));
    refused_ = true;
    txRecording_.clear();
}

void Box::EndTransmission(bool complete)
{
    Report(std::string(complete ? "transmission complete: " : "transmission stopped after ") +
           std::to_string(transmitter_.LinesAired()) + " lines" +
           (transmitter_.LinesRepeated() ? ", " + std::to_string(transmitter_.LinesRepeated()) + " aired again (late)"
                                         : std::string()));
    WriteTransmission();
    // The demo echoes what went on air, also of a transmission cut short.
    if (config_.demo && config_.rxRate > 0.0 && !transmitter_.AiredLines().empty()) {
        echoLines_ = transmitter_.AiredLines();
        echoMode_ = transmitter_.Mode();
        echoFskId_ = complete ? transmitter_.FskId() : std::string();
    }
}

void Box::WriteTransmission()
{
    if (config_.txWavPrefix.empty() || txRecording_.empty())
        return;
    std::string path;
    std::error_code taken;
    do {
        std::string number = std::to_string(++txFileNumber_);
        number.insert(0, number.size() < 4 ? 4 - number.size() : 0, '0');
        path = config_.txWavPrefix + "-" + number + ".wav";
    } while (std::filesystem::exists(path, taken));
    // A name the folder cannot hold fails below with its reason.
    std::string error;
    if (WriteWav16(path, txRecording_, transmitter_.SampleRate(), &error))
        Report("transmission written to " + path);
    else
        warning_("cannot write the transmission: " + error);
    txRecording_.clear();
}

std::optional<double> Box::ContentProgress() const
{
    if (!contentPlaying_ || content_.empty())
        return std::nullopt;
    return static_cast<double>(contentPos_) / static_cast<double>(content_.size());
}

std::string Box::TakeOutput()
{
    std::string out;
    out.swap(output_);
    return out;
}

}  // namespace kt9
