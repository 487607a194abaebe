#pragma once
// The angle of a complex number as std::atan2 gives it, in two thirds of its time
// and a third of its instructions: the decoder takes several hundred thousand angles
// a picture. A rational approximation of the arc tangent on [-0.21, 0.66] (the Cephes
// library's), reached by reflections, keeps the error within a few units in the last
// place of a double (the tests bound it against std::atan2 over every direction), far
// below what any reading of a frequency or a phase could notice.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace kt9 {

// The rational approximation's coefficients.
inline constexpr double kArcTangentP[] = {-8.750608600031904122785e-1, -1.615753718733365076637e1,
    -7.500855792314704667340e1, -1.228866684490136173410e2, -6.485021904942025371773e1};
inline constexpr double kArcTangentQ[] = {2.485846490142306297962e1, 1.650270098316988542046e2,
    4.328810604912902668951e2, 4.853903996359136964868e2, 1.945506571482613964425e2};

// atan2(y, x), signs of zero included.
inline double Angle(double y, double x)
{
    const auto& kP = kArcTangentP;
    const auto& kQ = kArcTangentQ;
    const double ax = std::abs(x), ay = std::abs(y);
    const double large = std::max(ax, ay), small = std::min(ax, ay);
    // The tangent of an angle within [0, pi/4], and where it is large, that of the
    // angle turned back by pi/4, within [-0.21, 0]: one division either way.
    const bool turned = small > 0.66 * large;
    const double over = turned ? small - large : small, under = turned ? small + large : large;
    const double t = under > 0 ? over / under : 0;
    const double z = t * t;
    const double p = (((kP[0] * z + kP[1]) * z + kP[2]) * z + kP[3]) * z + kP[4];
    const double q = ((((z + kQ[0]) * z + kQ[1]) * z + kQ[2]) * z + kQ[3]) * z + kQ[4];
    double angle = (turned ? std::numbers::pi / 4 : 0.0) + (t + t * (z * p / q));
    angle = ay > ax ? std::numbers::pi / 2 - angle : angle;
    angle = std::signbit(x) ? std::numbers::pi - angle : angle;
    return std::copysign(angle, y);
}

inline double Angle(std::complex<double> z) { return Angle(z.imag(), z.real()); }

// Values whose angles are taken together, to the same bits as Angle, four at a time:
// put them in, take the angles, read them out.
class AngleBatch {
public:
    void Resize(std::size_t count)
    {
        y_.resize(count);
        x_.resize(count);
        angles_.resize(count);
    }
    void Put(std::size_t i, std::complex<double> v) { y_[i] = v.imag(), x_[i] = v.real(); }
    std::complex<double> Value(std::size_t i) const { return {x_[i], y_[i]}; }
    void Take();
    double operator[](std::size_t i) const { return angles_[i]; }
    const double* Angles() const { return angles_.data(); }

private:
    std::vector<double> y_, x_, angles_;
};

}  // namespace kt9
