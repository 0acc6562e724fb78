#include "design/core/Lumo.Math.h"

#include <cstdint>

namespace Lumo {

bool WithinTolerance(int A, int B, double Tolerance) {
    return double(B) - Tolerance <= double(A) && double(A) <= double(B) + Tolerance;
}

std::string ZeroPaddedInt(int Value, int Width) {
    // In 64 bits: the magnitude of the smallest integer does not fit in an int.
    const int64_t magnitude = Value < 0 ? -int64_t(Value) : int64_t(Value);
    std::string digits = std::to_string(magnitude);
    if (Width > int(digits.size()))
        digits.insert(0, size_t(Width) - digits.size(), '0');
    return Value < 0 ? "-" + digits : digits;
}

} // namespace Lumo
