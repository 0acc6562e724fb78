#include "utility/Tarn.Types.h"

#include <cstdint>

namespace Tarn {

std::string IntToStrPadded(int Value, int Width) {
    // The magnitude in 64 bits, so the smallest 32-bit integer has one too.
    const int64_t magnitude = Value < 0 ? -static_cast<int64_t>(Value) : Value;
    std::string digits = std::to_string(magnitude);
    if (Width > 0 && digits.size() < static_cast<size_t>(Width))
        digits.insert(0, static_cast<size_t>(Width) - digits.size(), '0');
    if (Value < 0)
        digits.insert(0, 1, '-');
    return digits;
}

} // namespace Tarn
