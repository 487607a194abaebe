#pragma once
// The line clock of a picture: a least-squares line through the sync positions found
// so far against their line numbers, with outliers dropped. Its slope is the sender's
// line time as our sound card's clock sees it (slant correction); where syncs are lost
// it runs on by the fit (the flywheel).

#include <optional>
#include <vector>

namespace kt9 {

class LineClock {
public:
    // `period`: the nominal line time in samples; `firstSync`: where sync 0 is expected.
    LineClock(double period, double firstSync);

    void Add(int line, double position);
    double SyncAt(int line) const { return origin_ + period_ * line; }
    double Period() const { return period_; }
    double Nominal() const { return nominal_; }
    int Found() const { return static_cast<int>(points_.size()); }
    // How far line `line`'s sync was found from the fit, if it was found.
    std::optional<double> Residual(int line) const;
    // Root mean square distance of the syncs kept from the fit, in samples.
    double Spread() const { return spread_; }

private:
    struct Point {
        int line;
        double position;
    };
    void Fit();

    double nominal_;
    double origin_;
    double period_;
    double spread_ = 0;
    std::vector<Point> points_;
};

}  // namespace kt9
