#include "modem/LineClock.h"

#include <algorithm>
#include <cmath>

namespace kt9 {

namespace {

constexpr double kMaxClockError = 0.02;  // the sender's line time may differ this much
constexpr double kLeastOutlier = 0.8;    // samples: smaller residuals are never outliers

}  // namespace

LineClock::LineClock(double period, double firstSync) : nominal_(period), origin_(firstSync), period_(period) {}

void LineClock::Add(int line, double position)
{
    points_.push_back({line, position});
    Fit();
}

std::optional<double> LineClock::Residual(int line) const
{
    // Syncs are added in line order, so the latest ones are at the back.
    for (auto p = points_.rbegin(); p != points_.rend(); ++p)
        if (p->line == line)
            return p->position - SyncAt(line);
    return std::nullopt;
}

void LineClock::Fit()
{
    std::vector<bool> use(points_.size(), true);
    auto solve = [&](double& origin, double& period) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            if (!use[i])
                continue;
            const double x = points_[i].line, y = points_[i].position;
            n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        const double d = n * sxx - sx * sx;
        period = d > 0 ? (n * sxy - sx * sy) / d : nominal_;
        if (std::abs(period / nominal_ - 1) > kMaxClockError)
            period = nominal_;
        origin = (sy - period * sx) / n;
    };
    double origin, period;
    solve(origin, period);
    if (points_.size() >= 4) {
        // Drop what lies far off the first fit, then fit again.
        std::vector<double> r;
        for (const Point& p : points_)
            r.push_back(std::abs(p.position - origin - period * p.line));
        std::vector<double> sorted = r;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double limit = std::max(kLeastOutlier, 4 * sorted[sorted.size() / 2]);
        bool dropped = false;
        for (std::size_t i = 0; i < r.size(); ++i)
            if (r[i] > limit)
                use[i] = false, dropped = true;
        if (dropped)
            solve(origin, period);
    }
    origin_ = origin;
    period_ = period;
    double sum = 0, kept = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        if (!use[i])
            continue;
        const double r = points_[i].position - origin - period * points_[i].line;
        sum += r * r, kept += 1;
    }
    spread_ = std::sqrt(sum / kept);
}

}  // namespace kt9
