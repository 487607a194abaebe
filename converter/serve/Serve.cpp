#include "serve/Serve.h"

#include "modem/AudioStream.h"
#include "panel/PanelApp.h"
#include "serve/Box.h"
#include "serve/BoxPanel.h"
#include "serve/Link.h"
#include "serve/ProgramSession.h"
#include "serve/PttSwitch.h"
#include "serve/ServeOptions.h"
#include "serve/SoundCard.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace kt9 {

namespace {

constexpr double DemoSampleRate = 11025.0;
constexpr double FileSampleRate = 48000.0;
// Audio queued ahead on the card while transmitting.
constexpr double CardLeadSeconds = 0.25;
// At most this much air is produced in one turn of the loop, so that the
// serial line is served in between even when the machine cannot keep up
// with a high --speed.
constexpr double MaxAirPerTurnSeconds = 2.0;
// After standard input ends, the program gets this long to take the last lines.
constexpr double DrainSeconds = 10.0;
// A program reads what the line holds (a few kilobytes) well within this.
constexpr double LineEmptySeconds = 1.0;

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

void InstallSignalHandlers()
{
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
    // A rig control daemon that goes away is a failed keying, not our end.
    std::signal(SIGPIPE, SIG_IGN);
}

double WallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// One status line on a terminal; log lines go above it.
class Console {
public:
    explicit Console(bool verbose) : verbose_(verbose), terminal_(isatty(STDERR_FILENO) == 1) {}
    void Line(const std::string& text)
    {
        ClearStatus();
        std::fprintf(stderr, "kt9modem: %s\n", text.c_str());
        std::fflush(stderr);
    }
    void Verbose(const std::string& text)
    {
        if (verbose_)
            Line(text);
    }
    void Status(const std::string& text)
    {
        if (!terminal_ || text == status_)
            return;
        status_ = text;
        std::fprintf(stderr, "\r\033[K%s", text.c_str());
        std::fflush(stderr);
    }
    void ClearStatus()
    {
        if (terminal_ && !status_.empty()) {
            std::fprintf(stderr, "\r\033[K");
            status_.clear();
        }
    }

private:
    bool verbose_;
    bool terminal_;
    std::string status_;
};

struct Pacer {
    double startWall = 0.0;
    double rate = 0.0;
    double speed = 1.0;
    std::uint64_t done = 0;

    std::size_t Due(double now) const
    {
        const auto target = static_cast<std::uint64_t>((now - startWall) * rate * speed);
        const auto cap = static_cast<std::uint64_t>(MaxAirPerTurnSeconds * rate);
        return target > done ? static_cast<std::size_t>(std::min(target - done, cap)) : 0;
    }
};

class Server {
public:
    Server(const ServeOptions& options, std::unique_ptr<Link> link, std::unique_ptr<SoundCard> card,
        std::unique_ptr<PttSwitch> ptt, std::optional<AudioStream> pipe, std::vector<float> pipeStart, BoxConfig config,
        Console& console, PanelFeed* panel)
        : options_(options),
          link_(std::move(link)),
          card_(std::move(card)),
          ptt_(std::move(ptt)),
          pipe_(std::move(pipe)),
          pipeAir_(std::move(pipeStart)),
          console_(console),
          panel_(panel),
          cardReceives_(card_ && !options.demo),
          box_(
              std::move(config), [this](const std::string& t) { console_.Verbose(t); },
              [this](const std::string& t) { console_.Line(t); }),
          session_(*link_, box_, [this](const std::string& t) { console_.Verbose(t); })
    {}

    int Run();

private:
    void ServeLink(double now);
    void ServeReceive(double now);
    void ReadPipe();
    void DrainOutput();
    void ServeTransmit(double now);
    void KeyTransmitter();
    void ReportTroubles(double now);
    void ShowStatus();

    const ServeOptions& options_;
    std::unique_ptr<Link> link_;
    std::unique_ptr<SoundCard> card_;
    std::unique_ptr<PttSwitch> ptt_;
    std::optional<AudioStream> pipe_;  // --rx-stdin
    std::vector<float> pipeAir_;       // samples read from it, not yet received
    bool pipeEnded_ = false;
    Console& console_;
    PanelFeed* panel_;
    bool cardReceives_;
    Box box_;
    ProgramSession session_;
    bool failed_ = false;
    Pacer rxPacer_;
    Pacer txPacer_;
    int transmission_ = 0;
    std::uint64_t cardPlayedBase_ = 0;
    bool cardBaseSet_ = false;
    bool cardTransmitting_ = false;
    std::vector<float> scratch_;
    double lastTroubleReport_ = 0.0;
    std::uint64_t reportedOverruns_ = 0;
    std::uint64_t reportedUnderruns_ = 0;
    std::size_t reportedDropped_ = 0;
};

void Server::ServeLink(double now)
{
    std::string error;
    if (!session_.Serve(now, &error)) {
        console_.Line(error);
        failed_ = true;
    }
}

void Server::ServeReceive(double now)
{
    if (card_) {
        // The card's capture is drained in any case, so it never overruns
        // idly; only what is there now, so a card that runs ahead of its
        // clock cannot hold the loop.
        scratch_.resize(card_->CaptureAvailable());
        const std::size_t n = card_->Capture(scratch_.data(), scratch_.size());
        if (cardReceives_ && n > 0)
            box_.Receive(scratch_.data(), n);
    }
    if (pipe_) {
        ReadPipe();
        return;
    }
    if (box_.Receives() && !cardReceives_) {
        const std::size_t due = rxPacer_.Due(now);
        if (due > 0) {
            box_.ProduceReceive(due, now);
            rxPacer_.done += due;
        }
    }
}

void Server::ReadPipe()
{
    // Like a card's capture: what is there now, at most a few seconds of air a turn.
    const auto most = static_cast<std::size_t>(MaxAirPerTurnSeconds * box_.RxRate());
    std::uint8_t buffer[1 << 15];
    while (!pipeEnded_ && pipeAir_.size() < most) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0) {
            if (n < 0)
                console_.Line(std::string("standard input: ") + std::strerror(errno));
            pipeEnded_ = true;
            break;
        }
        pipe_->Feed(buffer, static_cast<std::size_t>(n), pipeAir_);
        if (!pipe_->Error().empty()) {
            console_.Line("standard input: " + pipe_->Error());
            pipeEnded_ = true;
        }
    }
    if (!pipeAir_.empty())
        box_.Receive(pipeAir_.data(), pipeAir_.size());
    pipeAir_.clear();
    if (pipeEnded_) {
        box_.EndOfAir();
        console_.Verbose("standard input ended");
    }
}

void Server::DrainOutput()
{
    // The end of the pipe ends the converter once the program has its lines: what
    // is queued goes out, and what the line itself holds gets a moment to be read.
    const double end = WallSeconds() + DrainSeconds;
    double quietSince = WallSeconds();
    link_->Write(session_.ProgramPresent() ? box_.TakeOutput() : std::string());
    while (session_.ProgramPresent() && WallSeconds() < end && !stopRequested) {
        const double now = WallSeconds();
        if (link_->HasPendingOutput())
            quietSince = now;
        else if (now - quietSince >= LineEmptySeconds)
            return;
        pollfd fd{link_->Fd(), POLLOUT, 0};
        poll(&fd, 1, 20);
        link_->Flush();
    }
}

void Server::ServeTransmit(double now)
{
    if (box_.TransmissionNumber() != transmission_) {
        transmission_ = box_.TransmissionNumber();
        txPacer_.startWall = now;
        txPacer_.done = 0;
        // A transmission stopped and restarted within one read leaves audio
        // queued: it goes, and the count starts once the card has dropped it.
        if (card_)
            card_->DropPlayback();
        cardBaseSet_ = false;
    }
    if (!box_.Transmitting()) {
        if (card_ && cardTransmitting_) {
            card_->SetTransmitting(false);
            card_->DropPlayback();
        }
        cardTransmitting_ = false;
        return;
    }
    cardTransmitting_ = true;
    scratch_.clear();
    if (card_) {
        if (card_->DropPending())
            return;
        if (!cardBaseSet_) {
            cardPlayedBase_ = card_->Played();
            cardBaseSet_ = true;
        }
        const auto lead = static_cast<std::size_t>(CardLeadSeconds * card_->SampleRate());
        const std::size_t queued = card_->Queued();
        if (queued < lead) {
            box_.PullTransmit(lead - queued, scratch_);
            card_->Play(scratch_.data(), scratch_.size());
        }
        card_->SetTransmitting(!box_.TransmitAllPulled());
        box_.TransmitPlayed(card_->Played() - cardPlayedBase_);
        return;
    }
    const std::size_t due = txPacer_.Due(now);
    if (due > 0)
        txPacer_.done += box_.PullTransmit(due, scratch_);
    box_.TransmitPlayed(txPacer_.done);
}

// Keyed exactly while the box transmits, its lead and tail included.
void Server::KeyTransmitter()
{
    if (ptt_ && !ptt_->Key(box_.Transmitting()) && box_.Transmitting()) {
        console_.Line("transmission not aired: the transmitter is not keyed");
        box_.RefuseTransmission();
    }
}

void Server::ReportTroubles(double now)
{
    if (now - lastTroubleReport_ < 5.0)
        return;
    const std::uint64_t overruns = card_ ? card_->CaptureOverruns() : 0;
    const std::uint64_t underruns = card_ ? card_->PlaybackUnderruns() : 0;
    const std::size_t dropped = link_->DroppedBytes();
    if (overruns == reportedOverruns_ && underruns == reportedUnderruns_ && dropped == reportedDropped_)
        return;
    lastTroubleReport_ = now;
    if (overruns != reportedOverruns_)
        console_.Line("sound card capture overruns so far: " + std::to_string(overruns));
    if (underruns != reportedUnderruns_)
        console_.Line("sound card playback underruns so far: " + std::to_string(underruns));
    if (dropped != reportedDropped_)
        console_.Line("bytes dropped because the program does not read: " + std::to_string(dropped));
    reportedOverruns_ = overruns;
    reportedUnderruns_ = underruns;
    reportedDropped_ = dropped;
}

void Server::ShowStatus()
{
    std::string text;
    if (!session_.ProgramPresent())
        text = "waiting for a program on " + (options_.linkPath.empty() ? options_.device : options_.linkPath);
    else if (box_.SendingFskId())
        text = std::string(box_.Mode().name) + ": sending the FSK ID";
    else if (box_.Transmitting())
        text = std::string(box_.Mode().name) + ": transmitting line " + std::to_string(box_.LinesAired()) + " of 256";
    else
        text = std::string(box_.Mode().name) + (box_.ReceiveOpen() ? ": receiving, " : ": idle, ") +
               std::to_string(box_.LinesSent()) + " lines sent";
    if (const std::optional<double> progress = box_.ContentProgress())
        text += ", " + std::string(options_.rxWav.empty() ? "demo" : options_.rxWav) + " " +
                std::to_string(static_cast<int>(*progress * 100)) + "% played";
    console_.Status(text);
}

int Server::Run()
{
    const double start = WallSeconds();
    rxPacer_.startWall = start;
    rxPacer_.rate = box_.RxRate();
    rxPacer_.speed = options_.speed;
    txPacer_.rate = box_.TxRate();
    txPacer_.speed = options_.speed;
    while (!stopRequested && !failed_ && !pipeEnded_) {
        const bool busy = box_.Transmitting() || (box_.Receives() && box_.HasOwnContent());
        const int timeoutMs = busy ? 5 : 20;
        if (session_.ProgramPresent() || !link_->IsPty()) {
            pollfd fd{link_->Fd(), static_cast<short>(POLLIN | (link_->HasPendingOutput() ? POLLOUT : 0)), 0};
            poll(&fd, 1, timeoutMs);
        } else {
            // No program: the master reports hang-up at once, so wait instead.
            poll(nullptr, 0, timeoutMs);
        }
        const double now = WallSeconds();
        ServeLink(now);
        ServeReceive(now);
        KeyTransmitter();
        ServeTransmit(now);
        KeyTransmitter();
        if (session_.ProgramPresent())
            link_->Write(box_.TakeOutput());
        else
            box_.TakeOutput();
        link_->Flush();
        ReportTroubles(now);
        ShowStatus();
        if (panel_ && panel_->Due(now)) {
            PanelState state = PanelStateOf(box_, session_.ProgramPresent());
            if (ptt_)
                state.pttOn = ptt_->Keyed();
            panel_->Publish(state);
        }
    }
    if (pipeEnded_)
        DrainOutput();
    // Off the air before anything else goes.
    ptt_.reset();
    console_.ClearStatus();
    lastTroubleReport_ = -1e9;
    ReportTroubles(WallSeconds());
    return failed_ ? 1 : 0;
}

// Reads standard input until its start tells the rate (a WAV header is read
// whole), then leaves it non-blocking for the serving loop.
bool ReadStreamStart(AudioStream& stream, std::vector<float>& samples, std::string* error)
{
    std::uint8_t buffer[4096];
    while (!stream.Rate()) {
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? std::strerror(errno) : "ended before any audio";
            return false;
        }
        stream.Feed(buffer, static_cast<std::size_t>(n), samples);
        if (!stream.Error().empty()) {
            *error = stream.Error();
            return false;
        }
    }
    fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    return true;
}

}  // namespace

int RunServe(const std::vector<std::string>& args)
{
    std::string error;
    const std::optional<ServeOptions> options = ParseServeOptions(args, &error);
    Console console(options ? options->verbose : false);
    if (!options) {
        console.Line(error);
        return 2;
    }
    if (options->panel) {
        if (const std::optional<std::string> problem = PanelDisplayProblem()) {
            console.Line(*problem);
            return 2;
        }
    }
    BoxConfig config;
    config.demo = options->demo;
    config.snrDb = options->snrDb;
    config.txWavPrefix = options->txWavPrefix;
    config.saveDir = options->saveDir;
    config.fskId = options->fskId;
    config.fskIdFrom = options->fskIdFrom;
    if (!options->rxWav.empty()) {
        std::optional<Audio> audio = ReadAudioFile(options->rxWav, &error);
        if (!audio) {
            console.Line(error);
            return 2;
        }
        config.rxRate = audio->sampleRate;
        config.rxFile = std::move(audio);
    }
    std::unique_ptr<SoundCard> card;
    if (options->sound) {
        card = SoundCard::Open(options->soundName, &error);
        if (!card) {
            console.Line(error);
            return 1;
        }
        config.txRate = card->SampleRate();
        if (!options->demo)
            config.rxRate = card->SampleRate();
        console.Verbose("sound card " + card->DeviceName() + " at " + std::to_string(int(card->SampleRate())) + " Hz");
    } else {
        config.txRate = FileSampleRate;
    }
    if (options->demo)
        config.rxRate = DemoSampleRate;
    std::unique_ptr<PttSwitch> ptt;
    if (options->ptt) {
        std::unique_ptr<Ptt> device = OpenPtt(*options->ptt, options->pttInvert, &error);
        if (!device) {
            console.Line(error);
            return 1;
        }
        ptt = std::make_unique<PttSwitch>(
            std::move(device), [&console](const std::string& t) { console.Verbose(t); },
            [&console](const std::string& t) { console.Line(t); });
        config.txLeadSeconds = options->pttLeadSeconds;
        // The tail counts from the last sample sounding, not from the card
        // taking it.
        config.txTailSeconds = options->pttTailSeconds + (card ? card->OutputLatency() : 0.0);
    }

    std::unique_ptr<Link> link = options->linkPath.empty() ? Link::OpenDevice(options->device, &error)
                                                           : Link::OpenPty(options->linkPath, &error);
    if (!link) {
        console.Line(error);
        return 1;
    }
    if (link->IsPty())
        console.Line("serving on " + options->linkPath + " (" + link->SlaveName() + ")");
    else
        console.Line("serving on " + options->device);
    std::optional<AudioStream> pipe;
    std::vector<float> pipeStart;
    if (options->rxStdin) {
        pipe.emplace(options->rxStdinRate);
        if (!ReadStreamStart(*pipe, pipeStart, &error)) {
            console.Line("standard input: " + error);
            return 2;
        }
        config.rxRate = *pipe->Rate();
        console.Verbose("receiving standard input at " + std::to_string(int(config.rxRate)) + " Hz" +
                        (pipe->IsWav() ? " (WAV)" : " (raw 16-bit samples)"));
    }
    std::optional<PanelFeed> panel;
    if (options->panel) {
        panel.emplace(config.rxRate, config.txRate);
        config.heard = [&panel](const float* samples, std::size_t count) { panel->Heard(samples, count); };
        config.sent = [&panel](const float* samples, std::size_t count) { panel->Sent(samples, count); };
    }

    InstallSignalHandlers();
    Server server(*options, std::move(link), std::move(card), std::move(ptt), std::move(pipe), std::move(pipeStart),
        std::move(config), console, panel ? &*panel : nullptr);
    if (!panel)
        return server.Run();
    return RunWithPanel(*panel, options->saveDir, [&server] { return server.Run(); });
}

}  // namespace kt9
