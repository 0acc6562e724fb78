#pragma once
// The run-time library's fixed-point money type: an integer count of ten-thousandths.

#include <cmath>
#include <cstdint>

namespace rtl {

struct Currency {
    int64_t Scaled = 0; // the amount × 10000

    static Currency FromDouble(double value) {
        return Currency{static_cast<int64_t>(std::nearbyint(value * 10000.0))};
    }
    double ToDouble() const { return static_cast<double>(Scaled) / 10000.0; }
    friend bool operator==(Currency, Currency) = default;
};

} // namespace rtl
