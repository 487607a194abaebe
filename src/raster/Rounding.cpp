#include "raster/Raster.h"

#include <climits>
#include <cmath>

namespace raster {

int RoundHalfEven(double value)
{
    // nearbyint rounds halves to even in the default rounding mode.
    if (std::isnan(value))
        return 0;
    const double rounded = std::nearbyint(value);
    if (rounded >= double(INT_MAX))
        return INT_MAX;
    if (rounded <= double(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

}  // namespace raster
