#pragma once
// Two numeric helpers: a tolerance test and zero-padded decimal text.

#include <string>

namespace Lumo {

// True when B - Tolerance <= A <= B + Tolerance (in double precision).
bool WithinTolerance(int A, int B, double Tolerance);
// The digits of |Value| padded with "0" on the left to Width digits (longer numbers stay whole),
// with "-" in front for a negative Value; the sign does not count in Width.
std::string ZeroPaddedInt(int Value, int Width);

} // namespace Lumo
