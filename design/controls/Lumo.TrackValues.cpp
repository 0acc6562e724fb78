/*
 * Maps values to shares of a range and drag offsets back to values, holding results at the limits
 * instead of wrapping.
 */
#include "design/controls/Lumo.TrackValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Lumo {

double RangePercentage(int64_t Value, int64_t Min, int64_t Max) {
    if (Max == Min)
        return 0;
    // Not capped above Max: 15 in 0 to 10 gives 1.5.
    const double numerator = double(Value) - double(Min);
    if (numerator < 0)
        return 0;
    return numerator / (double(Max) - double(Min));
}

int64_t OffsetValue(int64_t Value, int64_t Delta) {
    int64_t result;
    if (__builtin_add_overflow(Value, Delta, &result))
        return Delta < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return result;
}

int64_t DraggedValue(double Offset, double Travel, int64_t Min, int64_t Max) {
    if (Min == Max)
        return Min;
    const double share = Travel > 0 ? std::clamp(Offset / Travel, 0.0, 1.0) : 0;
    // Offset 25 of 200 over 0 to 100 is 12.5, which rounds to 12.
    const double value = double(Min) + std::nearbyint(share * (double(Max) - double(Min)));
    // The ends exactly, also where a 64-bit value has no double of its own.
    if (share >= 1 || value >= double(Max))
        return Max;
    if (value <= double(Min))
        return Min;
    return int64_t(value);
}

} // namespace Lumo
