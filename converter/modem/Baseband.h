#pragma once
// The receiver's front end: mixes the audio down to complex baseband around the
// middle of the SSTV band, decimates it to 11 kHz or more and band-limits it (the receive
// band-pass). Everything after works on these samples. Beside it runs the picture
// stream: the same samples through a much wider pass band, which keeps the side
// bands of fast picture detail that the receive band-pass cuts off, for reading the
// picture where the signal is strong. Both streams have the same delay.

#include "modem/Fir.h"
#include "modem/SmearKernel.h"

#include <complex>
#include <cstdint>
#include <optional>
#include <vector>

namespace kt9 {

inline constexpr double kCentreHz = 1750;

class Baseband {
public:
    explicit Baseband(double inputRate);
    // Narrow: about 950..2550 Hz; wide: about 450..3050 Hz. Takes effect at once.
    void SetNarrow(bool narrow);
    void Push(const float* samples, std::size_t count, std::vector<std::complex<float>>& out,
        std::vector<std::complex<float>>& picture);
    void Reset();

    double Rate() const { return rate_; }
    double InputRate() const { return inputRate_; }
    // Correlation of white input noise between output samples 0 .. LongLag() apart.
    const std::vector<double>& NoiseLag() const { return lagNoise_; }
    const std::vector<double>& PictureNoiseLag() const { return pictureLagNoise_; }
    // The detail stream: the picture stream through DetailTaps() (centred), its band
    // cut at about 3000 Hz, for the picture's detail where the receive band is read in
    // some noise (DetailStream); how it smears a jump, its noise's correlation.
    const std::vector<std::complex<float>>& DetailTaps() const { return detailTaps_; }
    const SmearKernel& DetailSmear() const { return *detailSmear_; }
    const std::vector<double>& DetailNoiseLag() const { return detailLagNoise_; }
    // How the picture stream smears a jump of the tone (kept for good: a reference stays good).
    const SmearKernel& PictureSmear() const { return *pictureSmear_; }
    const std::vector<std::complex<float>>& PictureTaps() const { return pictureTaps_; }
    // The turn that makes the mirror image of the tone from the conjugate of its own
    // baseband phasor at output position n: the audio is real.
    std::complex<double> MirrorTurn(double n) const;
    // The input sample at the middle of output position n, by the input's count.
    double InputPosition(double n) const;
    // The first stage's taps (the mixing taken into them) and its decimation, and the
    // mixing tone's turn per input sample: PictureReplica makes the front end anew.
    const std::vector<std::complex<float>>& DecimatorTaps() const { return decimatorTaps_; }
    int Decimation() const { return decimation_; }
    double MixingTurn() const;
    // The mixed sample output position n of the picture stream is centred on.
    std::int64_t MixedIndex(std::int64_t n) const { return n - static_cast<std::int64_t>(outputCentre_); }
    // The longest lag at which any tone of the band still turns by less than half a
    // cycle, so that the angle of products over it stays unambiguous.
    int LongLag() const;

private:
    void MakeBandFilter();
    void MixDown(const float* samples, std::size_t count);
    // Mixed samples kept from one push to the next: what the filters reach back to.
    std::size_t History() const;

    double inputRate_;
    int decimation_;
    double rate_;
    bool narrow_ = true;
    std::vector<double> lagNoise_;
    std::vector<double> pictureLagNoise_;
    std::vector<double> detailLagNoise_;
    const SmearKernel* pictureSmear_ = nullptr;
    const SmearKernel* detailSmear_ = nullptr;
    std::vector<std::complex<float>> pictureTaps_;
    std::vector<std::complex<float>> detailTaps_;
    std::vector<std::complex<float>> decimatorTaps_;
    double outputCentre_ = 0;  // (band filter length - 1) / 2
    double decimatorCentre_ = 0;
    std::optional<Decimator> decimator_;
    std::optional<ComplexFir> band_;
    std::optional<ComplexFir> picture_;
    std::size_t pictureDelay_ = 0;  // makes up for the picture filter being shorter
    std::vector<float> input_;      // from the oldest sample the next mixed sample reads
    std::vector<std::complex<float>> mixed_;  // History() mixed samples, then the new ones
    std::complex<float> osc_;                 // the mixing tone at the next mixed sample
    std::complex<float> oscStep_;             // ... and its turn from one to the next
    int sinceNormalise_ = 0;
};

}  // namespace kt9
