#include "modem/RowSmoother.h"

#include "modem/Simd.h"
#include "modem/WienerAlongRow.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace kt9 {

namespace {

constexpr double kAgreement = 2.5;       // neighbours within about this many noise deviations count
constexpr double kFloorHz2 = 1.5 * 1.5;  // below this the noise does not matter (half a level)
constexpr double kHzPerReach = 10;       // the row's noise deviation per sample of reach
constexpr int kMostReach = 16;   // samples to either side at most (Robot 36 and PD: short samples, much noise in each)
constexpr int kReachAcross = 2;  // ... and in the other rows (the cost grows with the area)
// A lane's empty samples on either side: the farthest reach and the one beside it that
// a pair is judged with.
constexpr int kMargin = kMostReach + 1;
constexpr double kJointBelowHz = 100;   // rows of a typical noise deviation below this smooth their colours together
constexpr double kClicksAboveHz = 60;   // rows whose noise clicks: of a typical noise deviation above this
constexpr float kJointMostRatio = 4;    // ... where the planes' noise variances differ by no more than this
constexpr double kClickDeviations = 2;  // a sample this many noise deviations off its neighbours' median may be one
// Rows of a typical noise deviation above this have their detail looked for again.
constexpr double kSecondLookAboveHz = 20;
// In the brightness of rows quiet enough to smooth their colours together, where the
// edges are: a pair is judged with its neighbours along the row against the
// sample's, each of those counting kSideShare, and by how much more their gaps are
// than the noise explains. A pair on either side of a faint edge then stands out of
// the noise of three samples where it would be lost in that of one, and is held to
// closer agreement, while pairs that differ by their noise alone all count alike.
// The colour differences, smooth in a photograph, keep the wider agreement.
constexpr double kEdgeAgreement = 1.4;
constexpr double kSideShare = 0.5;
// The wide stream's detail counts over the rows around as far as it agrees within this.
constexpr double kDetailAgreement = 1.3;

// exp(-x) for x >= 0 in place, and 0 from where a weight no longer counts against a
// weight of 1: 2^-t as a power of two made in the exponent bits times a short series
// for the rest (relative error below 3e-6).
constexpr float kNothing = 16;

inline void NegativeExp(Eight& x)
{
    const Eight t = x * std::numbers::log2e_v<float>;
    const Eight bounded = t < 30 ? t : Eight{} + 30;  // 2^-30: nothing either
    const EightInts whole = __builtin_convertvector(bounded, EightInts);
    // 2^-rest = 2^-1/2 * exp(u), u = (1/2 - rest) ln 2 lying within 0.35 of 0.
    const Eight u = (bounded - __builtin_convertvector(whole, Eight) - 0.5f) * -std::numbers::ln2_v<float>;
    const Eight series = 1 + u * (1 + u * (1.0f / 2 + u * (1.0f / 6 + u * (1.0f / 24 + u * (1.0f / 120)))));
    const EightInts exponent = (127 - whole) << 23;
    Eight power;
    std::memcpy(&power, &exponent, sizeof power);
    EightInts e;
    const Eight value = series * power * (std::numbers::sqrt2_v<float> / 2);
    std::memcpy(&e, &value, sizeof e);
    e &= x < kNothing;
    std::memcpy(&x, &e, sizeof x);
}

// A float's bits turned so that as unsigned numbers they order floats as their values:
// the sign bit set on numbers not negative, all bits flipped on negative ones.
std::uint32_t Ordered(float x)
{
    const auto bits = std::bit_cast<std::uint32_t>(x);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

float FromOrdered(std::uint32_t bits) { return std::bit_cast<float>(bits & 0x80000000u ? bits & 0x7fffffffu : ~bits); }

// The row's variance of rank `rank` (0: the least), as a sort would place it. The
// variances still in question share their Ordered bits above the highest bit where
// the least and the greatest of them differ; counted by the eight bits from there
// down, those of the count that holds the rank stay in question, until all left are
// equal. Far quicker than selecting by comparisons, whose branches a row's noise
// makes impossible to foresee.
float VarianceOfRank(const ScanRow& row, std::size_t rank)
{
    std::vector<std::uint32_t> left(row.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        left[i] = Ordered(row[i].variance);
    for (;;) {
        std::uint32_t least = left[0], greatest = left[0];
        for (const std::uint32_t bits : left)
            least = std::min(least, bits), greatest = std::max(greatest, bits);
        if (least == greatest)
            return FromOrdered(least);
        const int shift = std::max(0, static_cast<int>(std::bit_width(least ^ greatest)) - 8);
        std::array<std::uint32_t, 256> count{};
        for (const std::uint32_t bits : left)
            ++count[(bits >> shift) & 0xff];
        std::uint32_t part = 0;
        while (rank >= count[part])
            rank -= count[part++];
        std::size_t kept = 0;
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[kept] = left[i];
            kept += ((left[i] >> shift) & 0xff) == part;
        }
        left.resize(kept);
    }
}

// The noise deviation of most of the row's samples.
double TypicalDeviation(const ScanRow& row) { return row.empty() ? 0 : std::sqrt(VarianceOfRank(row, row.size() / 2)); }

// How far along the row to look: more the noisier the row.
int Reach(double typicalDeviation)
{
    return std::clamp(1 + static_cast<int>(typicalDeviation / kHzPerReach), 1, kMostReach);
}

}  // namespace

namespace {

// A row as plain arrays with kMargin empty samples (of no weight) on either side
// and its length rounded up to whole eights, so that each neighbour's offset is one
// pass over the row eight samples at a time.
struct Lane {
    std::vector<float> hz, variance, weight;
};

// `lane` made the row's (its arrays `width` long); `across`: how near the row counts.
void FillLane(Lane& lane, const ScanRow& row, int width, double across)
{
    const auto size = static_cast<std::size_t>(width);
    lane.hz.resize(size);
    lane.variance.assign(size, 0);
    lane.weight.assign(size, 0);
    for (std::size_t j = 0; j < row.size(); ++j) {
        lane.hz[kMargin + j] = row[j].hz;
        lane.variance[kMargin + j] = row[j].variance;
        // How far the sample is trusted, once per sample rather than per pair.
        lane.weight[kMargin + j] = static_cast<float>(across / (row[j].variance + kFloorHz2));
    }
    if (!row.empty()) {
        std::fill(lane.hz.begin(), lane.hz.begin() + kMargin, row.front().hz);
        std::fill(lane.hz.begin() + kMargin + static_cast<std::ptrdiff_t>(row.size()), lane.hz.end(), row.back().hz);
    }
}

// How a pair's gap is judged: within `agreement` noise deviations, the samples
// before and after both counting `side`, less what the noise alone leaves in them
// by `expected` times its mean.
struct Judging {
    double agreement = kAgreement;
    double side = 0;
    double expected = 0;
};
constexpr Judging kEdges{kEdgeAgreement, kSideShare, 1};
constexpr Judging kColours{kAgreement, kSideShare, 1};

// One neighbour's offset in one of the rows: its samples lined up with the row's
// (the arrays hold one sample more on either side) and how near along it counts.
struct Neighbour {
    const float* hz;
    const float* variance;
    const float* trust;
    float along;
};

// The row smoothed, eight samples at a time: each pair with every neighbour in turn
// weighed and the weighted mean of the neighbours' frequencies taken, the sums held
// in the vector unit rather than carried over the row once per neighbour. A pair's
// gap takes in the samples before and after both by `side`, less `expected`.
KT9_VECTOR_CLONES void AddPairs(const Neighbour* neighbours, int neighbourCount, const float* ownHz,
    const float* ownScale, float agree, float side, float expected, int count, float* out)
{
    for (int i = 0; i < count; i += 8) {
        Eight own, scale, ownBefore, ownAfter;
        Load(own, ownHz + i), Load(scale, ownScale + i), Load(ownBefore, ownHz + i - 1), Load(ownAfter, ownHz + i + 1);
        Eight sum{}, weight{};
        for (int k = 0; k < neighbourCount; ++k) {
            const Neighbour& n = neighbours[k];
            Eight h, v, w;
            Load(h, n.hz + i), Load(v, n.variance + i);
            const Eight gap = h - own;
            Eight sides{};  // where they do not count, they would add exactly nothing
            if (side != 0) {
                Eight before, after;
                Load(before, n.hz + i - 1), Load(after, n.hz + i + 1);
                const Eight gapBefore = before - ownBefore, gapAfter = after - ownAfter;
                sides = side * (gapBefore * gapBefore + gapAfter * gapAfter);
            }
            Eight x = (gap * gap + sides) / (scale + v) - expected;
            x = (x > 0 ? x : Eight{}) * agree;
            NegativeExp(x);
            Load(w, n.trust + i);
            w *= n.along * x;
            sum = sum + w * h;
            weight = weight + w;
        }
        Store(out + i, sum / weight);
    }
}

// What each sample of the row is judged against: itself, or where it lies further
// from the median of its neighbours (3 x 3; behind an echo 3 rows by its reach) than
// its noise explains, where impulses are to be expected, that median. An impulse then no longer
// keeps itself. Clicking noise is near the FM threshold (the line's SNR) in samples
// short enough for a click to stand out (their typical deviation): elsewhere the
// finest line pairs would pass for clicks. An echo's impulses come where the
// arrivals meet, whatever the noise. Written to `out`, as many as the row's samples.
void References(const RowsAround& rows, double typicalDeviation, Impulses impulses, float* out)
{
    const ScanRow& row = *rows[kRowsAround];
    const int n = static_cast<int>(row.size());
    for (int i = 0; i < n; ++i)
        out[i] = row[i].hz;
    if (impulses.kind == Impulses::None ||
        (impulses.kind == Impulses::Clicks && typicalDeviation < kClicksAboveHz))
        return;
    std::vector<float> around;
    for (int i = 0; i < n; ++i) {
        around.clear();
        for (int k = kRowsAround - 1; k <= kRowsAround + 1; ++k)
            if (rows[k])
                for (int j = std::max(0, i - impulses.reach); j <= std::min(n - 1, i + impulses.reach); ++j)
                    around.push_back((*rows[k])[j].hz);
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        const float median = around[around.size() / 2];
        if (std::abs(row[i].hz - median) > kClickDeviations * std::sqrt(row[i].variance + kFloorHz2))
            out[i] = median;
    }
}

// A row's working arrays, kept from one row to the next by each thread (a picture's
// rows are as long as each other), so that smoothing a row allocates only its result.
struct Workspace {
    std::array<Lane, 2 * kRowsAround + 1> lanes;
    std::vector<float> ownHz, ownScale;
    std::vector<Neighbour> neighbours;
};
thread_local Workspace workspace;

}  // namespace

namespace {

// `typicalDeviation`: TypicalDeviation of the middle row, taken once by the caller,
// which also judges by it.
std::vector<float> SmoothRow(const RowsAround& rows, Impulses impulses, Judging judging, double typicalDeviation)
{
    const ScanRow& row = *rows[kRowsAround];
    const int n = static_cast<int>(row.size());
    if (n == 0)
        return {};
    const int reach = Reach(typicalDeviation);
    const double spread = std::max(0.7, 0.5 * reach);
    const auto gauss = [spread](int d) { return std::exp(-0.5 * d * d / (spread * spread)); };
    // A pair's gap over its samples, scaled to one's.
    const double samples = 1 + 2 * judging.side;
    const auto agree = static_cast<float>(1 / (2 * judging.agreement * judging.agreement * samples));
    const auto side = static_cast<float>(judging.side), expected = static_cast<float>(judging.expected * samples);

    const int eights = (n + 7) / 8 * 8;
    const int width = eights + 2 * kMargin;
    Workspace& work = workspace;
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k])
            FillLane(work.lanes[k], *rows[k], width, gauss(static_cast<int>(k) - kRowsAround));
    // Padded as the lanes are, the ends repeated, so that a pair's neighbours compare too.
    work.ownHz.resize(static_cast<std::size_t>(width));
    References(rows, typicalDeviation, impulses, work.ownHz.data() + kMargin);
    std::fill(work.ownHz.begin(), work.ownHz.begin() + kMargin, work.ownHz[kMargin]);
    std::fill(work.ownHz.begin() + kMargin + n, work.ownHz.end(), work.ownHz[kMargin + n - 1]);
    work.ownScale.resize(static_cast<std::size_t>(eights));  // the sample's own part of a pair's scale
    for (int i = 0; i < eights; ++i)
        work.ownScale[i] = static_cast<float>(work.lanes[kRowsAround].variance[kMargin + i] + kFloorHz2);

    work.neighbours.clear();
    for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
        if (!rows[k])
            continue;
        const Lane& other = work.lanes[k];
        const int r = k == kRowsAround ? reach : std::min(reach, kReachAcross);
        for (int d = -r; d <= r; ++d) {
            const int at = kMargin + d;
            work.neighbours.push_back({other.hz.data() + at, other.variance.data() + at, other.weight.data() + at,
                static_cast<float>(gauss(d))});
        }
    }
    std::vector<float> out(static_cast<std::size_t>(eights));
    AddPairs(work.neighbours.data(), static_cast<int>(work.neighbours.size()), work.ownHz.data() + kMargin,
        work.ownScale.data(), agree, side, expected, eights, out.data());
    out.resize(static_cast<std::size_t>(n));
    // The smoothing tells where the signal is; of the detail it averaged away with the
    // noise, the row as read still holds what stands out of that noise. Not where
    // impulses are to be expected (there the row as read holds what the smoothing threw
    // out, far beyond its noise), nor in rows this quiet, where what the smoothing took
    // out is mostly the reading's own small errors at hard edges, not its noise.
    if (impulses.kind != Impulses::None || typicalDeviation < kSecondLookAboveHz)
        return out;
    return WienerAlongRow(row, out);
}

}  // namespace

std::vector<float> SmoothRow(const RowsAround& rows, Impulses impulses)
{
    return SmoothRow(rows, impulses, {}, TypicalDeviation(*rows[kRowsAround]));
}

namespace {

// One row's readings against the middle row's, eight samples at a time: each
// sample's weight (its nearness across, and how far its difference agrees with the
// middle row's within what the noise of both explains, by the trust its noise leaves)
// and what it adds to the weighted differences and their noise.
KT9_VECTOR_CLONES void AddDetailRow(const float* difference, const float* noise, const float* own,
    const float* ownNoise, float nearness, int count, float* weights, float* sums, float* squares)
{
    constexpr float kAgree = static_cast<float>(1 / (2 * kDetailAgreement * kDetailAgreement));
    Eight d, v, o, on, weight, sum, square;
    for (int i = 0; i < count; i += 8) {
        Load(d, difference + i), Load(v, noise + i), Load(o, own + i), Load(on, ownNoise + i);
        const Eight gap = d - o;
        Eight x = nearness + gap * gap * kAgree / (v + on);
        NegativeExp(x);
        const Eight w = x / v;
        Load(weight, weights + i), Load(sum, sums + i), Load(square, squares + i);
        Store(weights + i, weight + w);
        Store(sums + i, sum + w * d);
        Store(squares + i, square + w * w * v);
    }
}

}  // namespace

ScanRow WithDetailAcross(const RowsAround& narrow, const RowsAround& wide)
{
    const ScanRow& ownNarrow = *narrow[kRowsAround];
    const int n = static_cast<int>(ownNarrow.size());
    const int eights = (n + 7) / 8 * 8;
    // Kept from one row to the next by each thread, as SmoothRow's.
    thread_local struct {
        std::vector<float> difference, noise, own, ownNoise, weights, sums, squares;
    } work;
    // Each row's difference of the readings and its noise (the larger of the two), the
    // samples past the row's end of no weight (and of a noise that divides).
    const auto size = static_cast<std::size_t>(eights);
    work.difference.assign(size, 0), work.noise.assign(size, 1);
    work.weights.assign(size, 0), work.sums.assign(size, 0), work.squares.assign(size, 0);
    const auto take = [n](const ScanRow& a, const ScanRow& b) {
        for (int i = 0; i < n; ++i)
            work.difference[i] = b[i].hz - a[i].hz, work.noise[i] = std::max(b[i].variance, a[i].variance);
    };
    take(ownNarrow, *wide[kRowsAround]);
    work.own = work.difference, work.ownNoise = work.noise;
    // Each row's difference weighed by how far the noise lets it be trusted, and only
    // as far as it agrees with the middle row's.
    for (int k = 0; k < static_cast<int>(narrow.size()); ++k) {
        if (!narrow[k] || !wide[k])
            continue;
        take(*narrow[k], *wide[k]);
        const int d = k - kRowsAround;
        AddDetailRow(work.difference.data(), work.noise.data(), work.own.data(), work.ownNoise.data(),
            0.5f * static_cast<float>(d * d), eights, work.weights.data(), work.sums.data(), work.squares.data());
    }
    ScanRow out(ownNarrow.size());
    for (int i = 0; i < n; ++i) {
        const ScanSample& s = ownNarrow[i];
        // The mean difference's noise, though never below the receive band's.
        const double variance = std::max<double>(work.squares[i] / (work.weights[i] * work.weights[i]), s.variance);
        out[i] =
            WithDetail(s, {static_cast<float>(s.hz + work.sums[i] / work.weights[i]), static_cast<float>(variance)});
    }
    return out;
}

namespace {

std::array<std::vector<float>, 3> EachAlone(
    const ColourRowsAround& planes, Impulses impulses, const std::array<double, 3>& deviations)
{
    std::array<std::vector<float>, 3> out;
    for (int p = 0; p < 3; ++p)
        if (planes[p][kRowsAround])
            out[p] = SmoothRow(planes[p], impulses, {}, deviations[p]);
    return out;
}

}  // namespace

std::array<std::vector<float>, 3> SmoothColourRows(const ColourRowsAround& planes, Impulses impulses)
{
    // Orthonormal, so white noise stays white and as strong in each part; its
    // transpose turns the parts back.
    static constexpr float kS3 = 0.57735027f, kS2 = 0.70710678f, kS6 = 0.40824829f;
    static constexpr float kParts[3][3] = {{kS3, kS3, kS3}, {kS2, 0, -kS2}, {kS6, -2 * kS6, kS6}};
    // In strong noise the FM clicks of one plane would spread into all three parts,
    // where each plane alone throws them out as not agreeing with its neighbours.
    std::array<double, 3> deviations{};
    bool quiet = true;
    for (int p = 0; p < 3; ++p) {
        if (planes[p][kRowsAround])
            deviations[p] = TypicalDeviation(*planes[p][kRowsAround]);
        quiet = quiet && planes[p][kRowsAround] && deviations[p] < kJointBelowHz;
    }
    if (!quiet)
        return EachAlone(planes, impulses, deviations);
    std::array<std::array<ScanRow, 2 * kRowsAround + 1>, 3> parts;
    std::array<RowsAround, 3> partRows{};
    for (std::size_t k = 0; k < partRows[0].size(); ++k) {
        if (!planes[0][k] || !planes[1][k] || !planes[2][k])
            continue;
        const std::size_t n = planes[0][k]->size();
        for (int c = 0; c < 3; ++c) {
            ScanRow& part = parts[c][k];
            part.assign(n, ScanSample{0, 0});
            for (int p = 0; p < 3; ++p) {
                const float m = kParts[c][p];
                const ScanRow& row = *planes[p][k];
                for (std::size_t i = 0; i < n; ++i)
                    part[i].hz += m * row[i].hz, part[i].variance += m * m * row[i].variance;
            }
            partRows[c][k] = &part;
        }
    }
    std::array<std::vector<float>, 3> smoothed;
    if (!partRows[0][kRowsAround])
        return smoothed;
    for (int c = 0; c < 3; ++c)
        smoothed[c] =
            SmoothRow(partRows[c], impulses, c == 0 ? kEdges : kColours, TypicalDeviation(*partRows[c][kRowsAround]));
    std::array<std::vector<float>, 3> out;
    for (int p = 0; p < 3; ++p) {
        out[p].assign(smoothed[0].size(), 0);
        for (int c = 0; c < 3; ++c)
            for (std::size_t i = 0; i < out[p].size(); ++i)
                out[p][i] += kParts[c][p] * smoothed[c][i];
    }
    // Where a fade leaves one plane far noisier than the others, the parts would
    // carry its noise into all three: there each plane is smoothed alone.
    std::array<std::vector<float>, 3> alone;
    for (std::size_t i = 0; i < out[0].size(); ++i) {
        float least = (*planes[0][kRowsAround])[i].variance, most = least;
        for (int p = 1; p < 3; ++p) {
            const float v = (*planes[p][kRowsAround])[i].variance;
            least = std::min(least, v), most = std::max(most, v);
        }
        if (most <= kJointMostRatio * (least + kFloorHz2))
            continue;
        if (alone[0].empty())
            alone = EachAlone(planes, impulses, deviations);
        for (int p = 0; p < 3; ++p)
            out[p][i] = alone[p][i];
    }
    return out;
}

}  // namespace kt9
