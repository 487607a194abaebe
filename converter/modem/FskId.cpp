/*
 * Sends a call sign as two-tone keying after a steady lead tone, and finds such ids again in
 * received audio. On the sending side the characters become six-bit values between a fixed header
 * and a checksum, and each bit becomes a tone. On the reading side Push mixes and filters audio
 * into complex samples, keeps running sums at grid points about a millisecond apart, and Process
 * walks a search position over that grid. A lead followed by the header opens a frame, which
 * AdvanceFrame reads value by value until its checksum settles it. Poll hands out the results, and
 * Finish settles what is still open.
 */
#include "modem/FskId.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace kt9 {

namespace {

constexpr double kLeadHz = 1500;
constexpr double kLeadMs = 300;
constexpr double kOneHz = 1900;
constexpr double kZeroHz = 2100;
constexpr double kBitMs = 22;
constexpr int kBitsPerValue = 6;
// Sent lowest bit first, these two give the bit pattern 000001 010101.
constexpr int kHeader[] = {0x20, 0x2A};
constexpr int kHeaderBits = 2 * kBitsPerValue;
// As a character this would be '!', which no call sign may hold, so it can't be mistaken for one.
constexpr int kEndValue = 0x01;
constexpr std::size_t kMostCharacters = 12;

// Reading.
constexpr int kLeadWindows = 10;     // bit-long windows of the lead looked at (220 of its 300 ms)
constexpr double kLeadShare = 0.3;   // of the power, the lead's tone must hold at least this
constexpr double kBitShare = 0.2;    // and each bit's stronger tone at least this
constexpr double kMistuningHz = 90;  // tried from -90 to +90 Hz
constexpr double kMistuningStepHz = 15;
constexpr double kIdFlushMs = 20;  // silence that pushes the last audio through the filters

bool IsCallSignCharacter(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'; }

// Bit k of the header in sending order: k = 5 is the top bit of 0x20, a one, and k = 7 is bit 1 of
// 0x2A, also a one.
bool HeaderBit(int k) { return (kHeader[k / kBitsPerValue] >> (k % kBitsPerValue)) & 1; }

// Index 0 is -90 Hz, 6 is 0 Hz and 12 is +90 Hz.
double MistuningOf(std::size_t index) { return -kMistuningHz + kMistuningStepHz * static_cast<double>(index); }

}  // namespace

bool IsFskIdCallSign(std::string_view callSign)
{
    return !callSign.empty() && callSign.size() <= kMostCharacters &&
           std::all_of(callSign.begin(), callSign.end(), IsCallSignCharacter);
}

// The message spells out the length limit and the character set, so it must change along with
// kMostCharacters and IsCallSignCharacter.
std::string FskIdRefusal(std::string_view option, std::string_view callSign)
{
    return std::string(option) + " wants a call sign of 1 to 12 characters A-Z, 0-9 and /, not \"" +
           std::string(callSign) + "\"";
}

// "AB" gives 0x20, 0x2A, 0x21, 0x22, 0x01, 0x03: the checksum is the XOR of the characters alone,
// without header or end value. The call sign must satisfy IsFskIdCallSign, since the mask folds
// other characters onto valid codes: 'a' would become 0x01, the end value.
std::vector<int> FskIdValues(std::string_view callSign)
{
    std::vector<int> values(std::begin(kHeader), std::end(kHeader));
    int checksum = 0;
    for (const char c : callSign) {
        const int value = (static_cast<unsigned char>(c) - 0x20) & 0x3F;
        values.push_back(value);
        checksum ^= value;
    }
    values.push_back(kEndValue);
    values.push_back(checksum);
    return values;
}

// Each value takes 6 x 22 = 132 ms, so the six values of "AB" with the lead last 1092 ms.
void WriteFskIdValues(ToneWriter& tone, const std::vector<int>& values, std::vector<float>& out)
{
    tone.Tone(kLeadHz, kLeadMs, out);
    for (const int value : values)
        for (int bit = 0; bit < kBitsPerValue; ++bit)
            tone.Tone((value >> bit) & 1 ? kOneHz : kZeroHz, kBitMs, out);
}

void WriteFskId(ToneWriter& tone, std::string_view callSign, std::vector<float>& out)
{
    WriteFskIdValues(tone, FskIdValues(callSign), out);
}

// Positions are counted in samples at the front end's rate. At 12000 Hz, for example, grid_ would
// be 12 samples, bitSamples_ 264 and window_ 22 grid steps. bitSamples_ stays fractional so that
// rounding doesn't pile up over a long frame.
FskIdReader::FskIdReader(double sampleRate)
    : inputRate_(sampleRate),
      front_(sampleRate),
      decimation_(sampleRate / front_.Rate()),
      bitSamples_(kBitMs / 1000 * front_.Rate()),
      grid_(std::max(1, static_cast<int>(std::lround(front_.Rate() / 1000)))),
      window_(std::max(1, static_cast<int>(std::lround(bitSamples_ / grid_))))
{
    // The lead is mixed down to 0 Hz and summed per grid block; each mistuning
    // tried turns the block sums on by its own step.
    leadMixStep_ = std::polar(1.0, -2 * std::numbers::pi * (kLeadHz - kCentreHz) / front_.Rate());
    // 180 / 15 + 1 = 13 mistunings, both ends included.
    const auto tries = static_cast<std::size_t>(std::lround(2 * kMistuningHz / kMistuningStepHz)) + 1;
    for (std::size_t i = 0; i < tries; ++i)
        leadStep_.push_back(std::polar(1.0, -2 * std::numbers::pi * MistuningOf(i) * grid_ / front_.Rate()));
    Reset();
}

void FskIdReader::Reset()
{
    front_.Reset();
    leadMix_ = 1.0;
    leadBlock_ = 0.0;
    leadRotation_.assign(leadStep_.size(), 1.0);
    leadSums_.assign(leadStep_.size(), 0.0);
    powerSum_ = 0;
    count_ = 0;
    z_.clear();
    zBase_ = 0;
    gridLead_.clear();
    gridEnergy_.clear();
    gridPower_.clear();
    gridBase_ = 0;
    // LeadMistuning looks back ten windows, so this is the earliest position with enough behind
    // it.
    next_ = static_cast<std::int64_t>(kLeadWindows) * window_;
    frame_.reset();
    finished_ = false;
    heard_.clear();
}

void FskIdReader::Push(const float* samples, std::size_t count)
{
    if (finished_)
        return;
    scratch_.clear();
    pictureScratch_.clear();
    front_.Push(samples, count, scratch_, pictureScratch_);
    for (const std::complex<float> v : scratch_) {
        if (count_ % grid_ == 0) {
            // The block just completed joins each running sum before the grid point is stored, so
            // a stored point covers exactly the samples before it. One rotation serves a whole
            // block: even 90 Hz turns only 0.09 of a cycle in a millisecond.
            if (count_ > 0) {
                for (std::size_t k = 0; k < leadSums_.size(); ++k) {
                    leadSums_[k] += leadBlock_ * leadRotation_[k];
                    leadRotation_[k] *= leadStep_[k];
                }
                leadBlock_ = 0.0;
            }
            StoreGridPoint();
        }
        z_.push_back(v);
        const std::complex<double> z(v);
        leadBlock_ += z * leadMix_;
        leadMix_ *= leadMixStep_;
        powerSum_ += std::norm(z);
        // Repeated multiplication lets the length of these unit phasors drift by rounding; scaling
        // them back keeps the sums comparable with the power.
        if (++count_ % 4096 == 0) {
            leadMix_ /= std::abs(leadMix_);
            for (std::complex<double>& r : leadRotation_)
                r /= std::abs(r);
        }
    }
    Process();
}

// The sums run from the last Reset, so a window's sum is the difference of two stored rows, at the
// same cost whatever its length. Rows hold one entry per mistuning, and the first window_ points
// have no full window behind them and get zero energy.
void FskIdReader::StoreGridPoint()
{
    // The lead's energy in the window of one bit that ends here, for every mistuning.
    const std::size_t tries = leadSums_.size();
    const std::size_t stored = gridPower_.size();
    for (std::size_t k = 0; k < tries; ++k)
        gridEnergy_.push_back(stored >= static_cast<std::size_t>(window_)
                                  ? std::norm(leadSums_[k] - gridLead_[(stored - window_) * tries + k])
                                  : 0.0);
    gridLead_.insert(gridLead_.end(), leadSums_.begin(), leadSums_.end());
    gridPower_.push_back(powerSum_);
}

void FskIdReader::Finish()
{
    if (finished_)
        return;
    // The silence must go in before finished_ is set, as Push ignores input afterwards. The second
    // Process then gives up a frame that lacks samples instead of waiting for more, and searches
    // on behind it.
    const std::vector<float> tail(static_cast<std::size_t>(kIdFlushMs / 1000 * inputRate_), 0.0f);
    Push(tail.data(), tail.size());
    finished_ = true;
    Process();
}

std::optional<HeardFskId> FskIdReader::Poll()
{
    if (heard_.empty())
        return std::nullopt;
    HeardFskId id = std::move(heard_.front());
    heard_.pop_front();
    return id;
}

// A position in input samples: an id still to be found has its header starting no earlier than
// this. An open frame holds it at the grid point where its header first matched, because a failed
// frame resumes the search just after that.
std::int64_t FskIdReader::DecidedUntil() const
{
    if (finished_)
        return std::numeric_limits<std::int64_t>::max();
    const std::int64_t grid = frame_ ? frame_->firstGrid : next_;
    return static_cast<std::int64_t>(static_cast<double>(grid * grid_) * decimation_);
}

// Returns the mistuning that gathers the most lead energy in the ten windows ending at `grid`, or
// nothing if the tone is too weak. The grid point itself must be stored already, and so must those
// ten windows back.
std::optional<double> FskIdReader::LeadMistuning(std::int64_t grid) const
{
    // The lead is one steady tone: over the windows before the values, nearly all of
    // the power lies in it (summed coherently per window, so a small mistuning left
    // over costs little), while noise spreads its power over the whole band.
    const std::size_t tries = leadSums_.size();
    const std::int64_t first = grid - static_cast<std::int64_t>(kLeadWindows) * window_;
    const double* energy = gridEnergy_.data() + (first - gridBase_) * static_cast<std::int64_t>(tries);
    const double* power = gridPower_.data() + (first - gridBase_);
    const double total = power[grid - first] - power[0];
    if (total <= 0)
        return std::nullopt;
    const auto step = static_cast<std::size_t>(window_) * tries;
    double best = 0;
    std::size_t bestIndex = 0;
    for (std::size_t k = 0; k < tries; ++k) {
        double sum = 0;
        for (int w = 1; w <= kLeadWindows; ++w)
            sum += energy[w * step + k];
        if (sum > best)
            best = sum, bestIndex = k;
    }
    // A pure tone of amplitude A gives A²N² per window of N samples against a power of A²N, so the
    // share is 1; noise comes to about 1/N.
    const double share = best / (total * window_ * grid_);
    if (share < kLeadShare)
        return std::nullopt;
    return MistuningOf(bestIndex);
}

// Correlates one bit's samples with both tones, shifted by the mistuning. Clarity is the stronger
// tone's share of the power, from 0 to 1; margin is positive for a one and negative for a zero.
// The samples must still be in z_, from zBase_ on.
FskIdReader::Bit FskIdReader::ReadBit(double start, double mistuningHz) const
{
    const auto a = static_cast<std::int64_t>(std::llround(start)) - zBase_;
    const auto b = static_cast<std::int64_t>(std::llround(start + bitSamples_)) - zBase_;
    const double rate = front_.Rate();
    const std::complex<double> stepOne =
        std::polar(1.0, -2 * std::numbers::pi * (kOneHz - kCentreHz + mistuningHz) / rate);
    const std::complex<double> stepZero =
        std::polar(1.0, -2 * std::numbers::pi * (kZeroHz - kCentreHz + mistuningHz) / rate);
    std::complex<double> one = 0, zero = 0, turnOne = 1, turnZero = 1;
    double power = 0;
    for (std::int64_t n = a; n < b; ++n) {
        const std::complex<double> z(z_[static_cast<std::size_t>(n)]);
        one += z * turnOne;
        zero += z * turnZero;
        turnOne *= stepOne;
        turnZero *= stepZero;
        power += std::norm(z);
    }
    const double scale = power * static_cast<double>(b - a);
    // Complete silence has clarity 0 and so fails the kBitShare test, without a division by zero.
    if (scale <= 0)
        return {false, 0, 0};
    const double e1 = std::norm(one), e0 = std::norm(zero);
    return {e1 > e0, std::max(e1, e0) / scale, (e1 - e0) / scale};
}

// The cheap test made at each position with a lead: it stops at the first wrong or unclear bit.
bool FskIdReader::HeaderMatches(double start, double mistuningHz) const
{
    for (int k = 0; k < kHeaderBits; ++k) {
        const Bit bit = ReadBit(start + k * bitSamples_, mistuningHz);
        if (bit.one != HeaderBit(k) || bit.clarity < kBitShare)
            return false;
    }
    return true;
}

// Adds up how strongly each bit leans the right way, at most 12, so that timings that all read
// correctly can still be ranked.
double FskIdReader::HeaderScore(double start, double mistuningHz, bool* valid) const
{
    double score = 0;
    *valid = true;
    for (int k = 0; k < kHeaderBits; ++k) {
        const bool want = HeaderBit(k);
        const Bit bit = ReadBit(start + k * bitSamples_, mistuningHz);
        score += want ? bit.margin : -bit.margin;
        *valid = *valid && bit.one == want && bit.clarity >= kBitShare;
    }
    return score;
}

// Reads as many whole values as have arrived. Returns true once the frame is settled, heard or
// dropped, and false if it must wait for samples; the characters read so far stay in frame_ for
// the next call.
bool FskIdReader::AdvanceFrame()
{
    Frame& f = *frame_;
    const auto done = [&](bool heard) {
        const std::size_t values = f.characters.size() + 2;  // with the end value and the checksum
        const double end = f.start + (kHeaderBits + kBitsPerValue * static_cast<double>(values)) * bitSamples_;
        if (heard) {
            std::string callSign;
            for (const int c : f.characters)
                callSign.push_back(static_cast<char>(c + 0x20));
            heard_.push_back({callSign, std::llround(f.start * decimation_), std::llround(end * decimation_)});
            // After a good id the search resumes behind its checksum, so the same id isn't
            // reported twice.
            next_ = static_cast<std::int64_t>(std::ceil(end / grid_));
        } else {
            // The step of at least one grid point guarantees progress; without it the same header
            // would open the same frame forever.
            next_ = std::max(f.firstGrid, static_cast<std::int64_t>(std::llround(f.start / grid_))) + 1;
        }
        frame_.reset();
        return true;
    };
    for (;;) {
        // Once the end value is seen it takes a place too: for "AB" the checksum has index 3,
        // which starts 12 + 18 = 30 bits after the header's start.
        const std::size_t index = f.characters.size() + (f.endSeen ? 1 : 0);
        const double start = f.start + (kHeaderBits + kBitsPerValue * static_cast<double>(index)) * bitSamples_;
        // The two spare samples cover the rounding of bit edges in ReadBit.
        if (start + kBitsPerValue * bitSamples_ + 2 > static_cast<double>(count_))
            return finished_ ? done(false) : false;
        int value = 0;
        for (int k = 0; k < kBitsPerValue; ++k) {
            const Bit bit = ReadBit(start + k * bitSamples_, f.mistuningHz);
            if (bit.clarity < kBitShare)
                return done(false);
            value |= bit.one << k;
        }
        if (f.endSeen) {
            int checksum = 0;
            for (const int c : f.characters)
                checksum ^= c;
            return done(value == checksum);
        }
        // An end value straight after the header falls through to the character test, fails it and
        // drops the frame, so an empty call sign is never reported. After twelve characters only
        // the end value is accepted.
        if (value == kEndValue && !f.characters.empty()) {
            f.endSeen = true;
        } else if (f.characters.size() < kMostCharacters && IsCallSignCharacter(static_cast<char>(value + 0x20))) {
            f.characters.push_back(value);
        } else {
            return done(false);
        }
    }
}

void FskIdReader::Process()
{
    for (;;) {
        if (frame_) {
            if (!AdvanceFrame())
                break;
            continue;
        }
        // The header, and a lead window more to find its best timing, must be there.
        const double start = static_cast<double>(next_ * grid_);
        if (start + window_ * grid_ + kHeaderBits * bitSamples_ + 2 > static_cast<double>(count_))
            break;
        if (const auto mistuning = LeadMistuning(next_)) {
            if (HeaderMatches(start, *mistuning)) {
                // The first match tends to come early, while the windows still overlap the bit
                // before. Timings up to one bit later are scored and the best one kept; j = 0
                // repeats the match just made, so there is a valid candidate.
                double best = start, bestScore = -std::numeric_limits<double>::infinity();
                for (int j = 0; j <= window_; ++j) {
                    const double s = start + j * grid_;
                    bool ok = false;
                    const double score = HeaderScore(s, *mistuning, &ok);
                    if (ok && score > bestScore)
                        best = s, bestScore = score;
                }
                frame_ = Frame{next_, best, *mistuning, {}, false};
                continue;
            }
        }
        ++next_;
    }
    Trim();
}

// Keeps the ten windows before the search position or the open frame's first grid point, which a
// later LeadMistuning may read again. Erasing from the front moves all that remains, hence the
// thresholds of 4096 grid points and 32768 samples. Differences of running sums don't change when
// older rows go, but each base must move with its erase.
void FskIdReader::Trim()
{
    const std::int64_t from = (frame_ ? frame_->firstGrid : next_) - static_cast<std::int64_t>(kLeadWindows) * window_;
    // Dropped in large steps: the sums stay contiguous for LeadMistuning.
    if (from - gridBase_ > (1 << 12)) {
        const auto drop = static_cast<std::ptrdiff_t>(from - gridBase_);
        const std::ptrdiff_t values = drop * static_cast<std::ptrdiff_t>(leadSums_.size());
        gridLead_.erase(gridLead_.begin(), gridLead_.begin() + values);
        gridEnergy_.erase(gridEnergy_.begin(), gridEnergy_.begin() + values);
        gridPower_.erase(gridPower_.begin(), gridPower_.begin() + drop);
        gridBase_ = from;
    }
    const std::int64_t keep = from * grid_;
    if (keep - zBase_ > (1 << 15)) {
        z_.erase(z_.begin(), z_.begin() + (keep - zBase_));
        zBase_ = keep;
    }
}

}  // namespace kt9
