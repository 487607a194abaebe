// The box itself: what the program's bytes do, what goes back to it, and
// the box's own reception content (the demo picture, echoes, a file).
// Time passes only through the calls, so the serving loop paces it and
// tests drive it sample by sample.
#pragma once

#include "modem/Decoder.h"
#include "modem/Noise.h"
#include "modem/PictureCallSign.h"
#include "modem/Wav.h"
#include "serve/CommandParser.h"
#include "serve/Handover.h"
#include "serve/PictureSaver.h"
#include "serve/ReceiveGate.h"
#include "serve/ReceptionWatch.h"
#include "serve/Transmitter.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt9 {

struct BoxConfig {
    double rxRate = 0.0;          // 0: the box receives nothing at all
    bool demo = false;            // test picture and echoes as reception
    std::optional<Audio> rxFile;  // plays from its start at each receive start
    std::optional<double> snrDb;  // white noise on what is received
    double txRate = 48000.0;
    std::string txWavPrefix;  // every transmission to PREFIX-0001.wav, …
    // Silence on air before and after each transmission's audio, while the
    // transmitter is keyed: the rig's time to switch, and to send the last
    // of the audio on its way to it.
    double txLeadSeconds = 0.0;
    double txTailSeconds = 0.0;
    std::string saveDir;  // every received picture as a BMP
    // The air as the demodulator hears it and as it goes out (front panel).
    std::function<void(const float*, std::size_t)> heard;
    std::function<void(const float*, std::size_t)> sent;
    std::string fskId;      // sent after every picture
    std::string fskIdFrom;  // or the call sign of this settings file, read for each one
};

class Box {
public:
    using Log = std::function<void(const std::string&)>;

    // A receive start plays the box's own content this much air time later.
    static constexpr double ContentDelaySeconds = 1.0;
    // The demo repeats this much air time after its picture ended.
    static constexpr double DemoRepeatSeconds = 10.0;
    // FF 02 … FF 01 within this much wall time continues one reception.
    static constexpr double ReceiveHoldSeconds = 1.0;
    // Silence after the box's own content long enough to end any picture.
    static constexpr double IdleAirSeconds = 30.0;

    // `verbose` gets what -v shows, `warning` what always shows.
    Box(BoxConfig config, Log verbose, Log warning);

    // Bytes from the program, arriving at wall time `now` (seconds).
    void FromProgram(std::string_view bytes, double now);
    // The program has closed the line: idle until the next one comes.
    void ProgramGone();

    bool Receives() const { return decoder_.has_value(); }
    double RxRate() const { return config_.rxRate; }
    bool HasOwnContent() const { return config_.demo || config_.rxFile.has_value(); }
    // `count` more samples of the box's own air (content or silence).
    void ProduceReceive(std::size_t count, double now);
    // Received audio (from the card, or produced above) into the demodulator.
    void Receive(float* samples, std::size_t count);
    // The received audio has ended for good (a pipe closed): a picture in
    // progress runs on to its end as far as there was audio.
    void EndOfAir();

    bool Transmitting() const { return transmitter_.Active(); }
    // The picture has gone out, the FSK ID after it still goes.
    bool SendingFskId() const { return transmitter_.PictureFinished(); }
    int TransmissionNumber() const { return transmissions_; }
    double TxRate() const { return transmitter_.SampleRate(); }
    // The lead's silence, the transmission's audio, the tail's silence.
    std::size_t PullTransmit(std::size_t count, std::vector<float>& out);
    // Once all of it has played, 0xFF goes to the program.
    void TransmitPlayed(std::uint64_t played);
    // All pulled: the card may run dry without that being an underrun.
    bool TransmitAllPulled() const { return transmitter_.AllPulled() && tailLeft_ == 0; }
    // The transmitter cannot be keyed: the program gets its 0xFF at once
    // instead of waiting for ever, and this transmission's FF 0D 01 and
    // lines, up to its FF 04, are dropped.
    void RefuseTransmission();

    std::string TakeOutput();

    const AirMode& Mode() const { return *mode_; }
    bool FilterOn() const { return filterOn_; }
    bool ReceiveOpen() const { return gate_.IsOpen(); }
    int LinesSent() const { return linesSent_; }
    int LinesAired() const { return transmitter_.LinesAired(); }
    const AirMode* TransmitMode() const { return transmitter_.Mode(); }
    const ReceptionWatch& Reception() const { return watch_; }
    std::optional<double> ReceptionSnrDb() const { return decoder_ ? decoder_->PictureSnrDb() : std::nullopt; }
    // How far the box's own content has played (0 … 1), while it plays.
    std::optional<double> ContentProgress() const;

private:
    void Handle(const LinkItem& item, double now);
    void Command(std::uint8_t command, double now);
    void SelectMode(const AirMode& mode);
    void GoIdle();
    void SilenceOwnAir();
    void ReceiveStart(double now);
    void ExpireReceiveSession(double now);
    void StartContent();
    void StartTransmission();
    std::string TransmitCallSign() const;
    void EndTransmission(bool complete);
    void ResumeAfterId();
    void NamePictures();
    void WriteTransmission();
    void Report(const std::string& text) const;
    void ReportEvent(const DecoderEvent& event) const;
    void DeliverEvents();

    BoxConfig config_;
    Log verbose_;
    Log warning_;
    CommandParser parser_;
    const AirMode* mode_;
    bool filterOn_ = true;
    ReceiveGate gate_;
    Transmitter transmitter_;
    int transmissions_ = 0;
    // What arrives while the ID still goes out after the picture begins once
    // it has: a receive start (at its time), or a transmission with its lines.
    std::optional<double> rxStartAfterId_;
    bool txStartAfterId_ = false;
    std::vector<std::uint8_t> linesAfterId_;
    std::vector<float> txRecording_;
    std::size_t leadLeft_ = 0;
    std::size_t tailLeft_ = 0;
    bool refused_ = false;
    int txFileNumber_ = 0;

    std::optional<Decoder> decoder_;
    Handover handover_;
    std::optional<PictureCallSign> pictureNames_;
    std::optional<PictureSaver> saver_;
    ReceptionWatch watch_;
    std::optional<WhiteNoise> noise_;
    std::string output_;
    int linesSent_ = 0;

    // Reception session and the box's own content, on the air clock.
    bool receiveSession_ = false;
    // Between FF 0B and the next FF 02: the FF 01 of the program's
    // initialisation, which is no receive start.
    bool initialising_ = false;
    std::optional<double> gateClosedAt_;
    std::uint64_t rxPosition_ = 0;
    std::optional<std::uint64_t> contentAt_;
    std::vector<float> content_;
    std::size_t contentPos_ = 0;
    std::uint64_t contentEnd_ = 0;
    bool contentPlaying_ = false;
    std::vector<ProtocolLine> echoLines_;
    const AirMode* echoMode_ = nullptr;
    std::string echoFskId_;
};

}  // namespace kt9
