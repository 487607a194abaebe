#pragma once
// The FSK ID: the sender's call sign as a short burst of FSK after a picture, so
// that a receiver (or a repeater relaying the picture) knows who sent it.
//
// The constants are those of the published description of the SSTV FSK ID, the
// call sign burst that sound-card SSTV senders append to a picture: 300 ms of
// 1500 Hz, then 6-bit values at 45.45 baud (22 ms a bit), least significant bit
// first, 1900 Hz for a one and 2100 Hz for a zero: 0x20, 0x2A, each character of
// the call sign minus 0x20, 0x01, and last the XOR of the character values.

#include "modem/Baseband.h"
#include "modem/Encoder.h"

#include <complex>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kt9 {

// 1 to 12 characters of A-Z, 0-9 and '/': what an ID may carry and a reader accepts.
bool IsFskIdCallSign(std::string_view callSign);

// The one-line reason `option` refuses `callSign`.
std::string FskIdRefusal(std::string_view option, std::string_view callSign);

// The 6-bit values of the ID of `callSign`, header to checksum.
std::vector<int> FskIdValues(std::string_view callSign);

// Appends the lead tone and `values` as FSK (any values: tests send broken IDs).
void WriteFskIdValues(ToneWriter& tone, const std::vector<int>& values, std::vector<float>& out);
// Appends the ID of `callSign`, which must pass IsFskIdCallSign.
void WriteFskId(ToneWriter& tone, std::string_view callSign, std::vector<float>& out);

struct HeardFskId {
    std::string callSign;
    std::int64_t start;  // input sample where its values begin (the lead lies before)
    std::int64_t end;    // input sample where it ends
};

// Finds whole, valid IDs in a stream of audio: the lead tone, the header, 1 to 12
// characters, the end value and the right checksum. The lead gives the receiver's
// mistuning (within about 90 Hz); each bit is read by the energy of its two tones
// over its 22 ms, and a bit whose tone does not stand out of the noise, like a
// wrong or missing value, names no one.
class FskIdReader {
public:
    explicit FskIdReader(double sampleRate);

    void Push(const float* samples, std::size_t count);
    // The input has ended: an ID cut off by the end names no one.
    void Finish();
    std::optional<HeardFskId> Poll();
    // No ID whose values begin before this input sample will be reported any more.
    std::int64_t DecidedUntil() const;
    void Reset();

private:
    struct Bit {
        bool one;
        double clarity;  // share of the power in the stronger tone
        double margin;   // (one - zero energy) over the power, for timing
    };
    // An ID whose header was found: its values are read as their audio comes.
    struct Frame {
        std::int64_t firstGrid;  // where the search found it
        double start;            // baseband sample where the values begin
        double mistuningHz;
        std::vector<int> characters;
        bool endSeen = false;
    };

    void Process();
    void StoreGridPoint();
    std::optional<double> LeadMistuning(std::int64_t grid) const;
    Bit ReadBit(double start, double mistuningHz) const;
    // The header's bits, read as they should be, each clear (stops at the first that is not).
    bool HeaderMatches(double start, double mistuningHz) const;
    // Sum of the header bits' margins towards their right values; `valid` when all are right and clear.
    double HeaderScore(double start, double mistuningHz, bool* valid) const;
    // Reads the frame's next values; false while their audio has not all come.
    bool AdvanceFrame();
    void Trim();

    double inputRate_;
    Baseband front_;
    double decimation_;                                          // input samples per baseband sample
    double bitSamples_;                                          // baseband samples in one bit
    int grid_;                                                   // baseband samples between stored sums (about 1 ms)
    int window_;                                                 // grid points in one lead window (about one bit)
    std::complex<double> leadMix_, leadMixStep_;                 // the lead's tone to 0 Hz
    std::complex<double> leadBlock_;                             // the mixed samples of this grid block
    std::vector<std::complex<double>> leadRotation_, leadStep_;  // per block, one per mistuning tried
    std::vector<std::complex<double>> leadSums_;                 // running, one per mistuning
    double powerSum_ = 0;
    std::int64_t count_ = 0;  // baseband samples taken
    std::vector<std::complex<float>> z_;
    std::int64_t zBase_ = 0;                      // baseband index of z_[0]
    std::vector<std::complex<double>> gridLead_;  // leadSums_ at each grid point, one after the other
    std::vector<double> gridEnergy_;              // the lead windows' energies ending at each grid point, likewise
    std::vector<double> gridPower_;
    std::int64_t gridBase_ = 0;  // grid index of the fronts of the two above
    std::int64_t next_;          // next grid point to try as the start of the values
    std::optional<Frame> frame_;
    bool finished_ = false;
    std::deque<HeardFskId> heard_;
    std::vector<std::complex<float>> scratch_;
    std::vector<std::complex<float>> pictureScratch_;  // the front end's picture band: not needed here
};

}  // namespace kt9
